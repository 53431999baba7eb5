#include <gtest/gtest.h>

#include <dirent.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "foundation/FileUtil.h"
#include "support/RunErrorChecks.h"
#include "support/SilentFifo.h"
#include "support/TempFolder.h"
#include "support/UnreadableFile.h"

using namespace korvi;
namespace fs = std::filesystem;

namespace {

class FileHelpers : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return temp_ / name; }
    std::string Make(const std::string& name, const std::string& bytes) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }

    test::TempFolder temp_;
    const std::string dir_ = temp_.path();
};

int OpenDescriptors() {
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++count;
    }
    return count;
}


TEST_F(FileHelpers, GetFileTextReadsBytesAsTheyAre) {
    const std::string bytes("a\r\nb\0\xff\rc", 8);
    EXPECT_EQ(GetFileText(Make("bin.dat", bytes)), bytes);
    EXPECT_EQ(GetFileText(Make("empty.txt", "")), "");
}

TEST_F(FileHelpers, GetFileTextFailuresGiveEmptyTextAndTheErrorNeverAThrow) {
    const int before = OpenDescriptors();
    for (const std::string& bad : {Path("missing.txt"), Path("no/such/dir.txt")}) {
        std::optional<CaughtError> error;
        std::string text = "unchanged";
        EXPECT_NO_THROW(text = GetFileText(bad, &error));
        EXPECT_EQ(text, "") << bad;
        ASSERT_TRUE(error.has_value()) << bad;
        EXPECT_NE(error->source.find("Error in function GetFileText"), std::string::npos);
        // The platform's text once, the file named in the context, and an
        // error the user can retry, not a refusal.
        EXPECT_EQ(error->description, StandardErrorText(error->number)) << bad;
        EXPECT_EQ(error->context, "File: " + bad);
        EXPECT_FALSE(error->refusal) << bad;
    }
    std::optional<CaughtError> error;
    GetFileText(Path("missing.txt"), &error);
    EXPECT_EQ(error->number, errnum::FileNotFound);
    EXPECT_EQ(OpenDescriptors(), before);  // nothing is left open
}

// What every road that reads a file the user names says of a path that is
// no readable regular file: its error, a refusal or the platform's, and its
// sentence, which names the path and why.
struct SpecialPath {
    std::string path;
    int number;
    bool refusal;
    std::string sentence;
};

// Each road says the same, names the path below its sentence and leaves
// nothing open; GetFileText and GetFileTextPart hand the error back.
void ExpectEveryRoadSays(const SpecialPath& special) {
    SCOPED_TRACE(special.path);
    const std::vector<CaughtError> raised = {
        test::Raised([&] { RequireRegularFile(special.path); }),
        test::Raised([&] { GetFileTextOrRaise(special.path); }),
        test::Raised([&] { GetFileBytes(special.path); }),
        test::Raised([&] { ReadFilePieces(special.path, 8, [](std::string_view) { return true; }); }),
    };
    for (const CaughtError& e : raised) {
        EXPECT_EQ(e.refusal, special.refusal);
        EXPECT_EQ(e.number, special.number);
        EXPECT_EQ(e.description.substr(0, special.sentence.size()), special.sentence) << e.description;
        EXPECT_EQ(e.context, "File: " + special.path);
        // The platform's error box names the path once, in its context.
        if (!special.refusal) {
            EXPECT_EQ(e.description.find(special.path), std::string::npos) << e.description;
        }
    }
    std::optional<CaughtError> whole, part;
    EXPECT_EQ(GetFileText(special.path, &whole), "");
    EXPECT_EQ(GetFileTextPart(special.path, 1, 10, &part), "");
    for (const std::optional<CaughtError>& handedBack : {whole, part}) {
        ASSERT_TRUE(handedBack.has_value());
        EXPECT_EQ(handedBack->refusal, special.refusal);
        EXPECT_EQ(handedBack->number, special.number);
        EXPECT_EQ(handedBack->context, "File: " + special.path);
    }
}

std::string NotAFile(const std::string& kind) {
    return "names " + kind + ", not a file; only a regular file can be read.";
}

// A device, a FIFO or a socket is refused in words, before anything opens
// it: a FIFO without a writer would hold the reader for ever, and /dev/zero
// would fill the memory.
TEST_F(FileHelpers, PathsThatAreNoFilesAreRefusedBeforeAnyRead) {
    const test::SilentFifo silent(Path("fifo"));
    ASSERT_TRUE(silent.ok());
    const std::string& fifo = silent.path();
    const std::string socketPath = Path("socket");
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const std::string linkToFifo = Path("link-to-fifo");
    fs::create_symlink(fifo, linkToFifo);
    const struct {
        std::string path;
        const char* kind;
    } cases[] = {
        {fifo, "a FIFO (named pipe)"},
        {linkToFifo, "a FIFO (named pipe)"},
        {socketPath, "a socket"},
        {"/dev/zero", "a device"},
        {"/dev/urandom", "a device"},
        {"/dev/null", "a device"},
    };
    const int before = OpenDescriptors();
    for (const auto& c : cases)
        ExpectEveryRoadSays(
            {c.path, errnum::PathFileAccessError, true, "The path " + c.path + " " + NotAFile(c.kind) + " Please choose a file."});
    EXPECT_EQ(OpenDescriptors(), before);
    ::close(listening);
    // What passes: a regular file, a link to one, and a name of nothing
    // (whose opening then says that the file is not found).
    const std::string file = Make("plain.txt", "abc");
    fs::create_symlink(file, Path("link-to-file"));
    EXPECT_NO_THROW(RequireRegularFile(file));
    EXPECT_EQ(GetFileTextOrRaise(Path("link-to-file")), "abc");
    EXPECT_NO_THROW(RequireRegularFile(Path("missing.txt")));
}

// A folder, a loop of symbolic links, a link to nothing, a file the user may
// not read and a file behind a folder the user may not pass are the
// platform's errors, with Retry (the user may put them right), in a
// sentence that says which of them it is, the path named below it.
TEST_F(FileHelpers, PathsTheSystemWillNotReadSayWhy) {
    fs::create_directory(Path("folder"));
    fs::create_symlink(Path("loop-b"), Path("loop-a"));
    fs::create_symlink(Path("loop-a"), Path("loop-b"));
    fs::create_symlink(Path("gone.txt"), Path("dangling"));
    const std::string secret = Make("secret.txt", "abc");
    fs::create_directory(Path("shut"));
    const std::string behind = Make("shut/inside.txt", "abc");
    ::chmod(dir_.c_str(), 0711);  // an ordinary user passes the test's folder
    const struct {
        SpecialPath special;
        std::string shut;  // made unreadable while the roads try it
    } cases[] = {
        {{Path("folder"), errnum::PathFileAccessError, false, "The path " + NotAFile("a folder")}, ""},
        {{dir_ + "/", errnum::PathFileAccessError, false, "The path " + NotAFile("a folder")}, ""},
        {{Path("loop-a"), errnum::PathFileAccessError, false,
          "The path " + NotAFile("a loop of symbolic links (too many levels of links)")},
         ""},
        {{Path("dangling"), errnum::FileNotFound, false,
          "The path is a symbolic link to " + Path("gone.txt") + ", which names nothing."},
         ""},
        {{secret, errnum::PermissionDenied, false,
          "The file may not be read: you have no permission to read it."},
         secret},
        {{behind, errnum::PermissionDenied, false,
          "The path cannot be reached: you have no permission to pass a folder on its way."},
         Path("shut")},
    };
    const int before = OpenDescriptors();
    for (const auto& c : cases) {
        std::optional<test::UnreadableFile> shut;
        if (!c.shut.empty()) shut.emplace(c.shut);
        ExpectEveryRoadSays(c.special);
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

// A file that says it is empty and never ends (/proc/self/pagemap holds an
// entry for every page a process may map) is read up to the growth a file
// may take while it is read, and refused there in words that name it and
// the bound, by every whole-file road; a system file that ends reads whole,
// and a part of the endless one reads as asked.
TEST_F(FileHelpers, AFileThatGoesOnPastItsSizeIsRefusedAtTheBound) {
    const std::string endless = "/proc/self/pagemap";
    struct stat info;
    ASSERT_EQ(::stat(endless.c_str(), &info), 0) << "Linux gives every process " << endless;
    ASSERT_EQ(info.st_size, 0);
    const std::string said = "The file " + endless +
                             " is not read: it holds more than 64.0 MB, the most it is read whole (its size on the "
                             "disk, 0 bytes, and 64.0 MB it may grow by while it is read): a system file may say it "
                             "is empty and never end.";
    std::optional<CaughtError> whole, part;
    EXPECT_EQ(GetFileText(endless, &whole), "");
    EXPECT_EQ(GetFileTextPart(endless, 1, std::numeric_limits<long>::max(), &part), "");
    const std::vector<CaughtError> raised = {
        test::Raised([&] { GetFileTextOrRaise(endless); }),
        test::Raised([&] { GetFileBytes(endless); }),
        test::Raised([&] { ReadFilePieces(endless, 1 << 20, [](std::string_view) { return true; }); }),
        whole.value_or(CaughtError{}),
        part.value_or(CaughtError{}),
    };
    for (const CaughtError& e : raised) {
        EXPECT_TRUE(e.refusal);
        EXPECT_EQ(e.number, errnum::PathFileAccessError);
        EXPECT_EQ(e.description, said);
        EXPECT_EQ(e.context, "File: " + endless);
    }
    EXPECT_EQ(GetFileTextPart(endless, 1, 4096).size(), 4096u);
    EXPECT_NE(GetFileTextOrRaise("/proc/self/status").find("VmRSS"), std::string::npos);
}

// A file read in pieces comes whole, in order, in pieces of at most the size
// asked (the last one shorter), and no further than the reader wants.
TEST_F(FileHelpers, ReadFilePiecesHandsTheBytesInOrderWhileTheyAreWanted) {
    const struct {
        std::string bytes;
        std::size_t wanted;  // pieces taken before the reader has enough
        std::vector<std::string> pieces;
    } cases[] = {
        {"", 9, {}},
        {"01234567", 9, {"01234567"}},
        {"0123456789", 9, {"01234567", "89"}},
        {"0123456789abcdefXY", 9, {"01234567", "89abcdef", "XY"}},
        {"0123456789abcdefXY", 1, {"01234567"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const std::string path = Make("pieces.txt", c.bytes);
        std::vector<std::string> pieces;
        ReadFilePieces(path, 8, [&](std::string_view piece) {
            pieces.emplace_back(piece);
            return pieces.size() < c.wanted;
        });
        EXPECT_EQ(pieces, c.pieces);
    }
}

TEST_F(FileHelpers, GetFileTextOrRaiseRaisesWhatGetFileTextHandsBack) {
    EXPECT_EQ(GetFileTextOrRaise(Make("a.txt", "a\r\n")), "a\r\n");
    const CaughtError e = test::Raised([&] { GetFileTextOrRaise(Path("missing.txt")); });
    EXPECT_EQ(e.number, errnum::FileNotFound);
    EXPECT_NE(e.source.find("Error in function GetFileText"), std::string::npos);
}

TEST_F(FileHelpers, GetFileTextPartAndBytes) {
    const std::string path = Make("ten.txt", "0123456789");
    EXPECT_EQ(GetFileTextPart(path, 3, 4), "2345");
    EXPECT_EQ(GetFileTextPart(path, 8, 10), "789");
    std::optional<CaughtError> error;
    EXPECT_EQ(GetFileTextPart(Path("missing"), 1, 4, &error), "");
    EXPECT_TRUE(error.has_value());

    const auto bytes = GetFileBytes(path);
    ASSERT_EQ(bytes.size(), 11u);
    EXPECT_EQ(bytes[0], '0');
    EXPECT_EQ(bytes[10], 0);
    EXPECT_TRUE_ERROR(GetFileBytes(Path("missing")), errnum::FileNotFound);

    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(GetFileBytesAt(in, 3, 2), (std::vector<unsigned char>{'2', '3', '4'}));
    EXPECT_EQ(GetFileBytesAt(in, 9, 3), (std::vector<unsigned char>{'8', '9', 0, 0}));
    EXPECT_EQ(GetFileBytesAt(in, 1, 0), (std::vector<unsigned char>{'0'}));  // still usable
}

// WriteTextFile ends the text with one CR LF; WriteFileContent writes the bytes alone.
TEST_F(FileHelpers, TheWorkingFileWritesGiveTheirBytes) {
    using Write = void (*)(const std::string&, const std::string&);
    const struct Case {
        Write write;
        std::string ending;
    } cases[] = {{WriteTextFile, "\r\n"}, {WriteFileContent, ""}};
    for (const Case& c : cases) {
        c.write(Path("out.txt"), "x\ny");
        EXPECT_EQ(GetFileText(Path("out.txt")), "x\ny" + c.ending);
        c.write(Path("out.txt"), "");
        EXPECT_EQ(GetFileText(Path("out.txt")), c.ending);
        EXPECT_TRUE_ERROR(c.write(Path("no/such/out.txt"), "x"), errnum::PathNotFound);
    }
}

// Files may grow to `bytes` only while it lives (a full disk, in effect).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

TEST_F(FileHelpers, ReplaceFileContentKeepsTheOldFileWhenWritingFails) {
    const std::string path = Make("keep.txt", "old content");
    ::chmod(path.c_str(), 0640);
    ReplaceFileContent(path, "new");
    EXPECT_EQ(GetFileText(path), "new");
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    {
        FileSizeLimit full(4);
        EXPECT_TRUE_ERROR(ReplaceFileContent(path, "longer than four bytes")) << "the write should have failed";
    }
    EXPECT_EQ(GetFileText(path), "new");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir_)) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"keep.txt"});  // no temporary file left behind

    const std::string longName = Path(std::string(250, 'n'));
    ReplaceFileContent(longName, "x");
    EXPECT_EQ(GetFileText(longName), "x");
    EXPECT_TRUE_ERROR(ReplaceFileContent(Path("no/such/file"), "x"));
}

TEST(PathPieces, FileNameFolderAndBackslash) {
    struct Case { const char* path; bool whole; const char* expected; };
    const Case cases[] = {
        {"seq.old.fas", false, "seq.old"}, {"noext", false, "noext"},       {"C:\\a.b\\c", false, "c"},
        {"C:\\a.b\\c", true, "C:\\a.b\\c"}, {"C:\\d\\e.fas", true, "C:\\d\\e"}, {"/home/u/x.tar.gz", false, "x.tar"},
        {"/home/u.v/x", false, "x"},       {"/home/u.v/x", true, "/home/u.v/x"}, {"/d/e.fas", true, "/d/e"},
        {"C:x.txt", false, "x"},          {"", false, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FileNamePart(c.path, c.whole), c.expected) << c.path << c.whole;

    EXPECT_EQ(FolderPart("infile"), "infile");
    EXPECT_EQ(FolderPart("C:\\x\\y.txt"), "C:\\x\\");
    EXPECT_EQ(FolderPart("/data/run/y.txt"), "/data/run/");
    EXPECT_EQ(AddBackslash("/data/"), "/data/");
    EXPECT_EQ(AddBackslash("C:\\x\\"), "C:\\x\\");
    EXPECT_EQ(AddBackslash("/data"), "/data/");
}

TEST_F(FileHelpers, FileExistsMatchesRegularFilesAndPatterns) {
    EXPECT_FALSE(FileExists("   "));
    EXPECT_FALSE(FileExists(Path("*.txt")));
    Make("a.txt", "x");
    Make(".hidden.dat", "x");
    fs::create_directory(Path("sub.txt"));
    EXPECT_TRUE(FileExists(Path("a.txt")));
    EXPECT_TRUE(FileExists(Path("*.txt")));
    EXPECT_TRUE(FileExists(Path("?.txt")));
    EXPECT_FALSE(FileExists(Path("??.txt")));
    EXPECT_FALSE(FileExists(Path("*.dat")));  // only a hidden one
    EXPECT_FALSE(FileExists(Path("sub.txt")));
    EXPECT_TRUE(FolderExists(Path("sub.txt")));
    EXPECT_FALSE(FolderExists(Path("a.txt")));
    EXPECT_FALSE(FolderExists(""));
}

TEST_F(FileHelpers, ListDirMatches) {
    for (int i = 0; i < 150; ++i) Make("qel" + std::to_string(1000 + i) + ".tmp", "");
    Make("other.txt", "");
    std::vector<std::string> names{"kept"};
    bool found = true;
    ListDirMatches(Path("*.csv"), names, found);
    EXPECT_FALSE(found);
    EXPECT_EQ(names, std::vector<std::string>{"kept"});
    ListDirMatches(Path("qel*.tmp"), names, found);
    EXPECT_TRUE(found);
    ASSERT_EQ(names.size(), 150u);
    EXPECT_EQ(names.front(), "qel1000.tmp");
    EXPECT_EQ(names.back(), "qel1149.tmp");
}

TEST_F(FileHelpers, SpecialFoldersAndChangeDir) {
    EXPECT_EQ(GetSpecialFolder(8), "");
    EXPECT_EQ(GetSpecialFolder(-1), "");
    const std::string temp = GetSpecialFolder(2);
    EXPECT_EQ(temp.back(), '/');
    EXPECT_TRUE(FolderExists(temp));
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", dir_.c_str(), 1);
    EXPECT_EQ(GetSpecialFolder(0), dir_ + "/");
    ::setenv("HOME", home.c_str(), 1);

    const fs::path before = fs::current_path();
    ChangeDriveDir(dir_);
    EXPECT_EQ(fs::current_path(), fs::path(dir_));
    fs::current_path(before);
    EXPECT_TRUE_ERROR(ChangeDriveDir(Path("missing")), errnum::PathNotFound);
}

}  // namespace

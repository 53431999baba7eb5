#include "foundation/FileUtil.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "foundation/ErrHandler.h"
#include "foundation/ExpectedSize.h"
#include "foundation/RunError.h"
#include "foundation/HostRequests.h"
#include "foundation/LargeMemory.h"
#include "foundation/SignalCleanup.h"
#include "foundation/StrUtil.h"
#include "foundation/WinAPI.h"

namespace korvi {

int FileErrorNumber(int err, bool creating) {
    int number = errnum::PathFileAccessError;
    switch (err) {
        case ENOENT: number = creating ? errnum::PathNotFound : errnum::FileNotFound; break;
        case ENOTDIR: number = errnum::PathNotFound; break;
        case EACCES:
        case EPERM:
        case EROFS: number = errnum::PermissionDenied; break;
        case ENOSPC:
        case EDQUOT: number = errnum::DiskFull; break;
        case EIO: number = errnum::DeviceIOError; break;
        default: break;
    }
    return number;
}

void RaiseFileError(int err, bool creating) { RaiseError(FileErrorNumber(err, creating)); }

void RaiseFileErrorAt(const std::string& source, const std::string& path, int err, bool creating) {
    const int number = FileErrorNumber(err, creating);
    RaiseError(number, source, StandardErrorText(number), "File: " + path);
}

namespace {

constexpr const char* kRegularFileSource = "RequireRegularFile";

// What a path names when it is neither a regular file nor a folder, in the
// user's words.
const char* KindOfSpecialFile(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
    if (S_ISSOCK(mode)) return "a socket";
    return "a device";  // a character or block device
}

// The platform's file error, with Retry (the user may put it right: a file
// in a folder's place, a link mended, a permission given), in a sentence
// that says which it is; the box names the path once, below it.
[[noreturn]] void RaiseSayingWhy(int number, const std::string& path, const std::string& sentence) {
    RaiseError(number, kRegularFileSource, sentence, "File: " + path);
}

std::string NotAFile(const std::string& kind) {
    return "names " + kind + ", not a file; only a regular file can be read.";
}

// A path the system cannot follow. A name of nothing passes: opening it
// says that the file is not found.
void RequireFollowablePath(const std::string& path, int err) {
    if (err == ELOOP)
        RaiseSayingWhy(errnum::PathFileAccessError, path,
                       "The path " + NotAFile("a loop of symbolic links (too many levels of links)"));
    std::error_code unreadable;
    if (err == ENOENT && std::filesystem::is_symlink(path, unreadable))
        RaiseSayingWhy(errnum::FileNotFound, path,
                       "The path is a symbolic link to " +
                           std::filesystem::read_symlink(path, unreadable).string() + ", which names nothing.");
    if (err == EACCES)
        RaiseSayingWhy(errnum::PermissionDenied, path,
                       "The path cannot be reached: you have no permission to pass a folder on its way.");
}

}  // namespace

void RequireRegularFile(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return RequireFollowablePath(path, errno);
    if (S_ISDIR(info.st_mode)) RaiseSayingWhy(errnum::PathFileAccessError, path, "The path " + NotAFile("a folder"));
    if (!S_ISREG(info.st_mode))
        Refuse(errnum::PathFileAccessError, kRegularFileSource,
               "The path " + path + " " + NotAFile(KindOfSpecialFile(info.st_mode)) + " Please choose a file.",
               "File: " + path);
    // Checked as the opening will be: by the file-system user.
    if (::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) != 0 && errno == EACCES)
        RaiseSayingWhy(errnum::PermissionDenied, path,
                       "The file may not be read: you have no permission to read it.");
}

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now, reporting a failed close (data not written).
    void close() {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) RaiseFileError(errno);
    }

private:
    int fd_;
};

void RequireOpenFile(const Descriptor& fd) {
    if (fd.get() < 0) RaiseFileError(errno);
    struct stat info;
    if (::fstat(fd.get(), &info) != 0) RaiseFileError(errno);
    if (S_ISDIR(info.st_mode)) RaiseFileError(EISDIR);
}

// Runs a file operation; an error without a context of its own names the
// file, so that its box tells the user which file failed.
template <class Operation>
auto NamingFile(const std::string& path, Operation&& operation) {
    try {
        return operation();
    } catch (RunError& error) {
        if (error.context().empty()) error.setContext("File: " + path);
        throw;
    }
}

// A whole read (GetFileText, GetFileTextPart, GetFileBytes and every reader
// built on them) takes at most the file's size as `stat` gives it and the
// growth more (a file written while it is read), and never more than the
// whole bound: far past any text a user reads whole (the large view reads
// larger files where they are looked at), and a system file that says it is
// empty and never ends is stopped after a few hundredths of a second.
constexpr std::uint64_t kWholeFileBytes = 4'000'000'000;
constexpr std::uint64_t kWholeFileGrowthBytes = 64'000'000;

// The most a whole read takes of a file that `stat` says holds `size` bytes.
std::uint64_t WholeReadBound(std::uint64_t size) {
    return std::min(kWholeFileBytes, size + kWholeFileGrowthBytes);
}

[[noreturn]] void RefuseEndlessFile(const std::string& path, std::uint64_t size, std::uint64_t bound) {
    const std::string why =
        bound == kWholeFileBytes
            ? "the most a file is read whole"
            : "the most it is read whole (its size on the disk, " + ByteSizeText(static_cast<double>(size)) +
                  ", and " + ByteSizeText(static_cast<double>(kWholeFileGrowthBytes)) +
                  " it may grow by while it is read): a system file may say it is empty and never end";
    Refuse(errnum::PathFileAccessError, "ReadBytes",
           "The file " + path + " is not read: it holds more than " + ByteSizeText(static_cast<double>(bound)) +
               ", " + why + ".",
           "File: " + path);
}

// Reads the file from the 0-based offset, at most `wanted` bytes, in whole
// buffers of `bufferBytes` (a system file may take no other reads: pagemap
// takes 8 bytes at a time), handing each to `take` while it returns true;
// `begin` is told first how many bytes the file's size promises. A file that
// goes on past WholeReadBound is refused, whatever its size said: a system
// file may say 0 bytes and never end. The file's own errors name it; what
// `take` raises goes on as it is.
template <class Begin, class Take>
void ReadBounded(const std::string& path, off_t offset, std::uint64_t wanted, std::size_t bufferBytes, Begin&& begin,
                 Take&& take) {
    RequireRegularFile(path);
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    NamingFile(path, [&] { RequireOpenFile(fd); });
    struct stat info;
    const std::uint64_t size =
        ::fstat(fd.get(), &info) == 0 && info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    const std::uint64_t bound = WholeReadBound(size);
    const std::uint64_t left = size > static_cast<std::uint64_t>(offset) ? size - offset : 0;
    if (std::min(left, wanted) > bound) RefuseEndlessFile(path, size, bound);
    begin(std::min(left, wanted));
    std::string buffer(bufferBytes, '\0');
    std::uint64_t read = 0;
    while (read < wanted && read <= bound) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(bufferBytes, wanted - read));
        const ssize_t got = ::pread(fd.get(), buffer.data(), want, offset + static_cast<off_t>(read));
        if (got < 0) {
            if (errno == EINTR) continue;
            NamingFile(path, [] { RaiseFileError(errno); });
        }
        if (got == 0) break;
        read += static_cast<std::uint64_t>(got);
        if (!take(std::string_view(buffer.data(), static_cast<std::size_t>(got)))) return;
    }
    if (read > bound) RefuseEndlessFile(path, size, bound);
}

// Up to `length` bytes from the 0-based offset (to the end when length is
// negative).
std::string ReadBytes(const std::string& path, off_t offset, long length) {
    const std::uint64_t wanted =
        length < 0 ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(length);
    std::string text;
    ReadBounded(
        path, offset, wanted, std::size_t{65536},
        [&](std::uint64_t promised) {
            // The text's room is taken once; a file that grows meanwhile
            // still reads whole, up to the bound.
            if (promised == 0) return;
            text.reserve(static_cast<std::size_t>(promised));
            FaultInOnHugePages(text.data(), text.capacity());
        },
        [&](std::string_view piece) {
            text.append(piece);
            return true;
        });
    return text;
}

}  // namespace

void ReadFilePieces(const std::string& path, std::size_t pieceBytes, const std::function<bool(std::string_view)>& take) {
    ReadBounded(path, 0, std::numeric_limits<std::uint64_t>::max(), pieceBytes, [](std::uint64_t) {}, take);
}

namespace {

std::optional<FileFault>& PlannedFault() {
    static std::optional<FileFault> fault;
    return fault;
}

// The planned fault when it is planned for this file: the one it names, or
// any file the user names when it names none. The program's settings meet
// only a fault that names them, so that a fault planned for a user's file
// is not spent on the settings written on the way.
FileFault* PlannedFaultFor(const std::string& path, FileOwner owner) {
    std::optional<FileFault>& fault = PlannedFault();
    if (!fault) return nullptr;
    const bool planned = fault->file.empty() ? owner == FileOwner::User : fault->file == path;
    return planned ? &*fault : nullptr;
}

// Raises the planned fault's error when it is planned for this step.
void MeetPlannedFault(const FileFault* fault, FileStep step, bool creating) {
    if (fault && fault->step == step) RaiseFileError(fault->err, creating);
}

// How many of `wanted` bytes a planned full disk still takes (all of them
// when none is planned); what it takes is spent.
std::size_t RoomFor(FileFault* fault, std::size_t wanted) {
    if (!fault || fault->step != FileStep::Write) return wanted;
    const std::size_t taken = std::min(wanted, fault->room);
    fault->room -= taken;
    return taken;
}

void WriteAll(int fd, std::string_view text, FileFault* fault) {
    const std::size_t room = RoomFor(fault, text.size());
    for (std::size_t done = 0; done < room;) {
        const ssize_t put = ::write(fd, text.data() + done, room - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            RaiseFileError(errno);
        }
        done += put;
    }
    if (room < text.size()) MeetPlannedFault(fault, FileStep::Write, false);
}

// Pieces reach the file gathered into blocks of this size.
constexpr std::size_t kWriteBlock = 4 << 20;

void WritePieces(int fd, const ContentPieces& pieces, FileFault* fault) {
    GatherPieces(pieces, kWriteBlock, [fd, fault](std::string_view block) { WriteAll(fd, block, fault); });
}

bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

bool HasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

// "*" matches any run, "?" any one character; everything else itself.
bool MatchesWildcard(const char* name, const char* pattern) {
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '?' || *pattern == *name) {
            ++name, ++pattern;
        } else if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == '\0';
}

bool IsRegularFile(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The regular files the pattern names, as bare names in name order.
std::vector<std::string> DirectoryMatches(const std::string& pattern) {
    const auto slash = pattern.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : pattern.substr(0, slash + 1);
    const std::string name = pattern.substr(folder.size());
    std::vector<std::string> found;
    if (name.empty()) return found;
    if (!HasWildcard(name)) {
        if (IsRegularFile(pattern)) found.push_back(name);
        return found;
    }
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string entryName = entry->d_name;
        if (entryName[0] != '.' && MatchesWildcard(entryName.c_str(), name.c_str()) &&
            IsRegularFile(folder + entryName))
            found.push_back(entryName);
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end());
    return found;
}

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

void HandBack(std::optional<CaughtError>* slot, const RunError& error) {
    if (slot) *slot = Caught(error);
}

}  // namespace

std::string GetFileText(const std::string& path, std::optional<CaughtError>* error) {
    try {
        return ReadBytes(path, 0, -1);
    } catch (...) {
        RunError failure = ToRunError(std::current_exception());
        // The source chain says where it failed; the description stays the
        // platform's own, said once.
        failure.appendSource(", Error in function GetFileText\r\n");
        HandBack(error, failure);
        return "";
    }
}

std::string GetFileTextOrRaise(const std::string& path) {
    std::optional<CaughtError> failure;
    std::string text = GetFileText(path, &failure);
    if (failure) RaiseAgain(*failure);
    return text;
}

std::string GetFileTextPart(const std::string& path, long start, long length, std::optional<CaughtError>* error) {
    try {
        if (start < 1 || length < 0) RaiseError(errnum::InvalidCall, "GetFileTextPart");
        return ReadBytes(path, static_cast<off_t>(start - 1), length);
    } catch (...) {
        RunError failure = ToRunError(std::current_exception());
        HandBack(error, failure);
        return "";
    }
}

std::vector<unsigned char> GetFileBytes(const std::string& path) {
    const std::string bytes = ReadBytes(path, 0, -1);
    std::vector<unsigned char> out(bytes.begin(), bytes.end());
    out.push_back(0);
    return out;
}

std::vector<unsigned char> GetFileBytesAt(std::istream& file, long position, long lastIndex) {
    if (position < 1 || lastIndex < -1) RaiseError(errnum::InvalidCall, "GetFileBytesAt");
    std::vector<unsigned char> out(lastIndex + 1, 0);
    file.clear();
    file.seekg(position - 1);
    file.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
    file.clear();  // a short read leaves zeros, and the stream usable
    return out;
}

void GatherPieces(const ContentPieces& pieces, std::size_t blockBytes, const PieceSink& write) {
    std::string block;
    block.reserve(blockBytes);
    pieces([&](std::string_view piece) {
        if (block.size() + piece.size() > blockBytes) {
            write(block);
            block.clear();
        }
        if (piece.size() >= blockBytes)
            write(piece);
        else
            block.append(piece);
    });
    write(block);
}

ContentPieces WholeText(const std::string& text) {
    return [&text](const PieceSink& put) { put(text); };
}

PlannedFileFault::PlannedFileFault(const FileFault& fault) { PlannedFault() = fault; }

PlannedFileFault::~PlannedFileFault() { PlannedFault().reset(); }

namespace {

// The permissions the new file takes: the old file's, or a new file's.
mode_t ModeFor(const std::string& file, FileOwner owner) {
    struct stat old;
    if (::stat(file.c_str(), &old) == 0) return old.st_mode & 07777;
    if (owner == FileOwner::Program) return 0600;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

std::string LinkedFile(const std::string& path) {
    std::string file = path;
    // As many links as the kernel follows before it calls it a loop.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code notALink;
        const std::filesystem::path target = std::filesystem::read_symlink(file, notALink);
        if (notALink) return file;
        file = target.is_absolute() ? target.string() : (std::filesystem::path(file).parent_path() / target).string();
    }
    RaiseFileError(ELOOP, true);
}

void ReplaceFileContent(const std::string& path, const std::string& bytes, FileOwner owner) {
    ReplaceFileContent(path, WholeText(bytes), owner);
}

void ReplaceFileContent(const std::string& path, const ContentPieces& bytes, FileOwner owner) {
    NamingFile(path, [&] {
        FileFault* fault = PlannedFaultFor(path, owner);
        const std::string file = LinkedFile(path);
        // A short name, so that a file name near the length limit still works.
        const auto slash = file.rfind('/');
        std::string temporary = (slash == std::string::npos ? "" : file.substr(0, slash + 1)) + ".korvi-XXXXXX";
        MeetPlannedFault(fault, FileStep::Create, true);
        Descriptor fd(::mkstemp(temporary.data()));
        if (fd.get() < 0) RaiseFileError(errno, true);
        RemoveAtSignal(temporary);
        try {
            if (::fchmod(fd.get(), ModeFor(file, owner)) != 0) RaiseFileError(errno, true);
            WritePieces(fd.get(), bytes, fault);
            if (::fsync(fd.get()) != 0) RaiseFileError(errno, true);
            fd.close();
            MeetPlannedFault(fault, FileStep::Rename, true);
            if (::rename(temporary.c_str(), file.c_str()) != 0) RaiseFileError(errno, true);
        } catch (...) {
            ::unlink(temporary.c_str());
            ForgetAtSignal(temporary);
            throw;
        }
        ForgetAtSignal(temporary);
    });
}

namespace {

ContentPieces WithCrLf(const ContentPieces& text) {
    return [&text](const PieceSink& put) {
        text(put);
        put("\r\n");
    };
}

}  // namespace

void ReplaceTextFile(const std::string& path, const std::string& text) { ReplaceTextFile(path, WholeText(text)); }

void ReplaceTextFile(const std::string& path, const ContentPieces& text) { ReplaceFileContent(path, WithCrLf(text)); }

void WriteFileContent(const std::string& path, const std::string& bytes) { WriteFileContent(path, WholeText(bytes)); }

void WriteFileContent(const std::string& path, const ContentPieces& bytes) {
    NamingFile(path, [&] {
        FileFault* fault = PlannedFaultFor(path, FileOwner::User);
        if (::access(path.c_str(), F_OK) != 0) MeetPlannedFault(fault, FileStep::Create, true);
        Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
        if (fd.get() < 0) RaiseFileError(errno, true);
        WritePieces(fd.get(), bytes, fault);
        fd.close();
    });
}

void WriteTextFile(const std::string& path, const std::string& text) { WriteTextFile(path, WholeText(text)); }

void WriteTextFile(const std::string& path, const ContentPieces& text) { WriteFileContent(path, WithCrLf(text)); }

std::string FileNamePart(const std::string& path, bool wholePath) {
    std::size_t start = 0;
    std::size_t dot = std::string::npos;
    for (std::size_t i = path.size(); i-- > 0;) {
        const char c = path[i];
        if (c == '.') {
            if (wholePath) return path.substr(0, i);
            if (dot == std::string::npos) dot = i;
        } else if (c == ':' || IsPathSeparator(c)) {
            start = wholePath ? 0 : i + 1;
            break;
        }
    }
    const std::size_t end = dot == std::string::npos ? path.size() : dot;
    return path.substr(start, end - start);
}

std::string FolderPart(const std::string& path) {
    const auto last = path.find_last_of("/\\");
    return last == std::string::npos ? path : path.substr(0, last + 1);
}

std::string AddBackslash(const std::string& path) {
    return !path.empty() && IsPathSeparator(path.back()) ? path : path + "/";
}

bool FileExists(const std::string& pathOrPattern) {
    if (TrimBlanks(pathOrPattern).empty()) return false;
    return !DirectoryMatches(pathOrPattern).empty();
}

bool FolderExists(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ignored;
    return std::filesystem::is_directory(path, ignored);
}

void ListDirMatches(const std::string& pattern, std::vector<std::string>& matches, bool& found) {
    std::vector<std::string> names = DirectoryMatches(pattern);
    found = !names.empty();
    if (found) matches = std::move(names);
}

std::string GetSpecialFolder(int which) {
    switch (which) {
        case 0: return EnvironmentValue("HOME") + "/";
        case 1: return "/";
        case 2: return GetTempDir();
        case 3: {
            const std::string documents = EnvironmentValue("XDG_DOCUMENTS_DIR");
            return AddBackslash(documents.empty() ? EnvironmentValue("HOME") + "/Documents" : documents);
        }
        case 4: return EnvironmentValue("SHELL") + "/";
        case 5: {
            struct utsname system;
            return std::string(::uname(&system) == 0 ? system.sysname : "") + "/";
        }
        case 6: return EnvironmentValue("PATH") + "/";
        case 7: return "/";
        default: return "";
    }
}

void ChangeDriveDir(const std::string& path) {
    if (::chdir(path.c_str()) != 0) RaiseError(errnum::PathNotFound, "ChangeDriveDir");
}

// ---- File dialogs -------------------------------------------------------------

namespace {

GuardOptions QuietCancel() {
    GuardOptions options;
    options.quietCancel = true;
    return options;
}

struct FilterParts {
    std::string description;
    std::vector<std::string> patterns;
};

FilterParts BuildFilter(const std::string& extensions) {
    FilterParts parts;
    std::string joined;
    if (extensions.find(',') == std::string::npos) {
        joined = "*." + extensions;
        parts.description = UpperAscii(extensions) + " Files";
    } else {
        joined = "*." + ReplaceAll(extensions, ",", ";*.");
        parts.description = "FILES";
    }
    parts.patterns = SplitAt(joined, ";");
    return parts;
}

std::string Joined(const std::vector<std::string>& parts, const std::string& separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? separator : "") + parts[i];
    return out;
}

}  // namespace

std::string FileDialogFilter(const std::string& extensions) {
    const FilterParts parts = BuildFilter(extensions);
    const std::string patterns = Joined(parts.patterns, ";");
    return parts.description + " (" + patterns + ")|" + patterns + "|";
}

std::string FileDialogQtFilter(const std::string& extensions) {
    const FilterParts parts = BuildFilter(extensions);
    return parts.description + " (" + Joined(parts.patterns, " ") + ")";
}

std::string FileDialogPick(const std::string& title, const std::string& extensions, int mode,
                           const std::string& initialFolder, const std::string& presetName,
                           bool callerAsksOverwrite) {
    FileDialogRequest request{title, FileDialogQtFilter(extensions), 1, initialFolder, presetName,
                              !callerAsksOverwrite};
    std::string chosen;
    GuardStep(
        [&] {
            const std::optional<std::string> path =
                mode == 1 ? host().openFile(request) : host().saveFile(request);
            chosen = path.value_or("");
        },
        QuietCancel());
    return chosen;
}

bool FileDialogPickMulti(const std::string& title, const std::string& extensions, const std::string& initialFolder,
                         std::vector<std::string>& names, std::string& folder) {
    FileDialogRequest request{title, FileDialogQtFilter(extensions), 1, initialFolder, ""};
    std::vector<std::string> chosen;
    if (GuardStep([&] { chosen = host().openFiles(request); }, QuietCancel()) !=
            StepResult::Done ||
        chosen.empty())
        return false;
    folder = FolderPart(chosen[0]);
    if (chosen.size() > 1 && folder.size() > 1) folder.pop_back();
    names = std::move(chosen);
    return true;
}

}  // namespace korvi

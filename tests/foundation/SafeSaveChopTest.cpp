#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/FileUtil.h"
#include "foundation/FileUtilDepend.h"
#include "foundation/HostRequests.h"
#include "foundation/WinAPI.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

using namespace korvi;
namespace fs = std::filesystem;

namespace {

class SafeSaveAndChop : public ::testing::Test {
protected:
    std::string Make(const std::string& name, const std::string& bytes) const {
        std::ofstream(temp_ / name, std::ios::binary) << bytes;
        return temp_ / name;
    }
    std::vector<std::string> Listing(const std::string& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The free-memory question comes only where the memory cannot be told.
    void AnswerMemoryQuestion() {
        if (GetFreeMemory() == 0) ui_.answerMessage(MsgResult::Yes);
    }

    test::TempFolder temp_;
    test::ScriptedHost ui_;
    test::UseHost use_{ui_};
};


TEST_F(SafeSaveAndChop, SaveTextSafeWritesNewAndExistingFiles) {
    std::string path = temp_ / "infile";
    bool existed = true;
    std::string backup = "unset";
    EXPECT_TRUE(SaveTextSafe(path, "first", existed, backup));
    EXPECT_FALSE(existed);
    EXPECT_EQ(backup, "");
    EXPECT_EQ(GetFileText(path), "first\r\n");

    EXPECT_TRUE(SaveTextSafe(path, "second", existed, backup));
    EXPECT_TRUE(existed);
    EXPECT_EQ(path, temp_ / "infile");
    EXPECT_EQ(GetFileText(path), "second\r\n");
    EXPECT_EQ(Listing(temp_.path()), std::vector<std::string>{"infile"});
}

// Many small pieces that cross the writer's blocks, then one larger than a block.
TEST_F(SafeSaveAndChop, ATextMadePieceByPieceReachesTheFileWhole) {
    const ContentPieces pieces = [](const PieceSink& put) {
        for (int i = 0; i < 300000; ++i) put("piece " + std::to_string(i) + "\n");
        put(std::string(5 << 20, 'x'));
        put("end");
    };
    std::string expected;
    pieces([&expected](std::string_view piece) { expected += piece; });
    std::string path = Make("big.txt", "old");
    bool existed = false;
    std::string backup;
    EXPECT_TRUE(SaveTextSafe(path, pieces, existed, backup));
    EXPECT_TRUE(existed);
    EXPECT_EQ(GetFileText(path), expected + "\r\n");
}

// Nothing of the user's is at stake, so the platform's error travels to the
// caller's box (which offers Retry) instead of a quiet false.
TEST_F(SafeSaveAndChop, SaveTextSafeOfANewFileInAMissingFolderRaisesThePlatformError) {
    std::string path = temp_ / "missing/infile";
    bool existed = true;
    std::string backup;
    const CaughtError error = test::Raised([&] { SaveTextSafe(path, "x", existed, backup); });
    EXPECT_EQ(error.number, errnum::PathNotFound);
    EXPECT_FALSE(error.refusal);
    EXPECT_NE(error.context.find(path), std::string::npos) << error.context;
    EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(SafeSaveAndChop, AFailedSaveNeverDestroysTheOldFile) {
    std::string path = Make("infile", "old");
    bool existed = false;
    std::string backup;
    rlimit saved;
    ::getrlimit(RLIMIT_FSIZE, &saved);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit full = saved;
    full.rlim_cur = 4;  // the disk is full after four bytes
    ::setrlimit(RLIMIT_FSIZE, &full);
    EXPECT_TRUE_ERROR(SaveTextSafe(path, "a text longer than four bytes", existed, backup));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_TRUE(existed);
    EXPECT_EQ(GetFileText(temp_ / "infile"), "old");
}

TEST_F(SafeSaveAndChop, ChopAFileThatFitsOneBlockGivesTwoPieces) {
    const std::string path = Make("gb.txt", "LOCUS a\nxx\nLOCUS b\nyy\n");
    fs::create_directory(temp_ / "out");
    AnswerMemoryQuestion();
    ui_.answerMessage(MsgResult::OK);
    ChopTextFile(path, 100, temp_ / "out", 24, "LOCUS", ui_.progress());
    EXPECT_EQ(Listing(temp_ / "out"), (std::vector<std::string>{"gb1.txt", "gb2.txt"}));
    EXPECT_EQ(GetFileText(temp_ / "out/gb1.txt"), "LOCUS a\nxx\n\r\n");
    EXPECT_EQ(GetFileText(temp_ / "out/gb2.txt"), "LOCUS b\nyy\n\r\n");
    const MessageBoxRequest& done = ui_.messages.back();
    EXPECT_EQ(done.text, "File: " + path + " has been chopped and saved into 2 files named gb1.txt to gb2.txt, and saved in directory " +
                             temp_ / "out");
    EXPECT_EQ(done.icon, MsgIcon::Information);
    ASSERT_EQ(ui_.progressCalls.size(), 3u);
    EXPECT_EQ(ui_.progressCalls[0].b, 1.0);  // 24 / 100 + 1
    EXPECT_EQ(ui_.progressCalls[1].a, 1.0);
    EXPECT_EQ(ui_.progressCalls[2].a, 0.0);
}

TEST_F(SafeSaveAndChop, ChopKeepsEveryByteWhenABlockHoldsNoSeparator) {
    const std::string text = ">s1\nACGT\n>s2\n" + std::string(45, 'A') + "\n>s3\nCC\n>s4\nG";
    const std::string path = Make("big.fas", text);
    fs::create_directory(temp_ / "out");
    AnswerMemoryQuestion();
    ui_.answerMessage(MsgResult::OK);
    ChopTextFile(path, 10, temp_ / "out", static_cast<long long>(text.size()), ">", ui_.progress());
    std::string joined;
    int pieces = 0;
    for (int i = 1; fs::exists(temp_ / ("out/big" + std::to_string(i) + ".fas")); ++i, ++pieces) {
        const std::string piece = GetFileText(temp_ / ("out/big" + std::to_string(i) + ".fas"));
        ASSERT_GE(piece.size(), 2u);
        EXPECT_EQ(piece.substr(piece.size() - 2), "\r\n");
        EXPECT_EQ(piece[0], '>') << i;  // never an empty piece
        joined += piece.substr(0, piece.size() - 2);
    }
    EXPECT_EQ(joined, text);  // the long record is carried whole, not dropped
    EXPECT_EQ(pieces, 4);
}

// The pieces as the rule gives them, cut from the whole text: each block of
// `block` bytes but the last (the first always) ends a piece just before the
// last separator that it and the text carried into it hold, unless that is at
// the very start; the rest is the last piece.
std::vector<std::string> PiecesByTheRule(const std::string& text, std::size_t block, const std::string& separator) {
    std::istringstream in(text);
    const auto next = [&] {
        std::string bytes(block, '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(block));
        bytes.resize(static_cast<std::size_t>(in.gcount()));
        return bytes;
    };
    std::vector<std::string> pieces;
    std::string buffer = next();
    do {
        const auto at = buffer.rfind(separator);
        std::string carry = buffer;
        if (at != std::string::npos && at > 0) {
            carry = buffer.substr(at);
            pieces.push_back(buffer.substr(0, at));
        }
        buffer = carry + next();
    } while (in.peek() != std::char_traits<char>::eof());
    pieces.push_back(buffer);
    return pieces;
}

// Records of sizes drawn around the block (short, long, none at all) cut at
// block sizes around the separator's length, the read's size (8) and the
// records': every piece is the rule's, for one-byte and longer separators,
// one straddling the block's end included.
TEST_F(SafeSaveAndChop, ChopCutsEveryFileAsTheRuleDoesAtBlockSizesAcrossItsBoundaries) {
    std::mt19937 rng(11);
    fs::create_directory(temp_ / "out");
    for (const std::string separator : {">", "LOCUS", "\n//\n"}) {
        for (int draw = 0; draw < 60; ++draw) {
            // Around the read's 8 bytes, the separators' lengths and beyond.
            const std::size_t sizes[] = {1, 2, 4, 5, 6, 7, 8, 9, 15, 16, 17, 31};
            const std::size_t block = sizes[draw % 12] + (draw / 12) * (rng() % 9);
            std::string text;
            const int records = static_cast<int>(rng() % 8);
            for (int r = 0; r < records; ++r)
                text += (rng() % 5 == 0 ? "" : separator) + std::string(rng() % (3 * block + 2), 'a' + r);
            if (rng() % 4 == 0) text += separator.substr(0, 1 + rng() % separator.size());
            SCOPED_TRACE("separator \"" + separator + "\", block " + std::to_string(block) + ", text \"" + text + "\"");
            for (const auto& entry : fs::directory_iterator(temp_ / "out")) fs::remove(entry.path());
            const std::string path = Make("cut.txt", text);
            AnswerMemoryQuestion();
            ui_.answerMessage(MsgResult::OK);
            ChopTextFile(path, static_cast<long>(block), temp_ / "out", static_cast<long long>(text.size()), separator,
                         ui_.progress());
            std::vector<std::string> pieces;
            for (std::size_t i = 1; fs::exists(temp_ / ("out/cut" + std::to_string(i) + ".txt")); ++i) {
                const std::string piece = GetFileText(temp_ / ("out/cut" + std::to_string(i) + ".txt"));
                pieces.push_back(piece.substr(0, piece.size() - 2));
            }
            EXPECT_EQ(pieces, PiecesByTheRule(text, block, separator));
            EXPECT_NE(ui_.messages.back().text.find("has been chopped and saved into"), std::string::npos);
        }
    }
}

// A file that cannot be read to its end is no file chopped: the error names
// it and says why, and says which pieces were saved before it.
TEST_F(SafeSaveAndChop, AReadErrorEndsTheChopWithTheErrorNamingTheFileNeverAsItsEnd) {
    fs::create_directory(temp_ / "out");
    const struct {
        const char* path;
        int number;
        bool refusal;
        const char* why;
        const char* separator;
        bool piecesSaved;
    } cases[] = {
        // Its first bytes are no memory of the process.
        {"/proc/self/mem", errnum::DeviceIOError, false, "", ">", false},
        // Says it is empty, and goes on far past the bound of a whole read:
        // each block a piece of its own (no separator to look for) until then.
        {"/proc/self/pagemap", errnum::PathFileAccessError, true, "is not read: it holds more than", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ui_.messages.clear();
        AnswerMemoryQuestion();
        const CaughtError error =
            test::Raised([&] { ChopTextFile(c.path, 16 << 20, temp_ / "out", 0, c.separator, ui_.progress()); });
        EXPECT_EQ(error.number, c.number);
        EXPECT_EQ(error.refusal, c.refusal);
        EXPECT_NE((error.description + error.context).find(c.path), std::string::npos) << error.context;
        EXPECT_NE(error.description.find(c.why), std::string::npos) << error.description;
        EXPECT_EQ(error.context.find("were saved before it") != std::string::npos, c.piecesSaved) << error.context;
        for (const MessageBoxRequest& box : ui_.messages) EXPECT_EQ(box.text.find("chopped"), std::string::npos);
        for (const auto& entry : fs::directory_iterator(temp_ / "out")) fs::remove(entry.path());
    }
}

// Stop ends a long chop between two reads of the file.
TEST_F(SafeSaveAndChop, StopEndsAChopOfAFileWithoutItsSeparator) {
    const std::string path = Make("long.txt", std::string(1 << 20, 'a'));
    fs::create_directory(temp_ / "out");
    AnswerMemoryQuestion();
    ui_.requestCancelAfter(0);
    const CaughtError stopped =
        test::Raised([&] { ChopTextFile(path, 4096, temp_ / "out", 1 << 20, ">", ui_.progress()); });
    EXPECT_EQ(stopped.number, errnum::DialogCancelled);
    EXPECT_GT(ui_.cancelPolls, 0);
    EXPECT_TRUE(fs::is_empty(temp_ / "out"));
}

TEST_F(SafeSaveAndChop, ChopAsksBeforeUsingMoreThanTheFreeMemory) {
    const std::string path = Make("gb.txt", "LOCUS a\n");
    ui_.answerMessage(MsgResult::No);
    ChopTextFile(path, 3000000000L, temp_.path(), 8, "LOCUS", ui_.progress());
    ASSERT_EQ(ui_.messages.size(), 1u);
    if (GetFreeMemory() != 0) {
        EXPECT_EQ(ui_.messages[0].text,
                  "Chunk Lenglen = 3000000000, which is greater than the free memory available. Do you wish to continue?");
    }
    EXPECT_EQ(ui_.messages[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(Listing(temp_.path()), std::vector<std::string>{"gb.txt"});
}

TEST_F(SafeSaveAndChop, ChopOfAMissingFileOrAZeroPieceSizeRaises) {
    AnswerMemoryQuestion();
    EXPECT_TRUE_ERROR(ChopTextFile(temp_ / "missing.txt", 100, temp_.path(), 0, ">", ui_.progress()),
                     errnum::FileNotFound);
    EXPECT_TRUE_ERROR(ChopTextFile(temp_ / "missing.txt", 0, temp_.path(), 0, ">", ui_.progress()));
}

TEST(NetworkPresent, AgreesWithTheKernelsInterfaceFlags) {
    bool expected = false;
    for (const auto& entry : fs::directory_iterator("/sys/class/net")) {
        std::ifstream in(entry.path() / "flags");
        unsigned flags = 0;
        in >> std::hex >> flags;
        const bool up = flags & 0x1, loopback = flags & 0x8;
        std::ifstream state(entry.path() / "operstate");
        std::string operstate;
        state >> operstate;
        if (up && !loopback && (operstate == "up" || operstate == "unknown")) expected = true;
    }
    EXPECT_EQ(NetworkPresent(), expected);
}

// A file that cannot be replaced (immutable here, which needs root on ext4)
// is left as it was, and the platform's error names it: the text never goes
// to a file the user did not choose.
TEST_F(SafeSaveAndChop, AFileThatCannotBeReplacedIsLeftAsItWasAndTheErrorNamesIt) {
    std::string path = Make("report.txt", "old");
    ASSERT_EQ(std::system(("chattr +i '" + path + "'").c_str()), 0) << "the test makes the file immutable";
    bool existed = false;
    std::string backup;
    const std::string asked = path;
    const CaughtError error = test::Raised([&] { SaveTextSafe(path, "the user's work", existed, backup); });
    std::system(("chattr -i '" + asked + "'").c_str());
    EXPECT_EQ(error.number, errnum::PermissionDenied);
    EXPECT_FALSE(error.refusal);
    EXPECT_TRUE(test::SaysOnce(error.context, asked)) << error.context;
    EXPECT_EQ(path, asked);
    EXPECT_TRUE(ui_.messages.empty());
    EXPECT_EQ(GetFileText(asked), "old");
    EXPECT_EQ(Listing(temp_.path()), std::vector<std::string>{"report.txt"});
}

// Pieces of every size around a small block (none, one less, exact, one
// more, several blocks) in a random order: the blocks handed on hold the
// text whole and in order, each within the block size.
TEST(GatherPieces, BlocksHoldTheWholeTextAtPieceSizesAcrossTheBlock) {
    std::mt19937 rng(4);
    for (const std::size_t blockBytes : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{64}}) {
        SCOPED_TRACE("blocks of " + std::to_string(blockBytes));
        std::vector<std::string> pieces;
        for (int k = 0; k < 400; ++k) {
            const std::size_t sizes[] = {0, blockBytes - 1, blockBytes, blockBytes + 1, rng() % (4 * blockBytes + 1)};
            pieces.emplace_back(sizes[rng() % std::size(sizes)], static_cast<char>('a' + k % 26));
        }
        std::string whole;
        for (const std::string& piece : pieces) whole += piece;
        std::vector<std::string> blocks;
        GatherPieces([&pieces](const PieceSink& put) { for (const std::string& piece : pieces) put(piece); },
                     blockBytes, [&blocks](std::string_view block) { blocks.emplace_back(block); });
        std::string written;
        for (const std::string& block : blocks) written += block;
        EXPECT_EQ(written, whole);
        // Nothing larger than a block goes on but a piece of its own.
        for (const std::string& block : blocks)
            EXPECT_TRUE(block.size() <= blockBytes || std::find(pieces.begin(), pieces.end(), block) != pieces.end())
                << block.size();
    }
}

}  // namespace

// The ABIF reader on files built here byte by byte: where the block starts,
// how the filter-wheel order assigns channels, and damaged files, which must
// fail with a message and never be read past their end.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "seqio/formats/ABITrace.h"
#include "seqio/formats/AbifBuilder.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

using namespace korvi;
using namespace korvi::seqio;

namespace {

using test::Abif;

// Feeds generated trace files to the reader and checks bases, peaks, channels and messages, for
// good files and damaged ones. A test sets fields on an Abif, turns it into bytes, and saves these
// with Write, which returns the path that the reader opens. One reader object serves several files
// in a row, so a later read must replace the earlier data when it succeeds and leave it alone when
// it fails. Message boxes are answered from `ui`, whose answers have to be queued before the call
// that raises them.
std::string Write(const test::TempFolder& temp, const std::string& name, const std::string& bytes) {
    test::WriteWholeFile(temp / name, bytes);
    return temp / name;
}

// `use` comes after `ui` and is therefore destroyed first, while the host it refers to still
// exists.
class AbiTrace : public ::testing::Test {
protected:
    test::TempFolder temp;
    test::ScriptedHost ui;
    test::UseHost use{ui};
};


TEST_F(AbiTrace, ReadsWithAndWithoutPreambleThroughOneReader) {
    Abif withPreamble;
    withPreamble.preamble = true;
    std::string bytes = withPreamble.bytes();
    clsABI reader;
    std::string error;
    // Starts above any value in the file, whose highest point is 43, so an unchanged 1000 shows
    // that the maximum only grows.
    std::int16_t largest = 1000;
    ASSERT_TRUE(reader.ReadTrace(Write(temp, "p.ab1", bytes), error, &ui.progress(), true, largest)) << error;
    // The preamble puts 128 filler bytes ahead of the block, and the offsets stored in the file
    // count from the block, not from the file's start.
    EXPECT_EQ(reader.BlockStart(), 128);
    EXPECT_EQ(reader.GetBaseCalls(), "ACGTN");
    // The builder places peak k at 2k + 1, so five bases give 1, 3, 5, 7 and 9.
    EXPECT_EQ(reader.GetPeakLocations(), (std::vector<std::int16_t>{1, 3, 5, 7, 9}));
    EXPECT_EQ(reader.GetTraceLength(), 4);
    // FWO_ "GATC": DATA 9 holds G, 10 A, 11 C, 12 T; 0x8000 reads as -32768.
    EXPECT_EQ(reader.GetChannel('g'), (std::vector<std::int16_t>{10, 20, -32768, 40}));
    EXPECT_EQ(reader.GetChannel('A'), (std::vector<std::int16_t>{11, 21, -32767, 41}));
    // C is the fourth letter of "GATC" and so takes DATA 12, whose points are those of DATA 9 plus
    // 3: 10 becomes 13 and -32768 becomes -32765.
    EXPECT_EQ(reader.GetChannel('c'), (std::vector<std::int16_t>{13, 23, -32765, 43}));
    EXPECT_EQ(largest, 1000) << "the running maximum is never lowered";
    ASSERT_FALSE(ui.progressCalls.empty());
    EXPECT_EQ(ui.progressCalls.back().a, 0);

    // Bytes 0-2 "ABI" win whatever stands at 128; lower-case FWO_ letters are taken.
    Abif plain;
    plain.fwo = "tcag";
    // Two points in place of four, which also shows that the reader drops the longer trace of the
    // file before. The highest point is in DATA 12: 900 + 3 = 903.
    plain.channel9 = {100, 900};
    largest = 0;
    ASSERT_TRUE(reader.ReadTrace(Write(temp, "a.ab1", plain.bytes()), error, nullptr, true, largest)) << error;
    EXPECT_EQ(reader.BlockStart(), 0);
    EXPECT_EQ(largest, 903);
    // C is now the second letter and takes DATA 10, one above DATA 9.
    EXPECT_EQ(reader.GetChannel('C'), (std::vector<std::int16_t>{101, 901}));

    ui.answerMessage(MsgResult::OK);
    // An unknown letter raises a box and falls back to channel A.
    EXPECT_EQ(reader.GetChannel('N'), reader.GetChannel('A'));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Unrecognized base character: N");
}

TEST_F(AbiTrace, WrongFilterLetterIsReportedAndLeavesAFlatChannel) {
    ui.answerMessage(MsgResult::OK);
    ui.answerMessage(MsgResult::OK);
    Abif abif;
    // X is in third place, so DATA 11 goes to no base and T gets no data. T then reads as four
    // zeros, the length of the trace, and the read still succeeds.
    abif.fwo = "GAXC";
    clsABI reader;
    std::string error;
    std::int16_t largest = 0;
    const std::string path = Write(temp, "x.ab1", abif.bytes());
    ASSERT_TRUE(reader.ReadTrace(path, error, nullptr, false, largest));
    EXPECT_EQ(ui.messages[0].text, "mFWO held innapropriate characters, e.g., X");
    EXPECT_EQ(reader.GetChannel('T'), (std::vector<std::int16_t>(4, 0)));
    // With true as the fourth argument the message leaves out the offending letter; with false it
    // names it.
    ASSERT_TRUE(reader.ReadTrace(path, error, nullptr, true, largest));
    EXPECT_EQ(ui.messages[1].text, "mFWO held innapropriate characters");
}

TEST_F(AbiTrace, DamagedFilesFailWithAMessageAndKeepThePreviousRead) {
    clsABI reader;
    std::string error;
    std::int16_t largest = 0;
    // A good read comes first, so that there is something for the failed ones to preserve.
    ASSERT_TRUE(reader.ReadTrace(Write(temp, "good.ab1", Abif().bytes()), error, nullptr, false, largest));

    struct Case {
        const char* what;
        std::string bytes;
        const char* says;
    };
    Abif huge, past, longTrace, lowerMark;
    // Two billion fits a signed 32-bit field, but multiplied by the 28 bytes of an entry it does
    // not, so a size computed in 32 bits would overflow.
    huge.countOverride = 2000000000;
    // Moves the stored offset of DATA 12 about a billion bytes on, far past the end of a file this
    // small.
    past.dataOffsetShift = 1 << 30;
    longTrace.data12Count = 2000000000;
    std::string lower = Abif().bytes();
    lower[0] = 'a';
    // The directory comes last and its entries take 28 bytes, so cutting 30 removes the final
    // entry and the last two bytes of the one before.
    const std::string full = Abif().bytes();
    const Case cases[] = {
        {"count of two billion entries", huge.bytes(), "directory of 2000000000 entries"},
        {"channel data past the end", past.bytes(), "trace length"},
        {"trace length of two billion", longTrace.bytes(), "trace length of 2000000000"},
        {"cut in the directory", full.substr(0, full.size() - 30), "directory"},
        {"lower-case mark", lower, "Not an ABI file."},
        {"empty file", "", "Not an ABI file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared so that a message left by the previous case cannot satisfy the check.
        error.clear();
        EXPECT_FALSE(reader.ReadTrace(Write(temp, "bad.ab1", c.bytes), error, nullptr, false, largest));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // The bases and the trace length must still be those of good.ab1 after every failure.
        EXPECT_EQ(reader.GetBaseCalls(), "ACGTN");
        EXPECT_EQ(reader.GetTraceLength(), 4);
    }
}

TEST_F(AbiTrace, BatchKeepsNamesWithTheirSequences) {
    // Two of the four paths fail, and each failure raises one box without stopping the batch.
    ui.answerMessage(MsgResult::OK);
    ui.answerMessage(MsgResult::OK);
    Abif first, third;
    first.bases = "acgtt";
    third.bases = "GGCA";
    // "ABx" starts like the mark but breaks off at the third letter.
    const std::vector<std::string> paths = {Write(temp, "one.ab1", first.bytes()), Write(temp, "two.ab1", "ABx"),
                                            temp / "missing.ab1", Write(temp, "three.old.ab1", third.bytes())};
    // Old content and the counts of -1 show that the outputs are replaced, not added to.
    std::vector<std::string> seqs{"stale"}, names;
    std::int32_t count = -1, length = -1;
    ReadABITraceFiles(paths, seqs, names, count, length);
    EXPECT_EQ(seqs, (std::vector<std::string>{"ACGTT", "GGCA"}));
    // The names skip the failed files together with their sequences, so index k means the same
    // file in both lists. Just the last extension is dropped, which keeps "three.old".
    EXPECT_EQ(names, (std::vector<std::string>{"one", "three.old"}));
    EXPECT_EQ(count, 2);
    // The longest read counts: 5 for ACGTT against 4 for GGCA.
    EXPECT_EQ(length, 5);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, paths[1] + "Not an ABI file.");
    EXPECT_EQ(ui.messages[1].text.rfind(paths[2], 0), 0u);
}

}  // namespace

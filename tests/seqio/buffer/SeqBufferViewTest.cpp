// The buffer view, the name-and-length table and the data summary.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ScriptedHost.h"
#include "seqio/buffer/SeqBufferView.h"

namespace korvi::test {
namespace {

using seqio::SeqBufferViewText;
using Lines = std::vector<std::string>;

// Splits at each CRLF and keeps whatever follows the last one, so the result holds one line more
// than there are breaks. Text that ends in CRLF gives a final empty string, which is why the line
// counts expected below include an extra one.
Lines SplitCRLF(const std::string& text) {
    Lines lines;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2) {
        lines.push_back(text.substr(from, at - from));
    }
    lines.push_back(text.substr(from));
    return lines;
}

// Runs the view against a fresh scripted host and checks its progress bar on the way. The defaults
// cap the view at 500 sequences (m) and 3000 columns (x), so a test of longer data must raise x.
std::string View(const Lines& seqs, const Lines& names, bool aligned, bool rna = false, int m = 500, int x = 3000,
                 const std::string& note = "") {
    ScriptedHost ui;
    UseHost use(ui);
    const std::string text = SeqBufferViewText(seqs, names, static_cast<std::int32_t>(seqs.size()), aligned, rna, m,
                                               x, note, ui.progress());
    // An empty buffer gives only a message, so no progress is demanded of it.
    if (!seqs.empty()) {
        EXPECT_FALSE(ui.progressCalls.empty());
        EXPECT_EQ(ui.progressCalls.back().kind, ProgressCall::Value);
        EXPECT_EQ(ui.progressCalls.back().a, 0);  // the bar ends at its minimum
    }
    return text;
}

TEST(SeqBufferView, AlignedLayoutShowsTForUAndConservation) {
    const Lines buffer{"ACGU", "ACGA", "ACGU"};
    // The name field is the longest name plus one space, here 3 characters. Columns 1 to 3 agree
    // and get a star; column 4 reads T, A, T and stays blank.
    EXPECT_EQ(View(buffer, {"a", "bb", "c"}, true, true, 500, 3000, "note"),
              "       \r\n   ----\r\na  ACGT\r\nbb ACGA\r\nc  ACGT\r\n   *** \r\n\r\nnote");
    // The T shown for U belongs to the text alone; the sequences passed in keep their U.
    EXPECT_EQ(buffer[0], "ACGU");
}

TEST(SeqBufferView, UnalignedLayoutPadsAndHasNoConservation) {
    // Rows are padded to the longest sequence, 6 columns, so the empty one becomes a name followed
    // by blanks.
    EXPECT_EQ(View({"ACGTAC", "AC", ""}, {"x", "y", "z"}, false),
              "        \r\n  ----|-\r\nx ACGTAC\r\ny AC    \r\nz       \r\n\r\n");
}

TEST(SeqBufferView, Rulers) {
    const Lines sixty = SplitCRLF(View({std::string(60, 'A')}, {"s"}, true));
    std::string numbers(60, ' ');
    // A number ends on the column it names: 10 fills indexes 8 and 9. The loop stops at 50 because
    // the last column, 60, gets a tick but no number.
    for (int c = 10; c <= 50; c += 10) numbers.replace(c - 2, 2, std::to_string(c));
    EXPECT_EQ(sixty[0], "  " + numbers);
    std::string ticks(60, '-');
    for (int c = 5; c <= 60; c += 5) ticks[c - 1] = '|';
    EXPECT_EQ(sixty[1], "  " + ticks);
    EXPECT_EQ(sixty.size(), 5u);  // one sequence: no conservation line
    const Lines nine = SplitCRLF(View({"ACGTACGTA"}, {"s"}, true));
    EXPECT_EQ(nine[0], std::string(11, ' '));
    EXPECT_EQ(nine[1], "  ----|----");
}

TEST(SeqBufferView, LimitsAndEmptyBuffer) {
    EXPECT_EQ(View({}, {}, true), "No sequence in memory.");
    const Lines many(600, "ACGT");
    const Lines names(600, "n");
    const std::string text = View(many, names, true);
    EXPECT_EQ(text.rfind("There are 600 sequences in KORVI's buffer. Only the first 500 sequences are displayed "
                         "below.\r\n\r\n",
                         0),
              0u);
    // Two notice lines, two ruler lines, 500 rows, the conservation line, then a blank line and
    // the empty note.
    EXPECT_EQ(SplitCRLF(text).size(), 2u + 2 + 500 + 1 + 2);
    const Lines cut = SplitCRLF(View({std::string(4000, 'A'), std::string(4000, 'A')}, {"a", "b"}, true));
    EXPECT_EQ(cut[0], "The longest sequence length = 4000.");
    EXPECT_EQ(cut[1], "Only the first 3000 bp are shown.");
    EXPECT_EQ(cut[2], "");
    EXPECT_EQ(cut[3], "To have a complete view, click 'Tools|Options' to change the display options.");
    EXPECT_EQ(cut[4], "");
    // Five notice lines and two ruler lines come before the first row.
    EXPECT_EQ(cut[7], "a " + std::string(3000, 'A'));
}

TEST(SeqBufferView, LongAlignmentsComeInBlocks) {
    // These lengths sit on either side of the block limit: 32000 columns fit in one block, and one
    // more starts a second.
    for (std::size_t L : {32000u, 32001u}) {
        const Lines lines = SplitCRLF(View({std::string(L, 'A'), std::string(L, 'A')}, {"a", "b"}, true, false,
                                           500, 100000));
        const std::size_t blocks = L > 32000 ? 2 : 1;
        // Each block has two ruler lines, two rows and a conservation line; the closing blank line
        // and the note come once, after the last block.
        EXPECT_EQ(lines.size(), blocks * 5 + 2) << L;
        if (blocks == 2) {
            EXPECT_EQ(lines[5].size(), 2u + 1);  // the second block holds one column
            EXPECT_EQ(lines[7], "a A");
            EXPECT_EQ(lines[9], "  *");
        }
    }
    // Numbers keep their absolute values: 32010 ends in the tenth column of block 2.
    const Lines lines = SplitCRLF(View({std::string(32011, 'A')}, {"a"}, true, false, 500, 100000));
    // With one sequence a block takes four lines, so index 4 opens block 2, whose 11 columns are
    // 32001 to 32011.
    EXPECT_EQ(lines[4], "  " + std::string(5, ' ') + "32010 ");
    EXPECT_EQ(lines[7], "  ");  // a single sequence's conservation line holds the name field only
}

TEST(SeqBufferView, NameLengthTableAndSummary) {
    EXPECT_EQ(seqio::SeqNameLenTableText({"ab", "c"}, {12, 3}, 2),
              "SeqName " + std::string(6, ' ') + "SeqLen\r\nab" + std::string(16, ' ') + "12\r\nc" +
                  std::string(18, ' ') + "3\r\n\r\n");
    const std::string wide = seqio::SeqNameLenTableText({"fifteen_letters"}, {7}, 1);
    // A name longer than the heading widens the first column to 15, and the number keeps its 12.
    EXPECT_EQ(SplitCRLF(wide)[0].size(), 15u + 12);
    EXPECT_EQ(seqio::SeqNameLenTableText({}, {}, 0), "No sequence in memory.");

    sequence::SeqBuffer b;
    b.lNumSeq = 3;
    b.lSeqLen = 120;
    b.sSeqType = "AA";
    // bAligned is left at its default here, and the length line appears only once it is set.
    const Lines unaligned = SplitCRLF(seqio::DataSummaryText(b));
    EXPECT_EQ(unaligned.size(), 4u + 1);
    EXPECT_EQ(unaligned[1], "Number of sequences: 3");
    EXPECT_EQ(unaligned[2], "Sequence type is: AA");
    EXPECT_EQ(unaligned[3], "Sequences are unaligned");
    b.bAligned = true;
    const Lines aligned = SplitCRLF(seqio::DataSummaryText(b));
    EXPECT_EQ(aligned.size(), 5u + 1);
    EXPECT_EQ(aligned[4], "Aligned sequence length is 120");
    // Only the label is compared, since the rest changes with the time of the run.
    EXPECT_EQ(aligned[0].rfind("Date and time: ", 0), 0u);
}

}  // namespace
}  // namespace korvi::test

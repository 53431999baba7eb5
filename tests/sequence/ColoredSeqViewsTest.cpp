/*
 * Checks the coloured sequence views by what a reader would see: the RTF pieces are joined, parsed
 * back and compared as plain lines or as parsed documents. The tests go from the ruler and
 * conservation lines, through the aligned, paged and unaligned layouts, to the command view with
 * its limits and the writing of rows in pieces. A scripted host takes the place of the user
 * interface. It supplies the progress object and records messages, and an answer has to be queued
 * before a call that will show one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "foundation/RichText.h"
#include "foundation/StrUtil.h"
#include "sequence/ColoredSeqViews.h"
#include "sequence/SeqConservation.h"
#include "support/ScriptedHost.h"

namespace korvi::sequence {
namespace {

// The lines a reader of the document sees.
std::vector<std::string> ShownLines(const RtfPieces& view) {
    // Colour commands and escapes are gone after the parse, so line lengths and columns can be
    // compared directly.
    return SplitAt(ReadRtf(WholeRtf(view)).plainText(), "\n");
}

// At least one leading blank and one ruler character are required, so number lines, residue rows
// and empty lines do not count as rulers.
bool IsRuler(const std::string& line) { return std::regex_match(line, std::regex(R"( +[-|]+ ?)")); }

class ColoredViews : public ::testing::Test {
protected:
    test::ScriptedHost ui;
    // Declared after the host it refers to: members are built in this order and destroyed in
    // reverse, so the host outlives its use.
    test::UseHost use{ui};
};

TEST_F(ColoredViews, RulerLines) {
    // The last digit of a number stands in the column it names, so 10 starts in column 9. A width
    // of 9 has no room for it and gives blanks.
    EXPECT_EQ(RulerNumberLine(25), "        10        20     ");
    EXPECT_EQ(RulerNumberLine(9), std::string(9, ' '));
    EXPECT_EQ(RulerNumberLine(100).substr(97), "100");
    EXPECT_EQ(RulerLine(12), "----|----|--");
    EXPECT_EQ(RulerNumberLine(0), "");
    EXPECT_EQ(RulerLine(0), "");
    // A column needs the same residue in all the sequences. Column 3 differs (G, C), and column 4
    // gets no star because the third sequence has ended.
    EXPECT_EQ(BuildConservationLine({"ACGT", "ACCT", "AC"}, 3, 4), "**  ");
    EXPECT_EQ(BuildConservationLine({"ACGT"}, 1, 4), "");
}

TEST_F(ColoredViews, ColumnsStandOneAboveTheOther) {
    const std::vector<std::string> seqs = {"ACGTACGTACGTA", "ACGAACGTACGTA"};
    // Braces are control characters in RTF, so this name comes back whole only if they were
    // escaped.
    const std::vector<std::string> names = {"a{b}", "longer_name"};
    const std::vector<std::string> lines =
        ShownLines(ColoredAlignedRTF(seqs, names, true, 13, 2, 11, ui.progress(), "end\r\ntext", false, "cap"));
    ASSERT_GE(lines.size(), 7u);
    // The caption runs straight into the number line with no break. The 20 blanks are the lead of
    // 12 (the longest name, 11, and a blank) and the 8 before the 10.
    EXPECT_EQ(lines[0], "cap" + std::string(20, ' ') + "10   ");
    EXPECT_EQ(lines[1], std::string(12, ' ') + "----|----|---");
    EXPECT_EQ(lines[2], "a{b}        ACGTACGTACGTA");
    EXPECT_EQ(lines[3], "longer_name ACGAACGTACGTA");
    // The gap is column 4, where T stands over A.
    EXPECT_EQ(lines[4], std::string(12, ' ') + "*** *********");
    EXPECT_EQ(lines[5], "end");
    EXPECT_EQ(lines[6], "text");
}

TEST_F(ColoredViews, PagedViewCutsBlocksOf62Columns) {
    auto blocks = [&](long L) {
        const std::vector<std::string> seqs = {std::string(L, 'A'), std::string(L, 'C')};
        int rulers = 0;
        for (const std::string& line : ShownLines(ColoredPagedView(seqs, {"s1", "s2"}, true, L, 2, 2, ui.progress(), "",
                                                                   false, "")))
            rulers += IsRuler(line);
        return rulers;
    };
    // The block count is the length over 62 rounded up. 62 and 124 fill their last block without
    // starting an empty one, and 125 needs a third.
    EXPECT_EQ(blocks(61), 1);
    EXPECT_EQ(blocks(62), 1);
    EXPECT_EQ(blocks(124), 2);
    EXPECT_EQ(blocks(125), 3);

    const std::vector<std::string> seqs = {std::string(250, 'G')};
    const std::vector<std::string> lines =
        ShownLines(ColoredPagedView(seqs, {"x"}, false, 250, 1, 3, ui.progress(), "", false, ""));
    std::vector<std::string> numberLines;
    // A number line is known by the ruler straight below it, since its own text varies with the
    // block.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (IsRuler(lines[i + 1])) numberLines.push_back(lines[i]);
    ASSERT_EQ(numberLines.size(), 5u);
    // The lead is 3 + 1 columns. The fourth block covers columns 187 to 248, the piece of the
    // whole number line that starts at offset 186.
    EXPECT_EQ(numberLines[3].substr(4), RulerNumberLine(250).substr(186, 62) + " ");
    // The number 250 is cut by the block's end: its 2 stands in column 248, and its 50 opens the
    // last block of two columns.
    EXPECT_EQ(numberLines[3][numberLines[3].size() - 2], '2');
    EXPECT_EQ(numberLines[4].substr(4, 2), "50");
    // Right-justified names, and every line with its full lead.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "  x " + std::string(62, 'G') + " "), lines.end());
}

// Unaligned data: every sequence whole under one ruler as long as the
// longest, and no conservation line.
TEST_F(ColoredViews, UnalignedDataStandsUnderTheRulerOfTheLongestWithoutAConservationLine) {
    const std::vector<std::string> seqs = {"ACGTACGTACGT", "ACG"}, names = {"a", "bb"};
    const std::vector<std::string> lines = ShownLines(ColoredSeqsDocument(
        seqs, names, 2, 12, false, false, "NonProtein", ui.progress(), "end", "cap", 1000, 3000, 3000));
    const std::vector<std::string> expected = {"cap" + std::string(11, ' ') + "10  ", "   ----|----|--",
                                               "a  ACGTACGTACGT", "bb ACG", "", "end"};
    // The slice is limited to the lines there are, so too short a view fails the comparison
    // instead of reading past the end.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + std::min(lines.size(), expected.size())),
              expected);
}

TEST_F(ColoredViews, CommandViewKeepsToTheLimitsAndShowsRnaAsDna) {
    std::vector<std::string> seqs(1200, "ACGU"), names(1200, "n");
    RtfPieces view = ColoredSeqsDocument(seqs, names, 1200, 4, true, true, "NonProtein", ui.progress(), "", "", 1000, 3000, 3000);
    std::vector<std::string> lines = ShownLines(view);
    // The limit of 1000 drops the last 200 rows, and unlike a cut in length it shows no message.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "n ACGT"), 1000);
    EXPECT_NE(WholeRtf(view).find("\\cf3 T"), std::string::npos);  // T in the colour of U
    EXPECT_TRUE(ui.messages.empty());

    // Exactly at the limit of 3000 nothing is cut and nothing is said; the G added below makes
    // 3001.
    seqs = {std::string(3000, 'A'), "C"};
    ColoredSeqsDocument(seqs, {"a", "b"}, 2, 3000, false, false, "NonProtein", ui.progress(), "", "", 1000, 3000, 3000);
    EXPECT_TRUE(ui.messages.empty());
    seqs[0] += "G";
    ui.answerMessage(MsgResult::OK);
    const std::vector<std::string> cutNames = {"a", "b"};
    view = ColoredSeqsDocument(seqs, cutNames, 2, 3001, true, false, "NonProtein", ui.progress(), "", "", 1000, 3000, 3000);
    ASSERT_EQ(ui.messages.size(), 1u) << "the cut was not told before the view was written";
    EXPECT_EQ(ui.messages[0].text,
              "The longest sequence length = 3001.\r\nOnly the first 3000 bp are shown.\r\n\r\nTo have a complete "
              "view, click 'Edit|Edit Sequences'");
    lines = ShownLines(view);
    EXPECT_EQ(lines[2], "a " + std::string(3000, 'A'));
}

// Rows go out a piece of residues at a time; what a reader sees is the view
// written whole, at lengths on both sides of every piece's end, for the
// three layouts, with the pieces as the program has them and with pieces so
// small that short rows cross many of their ends.
TEST_F(ColoredViews, RowsWrittenInPiecesShowWhatTheWholeRowsShow) {
    // A fixed seed gives the same rows in each run, so a failing length can be repeated.
    std::mt19937 draw(141);
    const auto residues = [&](std::size_t length, const char* alphabet, std::size_t letters) {
        std::string s(length, 'A');
        for (char& c : s) c = alphabet[draw() % letters];
        return s;
    };
    const auto views = [&](const std::vector<std::string>& seqs, bool isAA) {
        const std::vector<std::string> names = {"first", "second", "third"};
        const long n = static_cast<long>(seqs.size());
        // The first length is passed for all rows, so callers must give sequences of equal length.
        const long L = static_cast<long>(seqs[0].size());
        return std::vector<RichDocument>{
            ReadRtf(WholeRtf(ColoredSeqRTF(seqs, names, true, n, 6, ui.progress(), "end", isAA, "cap"))),
            ReadRtf(WholeRtf(ColoredAlignedRTF(seqs, names, true, L, n, 6, ui.progress(), "end", isAA, "cap"))),
            ReadRtf(WholeRtf(ColoredPagedView(seqs, names, true, L, n, 6, ui.progress(), "end", isAA, "cap")))};
    };
    for (const std::size_t piece : {kResiduesPerPiece, std::size_t{5}}) {
        // For pieces of 5 these are 1, 4, 5, 6, 9, 10 and 11: just before, at and just after the
        // first two ends.
        std::vector<std::size_t> lengths = {1, piece - 1, piece, piece + 1, 2 * piece - 1, 2 * piece, 2 * piece + 1};
        if (piece == kResiduesPerPiece) lengths.push_back(20000);
        for (int k = 0; k < 3; ++k) lengths.push_back(1 + draw() % (4 * piece));
        for (const std::size_t length : lengths)
            for (const bool isAA : {false, true}) {
                SCOPED_TRACE("pieces of " + std::to_string(piece) + ", rows of " + std::to_string(length) +
                             (isAA ? ", amino acids" : ", nucleotides"));
                const char* alphabet = isAA ? "ACDEFGHIKLMNPQRSTVWY-" : "ACGUTN-";
                const std::size_t letters = std::string(alphabet).size();
                // Rows of one length for the aligned layouts, the others
                // shorter for the unaligned one.
                const std::vector<std::string> seqs = {residues(length, alphabet, letters),
                                                       residues(length, alphabet, letters),
                                                       residues(length, alphabet, letters)};
                std::vector<RichDocument> whole;
                {
                    // Longer than any row drawn here (at most 4 * piece or 20000), so each row
                    // goes out in one piece. The inner braces end this setting before the next one
                    // is made.
                    ResiduesPerPiece oneWholePiece(4 * piece + 20001);
                    whole = views(seqs, isAA);
                }
                ResiduesPerPiece pieces(piece);
                const std::vector<RichDocument> inPieces = views(seqs, isAA);
                for (std::size_t layout = 0; layout < whole.size(); ++layout)
                    ASSERT_EQ(inPieces[layout], whole[layout]) << "layout " << layout;
                const std::vector<std::string> unequal = {seqs[0], seqs[1].substr(0, length / 2), "AC"};
                const RichDocument unaligned = ReadRtf(WholeRtf(ColoredSeqRTF(
                    unequal, {"a", "b", "c"}, true, 3, 1, ui.progress(), "", isAA, "")));
                const std::vector<std::string> lines = SplitAt(unaligned.plainText(), "\n");
                ASSERT_GE(lines.size(), 5u);
                EXPECT_EQ(lines[2].size(), length + 2) << "a row lost or gained residues";
                // At length 1 this row has no residues and must still show its lead of two
                // characters.
                EXPECT_EQ(lines[3].size(), length / 2 + 2);
            }
    }
}

}  // namespace
}  // namespace korvi::sequence

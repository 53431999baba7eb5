// The scoring schemes of pairwise alignment: codon scores built from an
// amino-acid table, the defaults offered, and the checks of Go.

#include <gtest/gtest.h>

#include <string>

#include "align/pairwise/PairwiseAlnParam.h"
#include "sequence/GenCode.h"
#include "support/ScriptedHost.h"

namespace korvi::align {
namespace {

// A pair of codons scores as its two amino acids do, less one for each of the three positions
// where the codons differ.
TEST(BuildCodonScoreMatrix, AminoAcidScoreLessTheDifferingPositions) {
    AlnParam aa, codon;
    ASSERT_TRUE(ReadScoringScheme(1, 7, 20, 2, aa));
    ASSERT_TRUE(ReadScoringScheme(2, 7, 20, 2, codon));
    EXPECT_EQ(codon.SubMat.side(), 64);
    EXPECT_EQ(codon.CodeLen, 23);
    EXPECT_EQ(codon.sCode, aa.sCode);
    // Looks a score up by letters, which must occur in sCode. The 23 letters have no "*", so
    // scores of stops are written below as plain numbers.
    const auto B = [&](char x, char y) {
        return aa.SubMat.at(static_cast<int>(aa.sCode.find(x)), static_cast<int>(aa.sCode.find(y)));
    };
    // Reads a codon as a number in base 4 with A 0, C 1, G 2 and U 3: GCU is 16 * 2 + 4 * 1 + 3 =
    // 39.
    const auto C = [](const char* codon) {
        const auto n = [](char c) { return std::string("ACGU").find(c); };
        return static_cast<int>(16 * n(codon[0]) + 4 * n(codon[1]) + n(codon[2]));
    };
    const ScoreTable& S = codon.SubMat;
    EXPECT_EQ(S.at(C("AAA"), C("AAG")), B('K', 'K') - 1);
    EXPECT_EQ(S.at(C("AAA"), C("CAA")), B('K', 'Q') - 1);
    EXPECT_EQ(S.at(C("UUU"), C("UUU")), B('F', 'F'));
    EXPECT_EQ(S.at(C("UUU"), C("UUC")), B('F', 'F') - 1);
    // Both codons mean serine, yet they differ in all three positions and lose 3.
    EXPECT_EQ(S.at(C("UCU"), C("AGC")), B('S', 'S') - 3);
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 64; ++j) ASSERT_EQ(S.at(i, j), S.at(j, i));
    // A stop scores by Blosum62's "*" row (-4), never as alanine.
    EXPECT_EQ(S.at(C("UAA"), C("GCU")), -4 - 3);
    // Two different stops score 1 for "*" against itself, less 1 for the last position.
    EXPECT_EQ(S.at(C("UAA"), C("UAG")), 1 - 1);
    // Without a "*" row a stop takes the table's lowest entry.
    ScoreTable without;
    // This table is built without a "*" row. The lowest entry of Blosum62 is also -4, so the stop
    // scores as before.
    BuildCodonScoreMatrix(without, sequence::tGenCode().AAByCodon, aa.SubMat, aa.sCode);
    EXPECT_EQ(without.at(C("UAA"), C("GCU")), -4 - 3);
    EXPECT_EQ(without.at(C("GCU"), C("GCU")), B('A', 'A'));
}

TEST(PairwiseAlnParam, ListsDefaultsAndTheChecksOfGo) {
    EXPECT_EQ(SubMatNames(0).at(DefaultSubMatIndex(0)), "Transition bias 2");
    EXPECT_EQ(DefaultGapOpen(0, 2), 90);
    EXPECT_EQ(DefaultGapExtend(0, 2), 30);
    EXPECT_EQ(SubMatNames(2).at(DefaultSubMatIndex(2)), "Blosum62");
    EXPECT_EQ(DefaultGapOpen(1, 24), 280);
    EXPECT_EQ(DefaultGapExtend(1, 24), 47);
    EXPECT_EQ(SubMatNames(1).size(), 25u);

    test::ScriptedHost ui;
    test::UseHost use{ui};
    // One answer for each of the five refusals below; the accepted call shows no message.
    for (int k = 0; k < 5; ++k) ui.answerMessage(MsgResult::OK);
    AlnParam p;
    // Both boxes are wrong here, and the gap opening is the one reported.
    EXPECT_EQ(CheckAlnParamGo(1, 7, "-1", "x", p), AlnParamGo::BadGapOpen);
    EXPECT_EQ(ui.messages.back().text,
              "The box \"Gap Open Penalty\" holds \"-1\", which is not a whole number from 0 to 2147483647.");
    EXPECT_EQ(CheckAlnParamGo(1, 7, "3", "-2", p), AlnParamGo::BadGapExtend);
    EXPECT_EQ(ui.messages.back().text,
              "The box \"Gap extension\" holds \"-2\", which is not a whole number from 0 to 2147483647.");
    EXPECT_EQ(CheckAlnParamGo(1, 7, "abc", "2", p), AlnParamGo::BadGapOpen);
    EXPECT_EQ(ui.messages.back().text,
              "The box \"Gap Open Penalty\" holds \"abc\", which is not a whole number from 0 to 2147483647.");
    EXPECT_EQ(CheckAlnParamGo(1, 7, "3", "2.5", p), AlnParamGo::BadGapExtend);
    // Both penalties are valid, so the refusal comes from matrix 19 alone.
    EXPECT_EQ(CheckAlnParamGo(1, 19, "34", "5", p), AlnParamGo::MatrixRefused);
    EXPECT_EQ(ui.messages.back().text.substr(0, 23), "Error in GetAASubMatCol");
    EXPECT_NE(ui.messages.back().text.find("not available in this build"), std::string::npos);
    // Spaces around a number are ignored.
    ASSERT_EQ(CheckAlnParamGo(1, 7, "0", " 2 ", p), AlnParamGo::Accepted);  // 0 passes
    EXPECT_EQ(p.lGapOpen, 0);
    EXPECT_EQ(p.lGapExtend, 2);
    EXPECT_EQ(p.sScoreMatName, "Blosum62");
    EXPECT_EQ(p.SubMat.side(), 23);
    EXPECT_EQ(p.SubMat.at(0, 1), p.SubMat.at(1, 0));

    // Free memory decides how long a sequence is aligned in full.
    EXPECT_EQ(FullAlignmentLimit(2147483647, false), 6554);
    EXPECT_EQ(FullAlignmentLimit(2147483647, true), 4634);
    // With no free memory the limit is still 4000.
    EXPECT_EQ(FullAlignmentLimit(0, true), 4000);
}

}  // namespace
}  // namespace korvi::align

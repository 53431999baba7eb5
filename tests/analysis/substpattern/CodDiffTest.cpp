// The codon comparison reports of chosen pairs and the single-step summary, on
// small hand-made alignments.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "analysis/substpattern/CAADis.h"
#include "analysis/substpattern/CodDiff.h"
#include "analysis/substpattern/SubstPatternTestSupport.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "sequence/SeqBuffer.h"
#include "sequence/SequenceTestSupport.h"
#include "support/RunErrorChecks.h"

namespace korvi::analysis::substpattern {
namespace {

using sequence::testing::Has;
using testing::Buffer;
using testing::Lines;

// Labels count sequences from 1 and the results from 0, so "02..05" becomes 1 and 4. A sequence
// shared by two pairs is listed once in SeqInvolved: "01..03" and "03..07" give 0, 2, 6.
// Single-sequence entries fill seqs instead and leave SeqInvolved empty.
TEST(CodDiffChoice, PairLabelsAndInvolvedSequences) {
    struct Case {
        std::vector<std::string> entries;
        bool pairs;
        std::vector<std::int32_t> firsts, involved;
    };
    const Case cases[] = {
        {{"02..05"}, true, {1}, {1, 4}},
        {{"01..03", "03..07"}, true, {0, 2}, {0, 2, 6}},
        {{"003..012"}, true, {2}, {2, 11}},
        {{"002. b", "010. j"}, false, {1, 9}, {}},
    };
    for (const Case& c : cases) {
        const SeqIndChoice choice = SeqIndOfEntries(c.entries, 150, c.pairs);
        std::vector<std::int32_t> firsts;
        for (const SeqPair& p : choice.pairs) firsts.push_back(p.first);
        // The column firsts serves both kinds of entry: first members for pairs, the chosen
        // sequences themselves otherwise.
        EXPECT_EQ(c.pairs ? firsts : choice.seqs, c.firsts) << c.entries[0];
        EXPECT_EQ(choice.SeqInvolved, c.involved) << c.entries[0];
    }
    EXPECT_EQ(PairOfLabel("03..07").second, 6);
}

TEST(CodDiffChoice, OfferedLabelsKeepAReaderLabels) {
    // sPairLabel is state shared by the whole process. With the flag true these labels are offered
    // as they stand, and the sequence count of 12 plays no part.
    sequence::sPairLabel() = {"1..4", "4..5"};
    EXPECT_EQ(OfferedPairLabels(true, 12), (std::vector<std::string>{"1..4", "4..5"}));
    const std::vector<std::string> all = OfferedPairLabels(false, 12);
    // Twelve sequences make 12 * 11 / 2 = 66 pairs, with numbers padded to the two digits of 12.
    ASSERT_EQ(all.size(), 66u);
    EXPECT_EQ(all.front(), "01..02");
    EXPECT_EQ(all.back(), "11..12");
    EXPECT_EQ(sequence::sPairLabel().size(), 2u);
    // Cleared so that labels set here do not reach later tests.
    sequence::sPairLabel().clear();
}

// An entry is two codons followed by three digits, where 1 marks a differing position: UUUCUU100
// is UUU against CUU, differing at the first. Only pairs that differ at one position and code for
// two different amino acids count. The classes hold for the standard code; where AUA codes for
// Met, AUA-AUG would be synonymous.
TEST(CodPairDiff1NS, ClassifiesSingleStepPairs) {
    struct Case {
        const char* entry;
        int position, kind;  // -1: skipped
    };
    const Case cases[] = {
        {"UUUCUU100", 0, 0},  // Phe-Leu, U/C: first-position transition
        {"GAUGAA001", 2, 1},  // Asp-Glu, U/A: third-position transversion
        {"AUAAUG001", 2, 0},  // Ile-Met, A/G
        {"GAUGAC001", -1, 0},  // synonymous
        {"UAUUAA001", -1, 0},  // stop
        {"UUUCUA101", -1, 0},  // two positions
        {"---GAU111", -1, 0},  // gap codon
    };
    for (const Case& c : cases) {
        const OneStepSummary s = CodPairDiff1NS({c.entry}, 1, 0);
        // A skipped entry must leave even the total at zero, not just its own cell.
        EXPECT_EQ(s.NAll, c.position < 0 ? 0 : 1) << c.entry;
        if (c.position >= 0) { EXPECT_EQ(s.N123sv[c.position][c.kind], 1) << c.entry; }
    }
}

TEST(CodPairDiff1NS, StatisticsAndTheOverallRule) {
    analysis::substpattern::CAADis g;
    g.Initialize(true, 0, 0);
    // The distances come from the same index 0 that the summary is given, so the checks below test
    // the statistics and not the table's values.
    const double dPheLeu = g.GetDist('F', 'L'), dIleMet = g.GetDist('I', 'M'), dAspGlu = g.GetDist('D', 'E');
    // Transitions only: the overall statistics are those of the transitions.
    OneStepSummary s = CodPairDiff1NS({"UUUCUU100", "AUAAUG001"}, 2, 0);
    EXPECT_DOUBLE_EQ(s.MeanGAll, s.MeanGsv[0]);
    EXPECT_DOUBLE_EQ(s.MeanGsv[0], (dPheLeu + dIleMet) / 2);
    // One value gives a variance of 0 here, not a missing one.
    EXPECT_DOUBLE_EQ(s.VarG123sv[0][0], 0);  // one pair in the cell
    EXPECT_DOUBLE_EQ(s.MeanG123sv[0][0], dPheLeu);
    // Both classes: the plain mean and sample variance of all values.
    s = CodPairDiff1NS({"UUUCUU100", "AUAAUG001", "GAUGAA001"}, 3, 0);
    const double mean = (dPheLeu + dIleMet + dAspGlu) / 3;
    EXPECT_NEAR(s.MeanGAll, mean, 1e-12);
    // Three values, so the sum of squares is divided by 3 - 1 = 2 below.
    const double ss = (dPheLeu - mean) * (dPheLeu - mean) + (dIleMet - mean) * (dIleMet - mean) +
                      (dAspGlu - mean) * (dAspGlu - mean);
    EXPECT_NEAR(s.VarGAll, ss / 2, 1e-9);
    // AUA-AUG and GAU-GAA both differ at the third position. N123 adds transitions and
    // transversions, while N123sv and CP123sv keep them apart.
    EXPECT_EQ(s.N123[2], 2);
    EXPECT_EQ(s.CP123sv[2][1], std::vector<std::string>{"GAUGAA001"});
    // Only the count given is read.
    EXPECT_EQ(CodPairDiff1NS({"UUUCUU100", "AUAAUG001"}, 1, 0).NAll, 1);
    // The indices 0 to 3 are in use, so 4 is the first to be refused.
    EXPECT_EQ(test::Raised([] { CheckOneStepIndex(4); }).number, errnum::InvalidCall);
}

TEST(CodDiffByCodon, PairBlocksAndSummary) {
    //                 codon 1  2    3    4    5    6
    const auto b = Buffer({"AUGUUUGAUUAAAGA---G", "AUGCUUGACUAGCGAAUGG", "AUGUUUGAUUAAAGA---G"});
    const CodDiffData data{b, "/tmp/x.fas"};
    // The pairs count from 0, while the report names the sequences s1, s2 and s3.
    const std::string text = CodDiffByCodonReport(data, {{0, 1}, {0, 2}});
    const auto lines = Lines(text);
    EXPECT_EQ(lines.at(0), "Output from pairwise comparisons for sequences in file: /tmp/x.fas");
    // Phe-Leu at codon 2, the two stops at codon 4; the synonymous codons 3
    // and 5 and the gap codon 6 make no line; site 19 is no whole codon.
    EXPECT_TRUE(Has(text, "      2     UUU     CUU    F    L       22     0.62    87.10")) << text;
    // The line ends right after the two stops, without distance columns, and the pair is left out
    // of "Num NS" below.
    EXPECT_TRUE(Has(text, "      4     UAA     UAG    *    *" + kCrLf));
    EXPECT_FALSE(Has(text, kCrLf + "      6 "));
    // With a single nonsynonymous codon the plain deviation prints as 0.00, unlike the weighted
    // variance, which prints n/a.
    EXPECT_TRUE(Has(text, PadFixed("Stdev", 34, true) + "     0.00     0.00     0.00"));
    EXPECT_TRUE(Has(text, "Num NS: 1" + kCrLf));
    EXPECT_TRUE(Has(text, kCrLf + "s1 vs. s3" + kCrLf + kCrLf + "Two sequences identical" + kCrLf));
    EXPECT_TRUE(Has(text, "Phe Leu       1        3"));  // Phe in s1 and s3, Leu in s2
    EXPECT_TRUE(Has(text, "Total number of nonsynonymous codon substitutions: 1"));
    // One difference: a mean, but no variance with one weight.
    EXPECT_TRUE(Has(text, "Weighted variance             n/a      n/a      n/a"));
}

TEST(CodDiffByCodon, NoNonsynonymousDifferencePrintsNA) {
    const auto b = Buffer({"GAUCUU", "GACCUC"});
    const std::string text = CodDiffByCodonReport({b, "x"}, {{0, 1}});
    // The count follows the rule directly: with no codon line there are no mean or deviation lines
    // either.
    EXPECT_TRUE(Has(text, std::string(78, '-') + kCrLf + "Num NS: 0" + kCrLf));
    EXPECT_TRUE(Has(text, "Weighted mean                 n/a      n/a      n/a"));
}

// The four codons are one of each case: GAU-GAC synonymous at the third position, UUU-CUU
// nonsynonymous at the first, AAA identical, and a gap codon.
TEST(CodDiffPattern, TablesPerPairAndPooled) {
    const auto b = Buffer({"GAUUUUAAA---", "GACCUUAAAGAU"});
    const std::string text = CodDiffPatternReport({b, "x"}, {{0, 1}});
    EXPECT_TRUE(Has(text, "Identical                         1"));
    EXPECT_TRUE(Has(text, "Synonymous             100        0  0.000" + kCrLf));
    // Proportions are taken within a class, so one synonymous codon out of one gives 1.000
    // although the pair has three codons without gaps.
    EXPECT_TRUE(Has(text, "                       001        1  1.000" + kCrLf));
    // Phe-Leu at the first position; the gap codon counts nowhere.
    EXPECT_TRUE(Has(text, "Nonsynonymous          100        1  1.000     22.00      0.62" + kCrLf));
    EXPECT_TRUE(Has(text, "                       111        0  0.000" + kCrLf));
    EXPECT_TRUE(Has(text, "Output for pooled sequences:"));
    EXPECT_EQ(Lines(text).back(), std::string(84, '='));
}

TEST(CodDiffMat, SixMatricesOfChosenPairs) {
    // UUA/CUA syn 1, UUU/CUU ns 1, AGA/CGC syn 2, gap codon skipped.
    const auto b = Buffer({"UUAUUUAGA---", "CUACUUCGCUUU", "UUAUUUAGA---"});
    const std::string text = CodDiffMatReport({b, "in.fas"}, {{0, 1}});
    EXPECT_TRUE(Has(text, "Summary output from pairwise comparisons for sequences in file: in.fas" + kCrLf + kCrLf +
                              "=========================Summary Output in Matrices======================="));
    const auto lines = Lines(text);
    // The heading must equal a whole line of the report, because the offset of 4 is counted from
    // the line found. A change to the matrix layout needs a change here.
    const auto row = [&](const std::string& heading) {
        const auto at = std::find(lines.begin(), lines.end(), heading);
        return *(at + 4);  // count line, first name, then the row of s2
    };
    EXPECT_TRUE(Has(row("Synonymous and differing at one codon position:"), "1"));
    // AGA and CGC both code for Arg and differ at the first and third positions.
    EXPECT_TRUE(Has(row("Synonymous and differing at two codon position:"), "1"));
    EXPECT_TRUE(Has(row("Nonsynonymous and differing at one codon position:"), "1"));
    EXPECT_TRUE(Has(row("Nonsynonymous and differing at three codon position:"), "0"));
}

// The first pair supplies every difference: UUU-CUU and AUA-AUG are transitions at the first and
// third positions, GAU-GAA a transversion at the third. The second pair is identical and shows how
// an empty table prints.
TEST(CodDiff1Step, ReportAndPartII) {
    const auto b = Buffer({"UUUGAUAUA", "CUUGAAAUG", "UUUGAUAUA"});
    const OneStepReport r = CodDiff1StepReport({b, "x"}, {{0, 1}, {0, 2}}, 0);
    const auto lines = Lines(r.text);
    EXPECT_EQ(lines.at(0), "Summary output from pairwise comparisons for sequences in file: ");
    // Here the file name stands on a line of its own, where the other reports put it after the
    // colon.
    EXPECT_EQ(lines.at(1), "x");
    EXPECT_TRUE(Has(r.text, " s                1         0         1         2     0.667" + kCrLf));
    // The identical pair: counts end after their fourth field, "Prop" alone.
    EXPECT_TRUE(Has(r.text, " s                0         0         0         0" + kCrLf));
    EXPECT_TRUE(Has(r.text, "Prop" + kCrLf));
    // One of the three differences is at the first position and two are at the third: 1/3 and 2/3.
    EXPECT_TRUE(Has(r.text, "Prop          0.333     0.000     0.667        1.0"));
    EXPECT_TRUE(Has(r.text, "Grantham   Frequency  Proportion"));
    EXPECT_DOUBLE_EQ(std::accumulate(r.proportion.begin(), r.proportion.end(), 0.0), 1.0);
    EXPECT_TRUE(std::is_sorted(r.possibleD.begin(), r.possibleD.end()));
    // No single-step difference at all: Part II with zero rows.
    const OneStepReport none = CodDiff1StepReport({b, "x"}, {{0, 2}}, 1);
    EXPECT_TRUE(Has(none.text, "  Miyata   Frequency  Proportion"));
    // With nothing counted the proportions must be plain zeros, not the result of dividing by
    // zero.
    EXPECT_EQ(std::accumulate(none.proportion.begin(), none.proportion.end(), 0.0), 0.0);
    EXPECT_TRUE(Has(CodDiff1StepReport({b, "x"}, {{0, 1}}, 3).text, "  Struct   Frequency"));
}

}  // namespace
}  // namespace korvi::analysis::substpattern

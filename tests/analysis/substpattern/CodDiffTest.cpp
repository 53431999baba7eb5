// The codon comparison reports of chosen pairs, the single-step summary, the
// amino-acid substitution pattern and the expected single-step pattern, on
// small hand-made alignments.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "analysis/substpattern/AADiff.h"
#include "analysis/substpattern/CAADis.h"
#include "analysis/substpattern/CodDiff.h"
#include "analysis/substpattern/ExpSub.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "sequence/SeqBuffer.h"
#include "sequence/SequenceTestSupport.h"
#include "support/RunErrorChecks.h"

namespace korvi::analysis::substpattern {
namespace {

using sequence::testing::Has;

sequence::SeqBuffer Buffer(const std::vector<std::string>& seqs, const std::string& type = "Standard") {
    sequence::SeqBuffer b;
    b.sSeq = seqs;
    for (std::size_t i = 0; i < seqs.size(); ++i) b.sSeqName.push_back("s" + std::to_string(i + 1));
    b.lNumSeq = static_cast<std::int32_t>(seqs.size());
    b.lSeqLen = static_cast<std::int32_t>(seqs.at(0).size());
    b.bAligned = true;
    b.sSeqType = type;
    b.iReadingFrame = 1;
    return b;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(kCrLf, from)) != std::string::npos; from = at + 2)
        lines.push_back(text.substr(from, at - from));
    return lines;
}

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
        EXPECT_EQ(c.pairs ? firsts : choice.seqs, c.firsts) << c.entries[0];
        EXPECT_EQ(choice.SeqInvolved, c.involved) << c.entries[0];
    }
    EXPECT_EQ(PairOfLabel("03..07").second, 6);
}

TEST(CodDiffChoice, OfferedLabelsKeepAReaderLabels) {
    sequence::sPairLabel() = {"1..4", "4..5"};
    EXPECT_EQ(OfferedPairLabels(true, 12), (std::vector<std::string>{"1..4", "4..5"}));
    const std::vector<std::string> all = OfferedPairLabels(false, 12);
    ASSERT_EQ(all.size(), 66u);
    EXPECT_EQ(all.front(), "01..02");
    EXPECT_EQ(all.back(), "11..12");
    EXPECT_EQ(sequence::sPairLabel().size(), 2u);
    sequence::sPairLabel().clear();
}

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
        EXPECT_EQ(s.NAll, c.position < 0 ? 0 : 1) << c.entry;
        if (c.position >= 0) { EXPECT_EQ(s.N123sv[c.position][c.kind], 1) << c.entry; }
    }
}

TEST(CodPairDiff1NS, StatisticsAndTheOverallRule) {
    analysis::substpattern::CAADis g;
    g.Initialize(true, 0, 0);
    const double dPheLeu = g.GetDist('F', 'L'), dIleMet = g.GetDist('I', 'M'), dAspGlu = g.GetDist('D', 'E');
    // Transitions only: the overall statistics are those of the transitions.
    OneStepSummary s = CodPairDiff1NS({"UUUCUU100", "AUAAUG001"}, 2, 0);
    EXPECT_DOUBLE_EQ(s.MeanGAll, s.MeanGsv[0]);
    EXPECT_DOUBLE_EQ(s.MeanGsv[0], (dPheLeu + dIleMet) / 2);
    EXPECT_DOUBLE_EQ(s.VarG123sv[0][0], 0);  // one pair in the cell
    EXPECT_DOUBLE_EQ(s.MeanG123sv[0][0], dPheLeu);
    // Both classes: the plain mean and sample variance of all values.
    s = CodPairDiff1NS({"UUUCUU100", "AUAAUG001", "GAUGAA001"}, 3, 0);
    const double mean = (dPheLeu + dIleMet + dAspGlu) / 3;
    EXPECT_NEAR(s.MeanGAll, mean, 1e-12);
    const double ss = (dPheLeu - mean) * (dPheLeu - mean) + (dIleMet - mean) * (dIleMet - mean) +
                      (dAspGlu - mean) * (dAspGlu - mean);
    EXPECT_NEAR(s.VarGAll, ss / 2, 1e-9);
    EXPECT_EQ(s.N123[2], 2);
    EXPECT_EQ(s.CP123sv[2][1], std::vector<std::string>{"GAUGAA001"});
    // Only the count given is read.
    EXPECT_EQ(CodPairDiff1NS({"UUUCUU100", "AUAAUG001"}, 1, 0).NAll, 1);
    EXPECT_EQ(test::Raised([] { CheckOneStepIndex(4); }).number, errnum::InvalidCall);
}

TEST(CodDiffByCodon, PairBlocksAndSummary) {
    //                 codon 1  2    3    4    5    6
    const auto b = Buffer({"AUGUUUGAUUAAAGA---G", "AUGCUUGACUAGCGAAUGG", "AUGUUUGAUUAAAGA---G"});
    const CodDiffData data{b, "/tmp/x.fas"};
    const std::string text = CodDiffByCodonReport(data, {{0, 1}, {0, 2}});
    const auto lines = Lines(text);
    EXPECT_EQ(lines.at(0), "Output from pairwise comparisons for sequences in file: /tmp/x.fas");
    // Phe-Leu at codon 2, the two stops at codon 4; the synonymous codons 3
    // and 5 and the gap codon 6 make no line; site 19 is no whole codon.
    EXPECT_TRUE(Has(text, "      2     UUU     CUU    F    L       22     0.62    87.10")) << text;
    EXPECT_TRUE(Has(text, "      4     UAA     UAG    *    *" + kCrLf));
    EXPECT_FALSE(Has(text, kCrLf + "      6 "));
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
    EXPECT_TRUE(Has(text, std::string(78, '-') + kCrLf + "Num NS: 0" + kCrLf));
    EXPECT_TRUE(Has(text, "Weighted mean                 n/a      n/a      n/a"));
}

TEST(CodDiffPattern, TablesPerPairAndPooled) {
    const auto b = Buffer({"GAUUUUAAA---", "GACCUUAAAGAU"});
    const std::string text = CodDiffPatternReport({b, "x"}, {{0, 1}});
    EXPECT_TRUE(Has(text, "Identical                         1"));
    EXPECT_TRUE(Has(text, "Synonymous             100        0  0.000" + kCrLf));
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
    const auto row = [&](const std::string& heading) {
        const auto at = std::find(lines.begin(), lines.end(), heading);
        return *(at + 4);  // count line, first name, then the row of s2
    };
    EXPECT_TRUE(Has(row("Synonymous and differing at one codon position:"), "1"));
    EXPECT_TRUE(Has(row("Synonymous and differing at two codon position:"), "1"));
    EXPECT_TRUE(Has(row("Nonsynonymous and differing at one codon position:"), "1"));
    EXPECT_TRUE(Has(row("Nonsynonymous and differing at three codon position:"), "0"));
}

TEST(CodDiff1Step, ReportAndPartII) {
    const auto b = Buffer({"UUUGAUAUA", "CUUGAAAUG", "UUUGAUAUA"});
    const OneStepReport r = CodDiff1StepReport({b, "x"}, {{0, 1}, {0, 2}}, 0);
    const auto lines = Lines(r.text);
    EXPECT_EQ(lines.at(0), "Summary output from pairwise comparisons for sequences in file: ");
    EXPECT_EQ(lines.at(1), "x");
    EXPECT_TRUE(Has(r.text, " s                1         0         1         2     0.667" + kCrLf));
    // The identical pair: counts end after their fourth field, "Prop" alone.
    EXPECT_TRUE(Has(r.text, " s                0         0         0         0" + kCrLf));
    EXPECT_TRUE(Has(r.text, "Prop" + kCrLf));
    EXPECT_TRUE(Has(r.text, "Prop          0.333     0.000     0.667        1.0"));
    EXPECT_TRUE(Has(r.text, "Grantham   Frequency  Proportion"));
    EXPECT_DOUBLE_EQ(std::accumulate(r.proportion.begin(), r.proportion.end(), 0.0), 1.0);
    EXPECT_TRUE(std::is_sorted(r.possibleD.begin(), r.possibleD.end()));
    // No single-step difference at all: Part II with zero rows.
    const OneStepReport none = CodDiff1StepReport({b, "x"}, {{0, 2}}, 1);
    EXPECT_TRUE(Has(none.text, "  Miyata   Frequency  Proportion"));
    EXPECT_EQ(std::accumulate(none.proportion.begin(), none.proportion.end(), 0.0), 0.0);
    EXPECT_TRUE(Has(CodDiff1StepReport({b, "x"}, {{0, 1}}, 3).text, "  Struct   Frequency"));
}

TEST(AADiff, CountsExpectedAndPropensity) {
    const auto b = Buffer({"LIAAGG-X", "ILAAGGAA", "LIAAGGAA"}, "AA");
    const AADiffResult r = AADiffReport(b, {{0, 1}, {0, 2}}, false, true);
    // Leu/Ile twice in one direction and the other.
    EXPECT_EQ(r.PooledCount[10][9], 2);
    EXPECT_TRUE(Has(r.text, "Leu - Ile         2         5     0.139      81.8" + kCrLf)) << r.text;
    // Sites with "-" or "X" count neither way.
    EXPECT_EQ(r.PooledCount[0][0], 4);
    const double expected = std::accumulate(r.ExpSub.begin(), r.ExpSub.end(), 0.0);
    EXPECT_NEAR(expected, 2.0, 1e-12);
    for (int m = 0; m < 190; ++m) {
        if (r.ExpSub[m] > 0 && r.ObsSub[m] < r.ExpSub[m]) { EXPECT_LT(r.ISP[m], 0); }
        if (r.SumFreq[m] == 0) { EXPECT_EQ(r.ISP[m], 0); }
    }
    EXPECT_TRUE(Has(r.text, "Detailed output for each sequence pair" + kCrLf + kCrLf + "s1..s2"));
    EXPECT_TRUE(Has(r.text, "Matrix output"));
    const AADiffResult pooled = AADiffReport(b, {{0, 2}}, true, false);
    EXPECT_FALSE(Has(pooled.text, "Detailed output"));
    EXPECT_FALSE(Has(pooled.text, "Matrix output"));
    EXPECT_TRUE(Has(pooled.text, "Arg - Ala         0      0.00     2.915   0.00000"));
    // Nothing conserved in pairs of two amino acids: nothing to expect.
    EXPECT_EQ(test::Raised([] { AADiffReport(Buffer({"AL", "LA"}, "AA"), {{0, 1}}, true, false); }).number,
              errnum::DivisionByZero);
}

TEST(ExpSub, StandardCodeEqualWeights) {
    const auto b = Buffer({"AUG"});
    const ExpSubResult r = GetExpSubPatter(b, {0, false, true, 1});
    EXPECT_EQ(r.n, 196);
    EXPECT_EQ(r.F[0][0], 27);
    EXPECT_EQ(r.F[1][0], 30);
    EXPECT_EQ(r.F[2][0], 1);
    EXPECT_EQ(r.F[0][1], 56);
    EXPECT_EQ(r.F[1][1], 58);
    EXPECT_EQ(r.F[2][1], 24);
    EXPECT_TRUE(Has(r.text, " s                27        30         1        58     0.2959" + kCrLf));
    EXPECT_TRUE(Has(r.text, " v                56        58        24       138     0.7041" + kCrLf));
    EXPECT_TRUE(Has(r.text, "Sum               83        88        25       196" + kCrLf));
    // The single third-position transition, Ile-Met: its own D, no spread.
    analysis::substpattern::CAADis g;
    g.Initialize(true, 0, 0);
    const auto lines = Lines(r.text);
    const auto s = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind(" s", 0) == 0; });
    ASSERT_NE(s, lines.end());
    EXPECT_EQ((s + 1)->substr(30, 10), FormatNumFixed(g.GetDist('I', 'M'), 10, 2));
    EXPECT_EQ((s + 2)->substr(30, 10), "      0.00");
    EXPECT_TRUE(Has(r.text, "Fig 1."));
    EXPECT_TRUE(Has(r.text, "genetic code."));
    double total = std::accumulate(r.proportion.begin(), r.proportion.end(), 0.0);
    EXPECT_NEAR(total, 1.0, 1e-12);
}

// An s/v bias of 2 counts every transition pair twice: 58 transition pairs
// weigh 116 against 138 transversions, and the caption says so.
TEST(ExpSub, SvBiasWeighsTransitions) {
    const ExpSubResult r = GetExpSubPatter(Buffer({"AUG"}), {0, false, false, 2});
    EXPECT_EQ(r.F[0][0], 54);
    EXPECT_EQ(r.F[2][0], 2);
    EXPECT_EQ(r.F[0][1], 56);
    EXPECT_TRUE(Has(r.text, " s                54        60         2       116     0.4567" + kCrLf)) << r.text;
    EXPECT_TRUE(Has(r.text, " v                56        58        24       138     0.5433" + kCrLf));
    EXPECT_TRUE(Has(r.text, "Sum              110       118        26       254" + kCrLf));
    std::string joined = r.text;
    for (std::size_t at; (at = joined.find(kCrLf)) != std::string::npos;) joined.replace(at, 2, " ");
    // Both tables say so.
    const std::string said = "with transitions weighted 2 times as much as transversions (s/v bias)";
    EXPECT_NE(joined.find(said), joined.rfind(said)) << r.text;
    EXPECT_NEAR(std::accumulate(r.proportion.begin(), r.proportion.end(), 0.0), 1.0, 1e-12);
    const ExpSubResult even = GetExpSubPatter(Buffer({"AUG"}), {0, false, false, 1});
    EXPECT_NE(r.proportion, even.proportion);
    EXPECT_EQ(test::Raised([] { GetExpSubPatter(Buffer({"AUG"}), {0, false, false, 0}); }).number, errnum::InvalidCall);
}

TEST(ExpSub, AdjustedWeightsLeaveTheBufferAlone) {
    const auto b = Buffer({"AUGUUUNNN", "AUGCUUAAA"});
    const sequence::SeqBuffer before = b;
    const ExpSubResult r = GetExpSubPatter(b, {1, true, false, 1});
    EXPECT_EQ(b, before);
    EXPECT_FALSE(Has(r.text, "Fig 1."));
    EXPECT_TRUE(Has(r.text, "adjusted by observed frequencies of 2 sequences."));
    // Codons AUG x2, UUU, CUU: UUU-CUU and every pair with AUG carry weight.
    double weight = 0;
    for (const auto& p : r.F) weight += p[0] + p[1];
    EXPECT_GT(weight, 0);
    EXPECT_EQ(test::Raised([&] { GetExpSubPatter(b, {5, false, false, 1}); }).number, errnum::InvalidCall);
}

}  // namespace
}  // namespace korvi::analysis::substpattern

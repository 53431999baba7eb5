// The amino-acid frequency report.

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "sequence/GenCode.h"
#include "sequence/SequenceTestSupport.h"
#include "sequence/composition/AAFreqReport.h"
#include "support/ScriptedHost.h"

namespace korvi::sequence {
namespace {

using test::ScriptedHost;
using test::UseHost;
using testing::Has;

using testing::UniformProtein;

// Names are made for all sequences, chosen or not, and the chosen ones are given by 0-based index.
// The codon numbers come from the genetic code in force at the time of the call.
AAFreqInput Input(std::vector<std::string> seqs, std::vector<std::int32_t> chosen) {
    AAFreqInput in;
    // The names must be made before the next statement moves the sequences out and leaves nothing
    // to count.
    for (std::size_t i = 0; i < seqs.size(); ++i) in.names.push_back("p" + std::to_string(i + 1));
    in.seqs = std::move(seqs);
    in.chosen = std::move(chosen);
    std::copy(tGenCode().NumCodonPerAA.begin(), tGenCode().NumCodonPerAA.begin() + 20, in.codonsPerAA.begin());
    in.sSeqFile = "/d/p.fas";
    in.date = "today";
    return in;
}

std::string Report(const AAFreqInput& in, ScriptedHost& ui, MsgResult plot = MsgResult::No) {
    // The report asks whether to plot while it runs, so the answer is queued first.
    ui.answerMessage(plot);
    testing::RecordingProgress progress;
    return AAFreqReport(in, progress);
}

TEST(AAFreqReport, OneSequenceEndsWithTheSummaryTable) {
    ScriptedHost ui;
    UseHost use(ui);
    // The second sequence is not chosen and must not add to the counts: the sum below is the 9
    // letters of the first.
    const std::string report = Report(Input({"MKV-?XBZ*", "AAAA"}, {0}), ui);
    EXPECT_EQ(report.rfind("Output from sequences in file /d/p.fas on today\r\n\r\n\r\n\r\nPooled output", 0), 0u);
    const std::string rule(182, '=');
    // The tail is 186 characters: the rule of 182 and two line ends of two each.
    EXPECT_EQ(report.substr(report.size() - 186), rule + "\r\n\r\n");
    // Gaps and unknowns in their own columns; "Other" gathers them; the sum counts all.
    EXPECT_TRUE(Has(report, "\r\np1             0     0     0     0     0     0     0     0     0     0     0     1"
                            "     1     0     0     0     0     0     0     1     1     1     1     1     1     1\r\n"));
    // 5 of 9 letters are 55.56%.
    EXPECT_TRUE(Has(report, "\r\nOther      5    55.56\r\n"));
    EXPECT_TRUE(Has(report, "\r\nSum        9\r\n"));
    // The regression has one point for each of the 20 amino acids and fits two parameters, which
    // leaves 18.
    EXPECT_TRUE(Has(report, "DF:           18\r\n"));
    // One row of counts has nothing to be compared with.
    EXPECT_FALSE(Has(report, "Heterogeneity"));
    EXPECT_TRUE(ui.charts.empty());
}

TEST(AAFreqReport, DetailedBlocksHeterogeneityAndPlot) {
    ScriptedHost ui;
    UseHost use(ui);
    std::mt19937 rng(7);
    AAFreqInput in = Input({UniformProtein(rng, 300), UniformProtein(rng, 200), UniformProtein(rng, 250)}, {0, 2});
    // The longest name goes to the sequence that is not chosen, to show that it still sets the
    // column width. Its 16 letters make a column of 17, so SeqName is followed by 10 spaces and
    // then by the 3 that right-align Ala in 6.
    in.names[1] = "a_very_long_name";
    in.bDetail = true;
    const std::string report = Report(in, ui, MsgResult::Yes);
    EXPECT_LT(report.find("Sequence 3: p3\r\nAA    Number"), report.find("Pooled output for all sequences."));
    EXPECT_TRUE(Has(report, "\r\nSeqName" + std::string(13, ' ') + "Ala   Arg"));  // as wide as the longest buffer name + 1
    EXPECT_TRUE(Has(report, "Chi-square"));
    // Two chosen sequences and 20 amino acids give (2 - 1) * (20 - 1) = 19 degrees of freedom.
    EXPECT_TRUE(Has(report, "     19  "));
    EXPECT_TRUE(Has(report, "Cramer's V"));
    ASSERT_EQ(ui.charts.size(), 1u);
    EXPECT_EQ(ui.charts[0].xName, "NumCod/AA");
    EXPECT_EQ(ui.charts[0].x[10], 6);  // Leu: six codons in the standard code
}

TEST(AAFreqReport, TwentySequencesGiveTheContingencyCoefficient) {
    ScriptedHost ui;
    UseHost use(ui);
    std::mt19937 rng(3);
    std::vector<std::string> seqs;
    std::vector<std::int32_t> chosen;
    for (int i = 0; i < 20; ++i) {
        seqs.push_back(UniformProtein(rng, 120));
        chosen.push_back(i);
    }
    const std::string report = Report(Input(seqs, chosen), ui);
    EXPECT_TRUE(Has(report, "Conting. coef. C"));
    // With 20 sequences the table is square and has 19 * 19 = 361 degrees of freedom.
    EXPECT_TRUE(Has(report, "    361  "));
}

TEST(AAFreqReport, EqualCountsLeaveTheRegressionUndefinedNotBroken) {
    ScriptedHost ui;
    UseHost use(ui);
    // Gaps and X add nothing to the 20 amino acids, so each count is 0. The points then have no
    // spread to fit, and a plain division would print nan.
    AAFreqInput in = Input({"----", "XXXX"}, {0, 1});
    in.bDetail = true;
    const std::string report = Report(in, ui);
    EXPECT_TRUE(Has(report, "The regression is undefined for these counts."));
    EXPECT_TRUE(Has(report, "None of the 20 amino acids occurs"));
    EXPECT_FALSE(Has(report, "nan"));
}

}  // namespace
}  // namespace korvi::sequence

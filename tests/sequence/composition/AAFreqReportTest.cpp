// The amino-acid frequency report and the neighbour dependence of amino acids.

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "sequence/GenCode.h"
#include "sequence/SequenceTestSupport.h"
#include "sequence/composition/AAFreqReport.h"
#include "sequence/composition/reports/NeighbourDependence.h"
#include "stats/StatDescriptive.h"
#include "support/ScriptedHost.h"

namespace korvi::sequence {
namespace {

using test::ScriptedHost;
using test::UseHost;
using testing::Has;

std::string UniformProtein(std::mt19937& rng, int length) {
    std::uniform_int_distribution<int> pick(0, 19);
    std::string s;
    for (int k = 0; k < length; ++k) s += "ARNDCQEGHILKMFPSTWYV"[pick(rng)];
    return s;
}

AAFreqInput Input(std::vector<std::string> seqs, std::vector<std::int32_t> chosen) {
    AAFreqInput in;
    for (std::size_t i = 0; i < seqs.size(); ++i) in.names.push_back("p" + std::to_string(i + 1));
    in.seqs = std::move(seqs);
    in.chosen = std::move(chosen);
    std::copy(tGenCode().NumCodonPerAA.begin(), tGenCode().NumCodonPerAA.begin() + 20, in.codonsPerAA.begin());
    in.sSeqFile = "/d/p.fas";
    in.date = "today";
    return in;
}

std::string Report(const AAFreqInput& in, ScriptedHost& ui, MsgResult plot = MsgResult::No) {
    ui.answerMessage(plot);
    testing::RecordingProgress progress;
    return AAFreqReport(in, progress);
}

TEST(AAFreqReport, OneSequenceEndsWithTheSummaryTable) {
    ScriptedHost ui;
    UseHost use(ui);
    const std::string report = Report(Input({"MKV-?XBZ*", "AAAA"}, {0}), ui);
    EXPECT_EQ(report.rfind("Output from sequences in file /d/p.fas on today\r\n\r\n\r\n\r\nPooled output", 0), 0u);
    const std::string rule(182, '=');
    EXPECT_EQ(report.substr(report.size() - 186), rule + "\r\n\r\n");
    // Gaps and unknowns in their own columns; "Other" gathers them; the sum counts all.
    EXPECT_TRUE(Has(report, "\r\np1             0     0     0     0     0     0     0     0     0     0     0     1"
                            "     1     0     0     0     0     0     0     1     1     1     1     1     1     1\r\n"));
    EXPECT_TRUE(Has(report, "\r\nOther      5    55.56\r\n"));
    EXPECT_TRUE(Has(report, "\r\nSum        9\r\n"));
    EXPECT_TRUE(Has(report, "DF:           18\r\n"));
    EXPECT_FALSE(Has(report, "Heterogeneity"));
    EXPECT_TRUE(ui.charts.empty());
}

TEST(AAFreqReport, DetailedBlocksHeterogeneityAndPlot) {
    ScriptedHost ui;
    UseHost use(ui);
    std::mt19937 rng(7);
    AAFreqInput in = Input({UniformProtein(rng, 300), UniformProtein(rng, 200), UniformProtein(rng, 250)}, {0, 2});
    in.names[1] = "a_very_long_name";
    in.bDetail = true;
    const std::string report = Report(in, ui, MsgResult::Yes);
    EXPECT_LT(report.find("Sequence 3: p3\r\nAA    Number"), report.find("Pooled output for all sequences."));
    EXPECT_TRUE(Has(report, "\r\nSeqName" + std::string(13, ' ') + "Ala   Arg"));  // as wide as the longest buffer name + 1
    EXPECT_TRUE(Has(report, "Chi-square"));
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
    EXPECT_TRUE(Has(report, "    361  "));
}

TEST(AAFreqReport, EqualCountsLeaveTheRegressionUndefinedNotBroken) {
    ScriptedHost ui;
    UseHost use(ui);
    AAFreqInput in = Input({"----", "XXXX"}, {0, 1});
    in.bDetail = true;
    const std::string report = Report(in, ui);
    EXPECT_TRUE(Has(report, "The regression is undefined for these counts."));
    EXPECT_TRUE(Has(report, "None of the 20 amino acids occurs"));
    EXPECT_FALSE(Has(report, "nan"));
}

TEST(NeighbourDependence, ReferenceTableHasItsPublishedMeanAndSD) {
    const std::vector<double> ref(kNeighbourRefDistance.begin(), kNeighbourRefDistance.end());
    double mean = 0, sd = 0;
    stats::MeanStdDev(ref, 190, mean, sd);
    EXPECT_NEAR(mean, 99.8947, 5e-5);
    EXPECT_NEAR(sd, 47.3026, 5e-5);
}

TEST(NeighbourDependence, StopsInsideExcludeASequence) {
    testing::RecordingProgress progress;
    const std::string report = RunNeighbourCount({"ACDE*", "AC*DE", "ACDE", "AC*--", "ACDE"}, progress);
    EXPECT_EQ(report.rfind("Total number of sequences: 5\r\nNumber of sequences included in analysis: 3\r\n"
                           "Number of sequences embedding '*' and excluded: 2\r\n\r\n",
                           0),
              0u);
    // Most amino acids are absent: their cells are left out, nothing is divided by zero.
    EXPECT_FALSE(Has(report, "nan"));
    EXPECT_TRUE(Has(report, "Not derived:"));
}

TEST(NeighbourDependence, FullReportOnRandomProteins) {
    std::mt19937 rng(11);
    std::vector<std::string> seqs;
    for (int i = 0; i < 6; ++i) seqs.push_back(UniformProtein(rng, 800));
    testing::RecordingProgress progress;
    const std::string report = RunNeighbourCount(seqs, progress);
    std::size_t blocks = 0;
    for (std::size_t at = report.find("Prev AA     AA"); at != std::string::npos; at = report.find("Prev AA     AA", at + 1))
        ++blocks;
    EXPECT_EQ(blocks, 20u);
    EXPECT_TRUE(Has(report, "    Ala    Ala"));
    EXPECT_TRUE(Has(report, "Degree of freedom                       19\r\n"));
    EXPECT_TRUE(Has(report, "    361"));
    EXPECT_TRUE(Has(report, "Conting. coef. C"));
    // Part IV: 190 values rescaled to the reference mean and SD.
    std::istringstream matrix(report.substr(report.find("Part IV")));
    std::string line;
    std::vector<double> values;
    while (std::getline(matrix, line)) {
        std::istringstream fields(line);
        std::string name;
        fields >> name;
        if (name.size() != 3 || name == "Par") continue;
        for (double v; fields >> v;) values.push_back(v);
    }
    ASSERT_EQ(values.size(), 190u);
    double mean = 0, sd = 0;
    stats::MeanStdDev(values, 190, mean, sd);
    EXPECT_NEAR(mean, 99.8947, 0.005);
    EXPECT_NEAR(sd, 47.3026, 0.005);
}

}  // namespace
}  // namespace korvi::sequence

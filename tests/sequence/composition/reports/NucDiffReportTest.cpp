// The pairwise nucleotide-difference reports.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>

#include "seqio/formats/ReadSeqFasta.h"
#include "sequence/SequenceTestSupport.h"
#include "sequence/composition/reports/NucDiffReport.h"
#include "sequence/composition/reports/NucDiffTestSupport.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::sequence {
namespace {

using test::ScriptedHost;
using test::UseHost;
using testing::Has;
using testing::Input;

TEST(NucDiffReport, PairLabelsGiveIndices) {
    std::vector<std::int32_t> first, second, distinct;
    ParsePairLabels({"03..11", "01..03"}, first, second, distinct);
    EXPECT_EQ(first, (std::vector<std::int32_t>{2, 0}));
    EXPECT_EQ(second, (std::vector<std::int32_t>{10, 2}));
    EXPECT_EQ(distinct, (std::vector<std::int32_t>{0, 2, 10}));
}

TEST(NucDiffReport, IdenticalPairHasNoDifferencesAndNoDistanceName) {
    ScriptedHost ui;
    UseHost use(ui);
    ui.answerMessage(MsgResult::No);
    NucDiffInput in = Input({"ACGUACGUAC", "ACGUACGUAC"}, NucDiffDist::K80);
    in.bOutMat = true;
    testing::RecordingProgress progress;
    const std::string report = CompareChosenPairs(in, {"1..2"}, progress);
    EXPECT_EQ(report.rfind("Output from pairwise comparisons for sequences in file:/d/a.fas\r\n\r\n", 0), 0u);
    EXPECT_TRUE(Has(report, "s1 vs. s2\r\n\r\n" + std::string(79, '=')));
    EXPECT_TRUE(Has(report, "Exp       3      3      2      2      0      0      0      0      0      0\r\n"));
    EXPECT_TRUE(Has(report, "Genetic distances: \r\n\r\n\r\n"));  // the name line stays empty
    EXPECT_TRUE(Has(report, "Kappa matrix:\r\n"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Request plot");
    EXPECT_TRUE(Has(ui.messages[0].text, "versus the K80 distance"));
}

TEST(NucDiffReport, TooFewSharedSitesAreReportedAndLeftOutOfThePool) {
    ScriptedHost ui;
    UseHost use(ui);
    ui.answerMessage(MsgResult::Yes);
    NucDiffInput in = Input({"ACG-------", "ACGUUUUAAA", "----------", "ACAUUUUAAC"}, NucDiffDist::JC69);
    in.bIsDNA = false;
    testing::RecordingProgress progress;
    const std::string report = CompareChosenPairs(in, {"1..2", "1..3", "2..4"}, progress);
    EXPECT_TRUE(Has(report, "(The two sequences have only 3 shared sites)\r\n"));
    EXPECT_TRUE(Has(report, "(No shared sites between these two sequences)\r\n"));
    EXPECT_TRUE(Has(report, "         AA     CC     GG     UU     AG     CU     AC     AU     CG     GU\r\n"));
    // Only pair 2..4 (two differences in 10 sites) enters the pool.
    const std::size_t pooled = report.find("Pooled over all comparisons:");
    ASSERT_NE(pooled, std::string::npos);
    EXPECT_TRUE(Has(report.substr(pooled), "Obs       3      1      0      4      1      0      1      0      0      0"));
    ASSERT_EQ(ui.charts.size(), 1u);
    EXPECT_EQ(ui.charts[0].series.size(), 2u);
    EXPECT_EQ(ui.charts[0].x.size(), 6u);
    EXPECT_EQ(ui.charts[0].xName, "JC69 distance");
    EXPECT_NEAR(ui.charts[0].series[0][4], 0.1, 1e-12);  // pair (4, 2): one transition per 10 sites
}

TEST(NucDiffReport, SiteWiseDeletionLooksAtChosenSequencesOnly) {
    ScriptedHost ui;
    UseHost use(ui);
    ui.answerMessage(MsgResult::No);
    NucDiffInput in = Input({"ACGUAC", "ACGUAA", "------"}, NucDiffDist::P);
    in.bSiteWise = true;
    in.bPooledOnly = true;
    testing::RecordingProgress progress;
    const std::string report = CompareChosenPairs(in, {"1..2"}, progress);
    EXPECT_FALSE(Has(report, "s1 vs. s2"));
    EXPECT_TRUE(Has(report, "Obs       2      1      1      1      0      0      1      0      0      0"));
}

TEST(NucDiffReport, AncestralInputGivesNoMatricesAndNoPlot) {
    ScriptedHost ui;
    UseHost use(ui);
    NucDiffInput in = Input({"ACGUACGUAC", "ACGAACGUAC"}, NucDiffDist::F84);
    in.sSeqFile = "/d/rec.rst";
    in.bOutMat = true;
    testing::RecordingProgress progress;
    const std::string report = CompareChosenPairs(in, {"1..2"}, progress);
    EXPECT_TRUE(Has(report, "Pooled over all comparisons:"));
    EXPECT_FALSE(Has(report, "Genetic distances"));
    EXPECT_TRUE(ui.messages.empty());
}

TEST(NucDiffReport, AllPairsCountOnlyPairsOfMoreThanTenSites) {
    ScriptedHost ui;
    UseHost use(ui);
    ui.answerMessage(MsgResult::No);
    // s3 shares 10 sites with the others, s1 and s2 share 11.
    NucDiffInput in = Input({"ACGUACGUACG", "ACGUACGUACA", "ACGUACGUAC-"}, NucDiffDist::TN93);
    in.bPooledOnly = true;
    in.bOutMat = true;
    testing::RecordingProgress progress;
    const std::string report = CompareAllPairs(in, progress);
    EXPECT_TRUE(Has(report, "           AA       CC       GG       TT       AG"));
    EXPECT_TRUE(Has(report, "Obs         3        3        2        2        1"));
    EXPECT_TRUE(Has(report, "TN93 distance\r\n"));
    EXPECT_TRUE(Has(ui.messages[0].text, "versus the TN93 distance"));
}

}  // namespace
}  // namespace korvi::sequence

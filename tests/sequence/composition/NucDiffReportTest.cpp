// The pairwise nucleotide-difference reports, their observed and expected
// tables, and the comparison of two sets of sequences.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>

#include "seqio/formats/ReadSeqFasta.h"
#include "sequence/SequenceTestSupport.h"
#include "sequence/composition/PairTables.h"
#include "sequence/composition/reports/NucDiffReport.h"
#include "sequence/composition/reports/TwoSetComparison.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::sequence {
namespace {

using test::ScriptedHost;
using test::UseHost;
using testing::Has;

// Counts both sequences with equal base frequencies for sharing out ambiguity codes. The returned
// table holds the counts over all compared sites, and S, cleared first, receives the substitution
// counts, so one S can serve several calls as long as anything formatted from the earlier counts
// is built before the next call.
PairCounts Counts(const std::string& a, const std::string& b, PairCounts& S) {
    PairCounts M{};
    S = {};
    std::int32_t L = static_cast<std::int32_t>(a.size());
    GetPairFreq(a, b, S, M, L, GetAmbigBaseProb({0.25, 0.25, 0.25, 0.25}));
    return M;
}

// The two strings line up as 3 A/A, 3 A/G, 2 G/G and 2 G/A sites. The A/G and G/A sites fall into
// the single AG column, which gives its 5.
TEST(PairTables, ExpectedCountsSpreadIdenticalAndDifferingSites) {
    PairCounts S{};
    const PairCounts M = Counts("AAAAAAGGGG", "AAAGGGGGAA", S);
    // 3 AA, 2 GG identical; 5 A-G differences. A: 6 + 5 = 11 of 20, G 9.
    const std::string lines = FormatObsExpLines(M, S);
    // Cutting at the first line break pins Obs as the opening line, with the columns in the order
    // AA, CC, GG, UU, then the six unlike pairs.
    EXPECT_EQ(lines.substr(0, lines.find("\r\n")),
              "Obs       3      0      2      0      5      0      0      0      0      0");
    // Exp: 5 identical split 0.55^2 : 0.45^2 (2.995, 2.005), all 5 differences under AG.
    EXPECT_TRUE(Has(lines, "\r\nExp       3      0      2      0      5      0      0      0      0      0\r\n" +
                               std::string(79, '=') + "\r\n\r\n"));
    // The full table adds the pair sums (1 decimal) and the count table.
    const std::string table = FormatPairTable(M, S, true);
    EXPECT_TRUE(Has(table, "Obs         3        0        2"));
    EXPECT_TRUE(Has(table, "G          5.0\r\n"));
    EXPECT_TRUE(Has(table, "SubTotal"));
    // One base in both: no Exp line and no rule.
    const PairCounts single = Counts("AAAA", "AAAA", S);
    EXPECT_EQ(FormatObsExpLines(single, S),
              "Obs       4      0      0      0      0      0      0      0      0      0\r\n\r\n");
    const PairCounts none{};
    // With no counts at all there are no base frequencies to compute expectations from, so the Exp
    // line has to be dropped here as well.
    EXPECT_EQ(FormatObsExpLines(none, none).find("Exp"), std::string::npos);
}

// Builds the input shared by the report tests: names s1, s2 and so on, and gaps deleted pair by
// pair unless a test sets bSiteWise. The length and the names are taken from seqs before it is
// moved into the input, and seqs must hold at least one sequence because its first one gives the
// length.
NucDiffInput Input(std::vector<std::string> seqs, NucDiffDist dist) {
    NucDiffInput in;
    in.lSeqLen = static_cast<std::int32_t>(seqs[0].size());
    for (std::size_t i = 0; i < seqs.size(); ++i) in.names.push_back("s" + std::to_string(i + 1));
    in.seqs = std::move(seqs);
    in.dist = dist;
    in.bSiteWise = false;
    in.sSeqFile = "/d/a.fas";
    return in;
}

// Labels count sequences from 1 and may carry leading zeros, while the results count from 0:
// "03..11" becomes 2 and 10. The first two lists keep the order of the labels; the third is sorted
// and holds sequence 3, which occurs in both labels, once.
TEST(NucDiffReport, PairLabelsGiveIndices) {
    std::vector<std::int32_t> first, second, distinct;
    ParsePairLabels({"03..11", "01..03"}, first, second, distinct);
    EXPECT_EQ(first, (std::vector<std::int32_t>{2, 0}));
    EXPECT_EQ(second, (std::vector<std::int32_t>{10, 2}));
    EXPECT_EQ(distinct, (std::vector<std::int32_t>{0, 2, 10}));
}

// The bases are 3 A, 3 C, 2 G and 2 U, so the 10 identical sites are expected in the ratio 0.09 :
// 0.09 : 0.04 : 0.04. That is 3.46, 3.46, 1.54 and 1.54, printed as 3, 3, 2 and 2. The plot
// question still names K80 although the distance heading stays empty.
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

// Three kinds of pair run in one report: 1..2 shares only the sites ACG, 1..3 shares none, and
// 2..4 is complete. Answering Yes to the plot question makes the chart available for checking.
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
    // Sequences 2 and 4 match at 3 A, 1 C and 4 U sites and differ at G/A and A/C. Any site
    // leaking in from pair 1..2 would raise the AA, CC or GG count.
    EXPECT_TRUE(Has(report.substr(pooled), "Obs       3      1      0      4      1      0      1      0      0      0"));
    ASSERT_EQ(ui.charts.size(), 1u);
    EXPECT_EQ(ui.charts[0].series.size(), 2u);
    // The chart covers all 4 * 3 / 2 = 6 pairs of the four sequences, not just the three chosen
    // ones. They run as (2,1), (3,1), (3,2), (4,1), (4,2), (4,3), which puts pair (4,2) at index
    // 4.
    EXPECT_EQ(ui.charts[0].x.size(), 6u);
    EXPECT_EQ(ui.charts[0].xName, "JC69 distance");
    EXPECT_NEAR(ui.charts[0].series[0][4], 0.1, 1e-12);  // pair (4, 2): one transition per 10 sites
}

// The third sequence is all gaps, so deleting every site with a gap in any sequence would leave
// nothing to compare. Since only 1..2 is chosen, all six sites survive: five identical and one
// A/C. With bPooledOnly the counts appear without the pair's own section.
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

// The file name ends in .rst here, and the distance section stays out even though bOutMat asks for
// it. No answer is queued for the host because no question is expected.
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

// Only s1 against s2 passes the limit, with ten identical sites and one G/A. If the two pairs with
// s3 were pooled too, the AA count would be 9 instead of 3. The headings show T although the
// sequences are written with U, since bIsDNA is left at its default.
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

// Each sequence of the first set is compared with each of the second, and its mean distance
// becomes its entry in the ComboSp row. For s2 the distances are 2/20 and 3/20, mean 0.125; for s3
// they are 1/20 and 2/20, mean 0.075.
TEST(TwoSets, MeansFeedTheComboSpRowOfTheTree) {
    ScriptedHost ui;
    UseHost use(ui);
    TwoSetInput in;
    in.data = Input({"ACGUACGUACGUACGUACGU", "ACGUACGUACGUACGUACGA", "ACGUACGUACGUACGUAGGA",
                     "ACGAACGUACGUACGUAGGA", "UCGAACGUACGUACGUAGGA"},
                    NucDiffDist::P);
    in.set1 = {0, 1, 2};
    in.set2 = {3, 4};
    in.outgroup = 0;
    testing::RecordingProgress progress;
    const std::string report = CompareTwoSets(in, progress);
    EXPECT_TRUE(Has(report, "Genetic Distance: Proportion of different sites.\r\npair-wise deletion of gaps.\r\n"));
    EXPECT_TRUE(Has(report, "First set:\r\ns1\r\ns2\r\ns3\r\n\r\nSecond set:\r\ns4\r\ns5\r\n"));
    // s1 against s4 (3 of 20) and s5 (4 of 20): mean 0.175.
    EXPECT_TRUE(Has(report, "s1 vs. s4                                              20 0.15000 0.07984\r\n"));
    // The second figure is the mean of the two standard errors: sqrt(0.15 * 0.85 / 20) = 0.07984
    // and sqrt(0.2 * 0.8 / 20) = 0.08944 average to 0.08464.
    EXPECT_TRUE(Has(report, std::string(73, '-') + "\r\nMean" + std::string(54, ' ') + "0.17500 0.08464\r\n\r\n"));
    EXPECT_TRUE(Has(report, "The OTU 'ComboSp' represents all OTUs in Set 2."));
    EXPECT_TRUE(Has(report, "ComboSp     0.1750  0.1250  0.0750\r\n"));
    ASSERT_EQ(ui.trees.size(), 1u);
    EXPECT_NE(ui.trees[0].newick.find("ComboSp"), std::string::npos);
    EXPECT_TRUE(Has(report, "Reconstructed tree:\r\n\r\n" + ui.trees[0].newick));
}

// One sequence plus ComboSp makes two OTUs, too few for a tree, so that whole section is left out.
// The all-gap s3 must give a note in its row and must not carry an undefined value into the mean.
TEST(TwoSets, SmallFirstSetLake94AndPairsWithoutSites) {
    ScriptedHost ui;
    UseHost use(ui);
    TwoSetInput in;
    in.data = Input({"ACGUACGUACGU", "ACGAACGUACGU", "------------"}, NucDiffDist::Lake94);
    in.set1 = {0};
    in.set2 = {1, 2};
    testing::RecordingProgress progress;
    const std::string report = CompareTwoSets(in, progress);
    EXPECT_TRUE(Has(report, "Sequence Pair                             Sequence Length       D  \r\n"));
    EXPECT_TRUE(Has(report, "s1 vs. s3                                               0  (no shared sites)\r\n"));
    EXPECT_FALSE(Has(report, "Phylogenetic reconstruction"));
    EXPECT_TRUE(ui.trees.empty());
    EXPECT_FALSE(Has(report, "nan"));
}

// ape's woodmouse sequences, whose pairs have transition/transversion ratios
// (Kappa) above 10: every field of a row and of a Mean line stands apart.
TEST(TwoSets, FieldsOfRowsStayApartWhenKappaReachesTen) {
    ScriptedHost ui;
    UseHost use(ui);
    const seqio::SeqRecords fasta =
        seqio::ParseFASTA(test::ReadWholeFile(std::string(KORVI_TEST_DATA) + "/menus/woodmouse.fas"));
    TwoSetInput in;
    in.data = Input(fasta.sSeq, NucDiffDist::F84);
    // The counters take upper-case letters with U, so the lower-case DNA of the file is converted
    // first; otherwise its bases would not be counted.
    for (std::string& seq : in.data.seqs)
        for (char& c : seq) c = c == 't' ? 'U' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    in.data.names = fasta.sSeqName;
    in.data.bSiteWise = true;
    in.set1 = {0, 1, 2};
    for (std::int32_t i = 3; i < static_cast<std::int32_t>(fasta.sSeq.size()); ++i) in.set2.push_back(i);
    testing::RecordingProgress progress;
    const std::string report = CompareTwoSets(in, progress);

    std::size_t rows = 0, means = 0;
    double largestKappa = 0;
    // The detailed part is cut off so that its lines cannot be mistaken for table rows and upset
    // the counts below.
    std::istringstream lines(report.substr(0, report.find("Detailed substitution data.")));
    for (std::string line; std::getline(lines, line);) {
        const bool pair = line.find(" vs. ") != std::string::npos, mean = line.rfind("Mean ", 0) == 0;
        if (!pair && !mean) continue;
        // For a pair row the numbers begin at the first blank after the second name, which relies
        // on names without blanks; for a Mean line they begin after the word itself.
        std::istringstream fields(line.substr(pair ? line.find(' ', line.find(" vs. ") + 5) : 4));
        std::vector<double> values;
        for (std::string token; fields >> token;) {
            std::size_t used = 0;
            values.push_back(std::stod(token, &used));
            // Two numbers run together, such as 0.0123410.12345, would stop stod at the second
            // decimal point, leaving used shorter than the token.
            ASSERT_EQ(used, token.size()) << line;
        }
        // A pair row has the site count before its two values; a Mean line has no site count.
        ASSERT_EQ(values.size(), pair ? 3u : 2u) << line;
        largestKappa = std::max(largestKappa, values.back());
        (pair ? rows : means) += 1;
    }
    EXPECT_EQ(rows, 3 * in.set2.size());
    EXPECT_EQ(means, 3u);
    // Makes sure the data really produce a value of ten or more, without which the test would not
    // exercise the wider field.
    EXPECT_GE(largestKappa, 10);
}

}  // namespace
}  // namespace korvi::sequence

// The comparison of two sets of sequences: the means that feed the tree's
// combined row, a small first set under Lake's distance, pairs without
// shared sites, and rows whose fields stay apart.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>

#include "seqio/formats/ReadSeqFasta.h"
#include "sequence/SequenceTestSupport.h"
#include "sequence/composition/reports/NucDiffTestSupport.h"
#include "sequence/composition/reports/TwoSetComparison.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::sequence {
namespace {

using test::ScriptedHost;
using test::UseHost;
using testing::Has;
using testing::Input;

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
    EXPECT_TRUE(Has(report, std::string(73, '-') + "\r\nMean" + std::string(54, ' ') + "0.17500 0.08464\r\n\r\n"));
    EXPECT_TRUE(Has(report, "The OTU 'ComboSp' represents all OTUs in Set 2."));
    EXPECT_TRUE(Has(report, "ComboSp     0.1750  0.1250  0.0750\r\n"));
    ASSERT_EQ(ui.trees.size(), 1u);
    EXPECT_NE(ui.trees[0].newick.find("ComboSp"), std::string::npos);
    EXPECT_TRUE(Has(report, "Reconstructed tree:\r\n\r\n" + ui.trees[0].newick));
}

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
    std::istringstream lines(report.substr(0, report.find("Detailed substitution data.")));
    for (std::string line; std::getline(lines, line);) {
        const bool pair = line.find(" vs. ") != std::string::npos, mean = line.rfind("Mean ", 0) == 0;
        if (!pair && !mean) continue;
        std::istringstream fields(line.substr(pair ? line.find(' ', line.find(" vs. ") + 5) : 4));
        std::vector<double> values;
        for (std::string token; fields >> token;) {
            std::size_t used = 0;
            values.push_back(std::stod(token, &used));
            ASSERT_EQ(used, token.size()) << line;
        }
        ASSERT_EQ(values.size(), pair ? 3u : 2u) << line;
        largestKappa = std::max(largestKappa, values.back());
        (pair ? rows : means) += 1;
    }
    EXPECT_EQ(rows, 3 * in.set2.size());
    EXPECT_EQ(means, 3u);
    EXPECT_GE(largestKappa, 10);
}

}  // namespace
}  // namespace korvi::sequence

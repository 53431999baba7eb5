// The neighbour dependence of amino acids: the reference table's published
// mean and deviation, stops inside a sequence, and the full report on random
// proteins.

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "sequence/GenCode.h"
#include "sequence/SequenceTestSupport.h"
#include "sequence/composition/reports/NeighbourDependence.h"
#include "stats/StatDescriptive.h"
#include "support/ScriptedHost.h"

namespace korvi::sequence {
namespace {

using test::ScriptedHost;
using test::UseHost;
using testing::Has;
using testing::UniformProtein;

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

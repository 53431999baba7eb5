// A protein's energetic cost, its volume statistics and its masses.

#include <gtest/gtest.h>

#include <cmath>

#include "sequence/ProteinCost.h"
#include "sequence/SequenceTestSupport.h"

namespace korvi::sequence {
namespace {

using testing::RecordingProgress;
using testing::RunErrorNumber;

// Checks per-protein statistics of residue cost and volume, then chain masses in daltons and
// kilodaltons. The statistics functions overwrite the three vectors they are given, so one set
// serves successive calls, while the mass functions return their results in input order.
TEST(ProteinCost, CostAndVolumeStatistics) {
    std::vector<std::int32_t> counts;
    std::vector<double> means, sds;
    ProteinEnergeticCost({"ACDE", "ACDE*-X", "W", ""}, 4, counts, means, sds);
    // The second protein counts 4 of its 7 characters: the stop sign, the gap and X enter neither
    // the count nor the mean.
    EXPECT_EQ(counts, (std::vector<std::int32_t>{4, 4, 1, 0}));
    EXPECT_NEAR(means[0], 16.1, 1e-12);
    EXPECT_NEAR(sds[0], 5.9307, 5e-5);
    EXPECT_EQ(means[1], means[0]);
    EXPECT_EQ(means[2], 74.3);
    EXPECT_TRUE(std::isnan(sds[2]));  // one residue: no spread to measure
    EXPECT_TRUE(std::isnan(means[3]));
    MeanAAVolume({"ACDE"}, 1, counts, means, sds);
    EXPECT_NEAR(means[0], 55.75, 1e-12);
    EXPECT_NEAR(sds[0], 21.2818, 5e-5);
    EXPECT_EQ(RunErrorNumber([&] { MeanAAVolume({"acde"}, 1, counts, means, sds); }), 9);
}

TEST(ProteinCost, Masses) {
    RecordingProgress progress;
    const auto daltons = ComputePeptideMasses({"GG", "PEPTIDE", "", "GG*", "G-G"}, 5, progress);
    // One water of 18.0 is added per chain: 18.0 + 2 * 57.052 = 132.104.
    EXPECT_NEAR(daltons[0], 132.104, 1e-9);
    EXPECT_NEAR(daltons[1], 799.82, 1e-9);
    EXPECT_EQ(daltons[2], 18.0);
    EXPECT_EQ(daltons[3], daltons[0]);  // a stop sign or a gap weighs nothing
    EXPECT_EQ(daltons[4], daltons[0]);
    const auto kilo = MolecularMassArray({"ACDE", ""}, 2, progress);
    EXPECT_NEAR(kilo[0], 0.436428, 1e-12);
    // An empty chain still has its water, 18.0 / 1000.
    EXPECT_NEAR(kilo[1], 0.018, 1e-15);
}

}  // namespace
}  // namespace korvi::sequence

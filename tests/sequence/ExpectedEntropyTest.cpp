// The entropy expected at saturation: worked values, and simulated
// amino-acid sites.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "foundation/Random.h"
#include "sequence/ExpectedEntropy.h"
#include "sequence/SequenceTestSupport.h"

namespace korvi::sequence {
namespace {

using testing::RecordingProgress;
using testing::RunErrorNumber;

// Two even draws agree with probability 1/4 (entropy 0) and differ with 3/4 (1 bit), which gives
// 0.75. One sequence, or one possible base, leaves no variation.
TEST(ExpectedEntropy, WorkedValues) {
    double h = -1;
    ExpectedSiteEntropy(1, {0.1, 0.2, 0.3, 0.4}, h);
    EXPECT_EQ(h, 0.0);
    ExpectedSiteEntropy(2, {0.25, 0.25, 0.25, 0.25}, h);
    EXPECT_NEAR(h, 0.75, 1e-14);
    ExpectedSiteEntropy(5, {1, 0, 0, 0}, h);
    EXPECT_EQ(h, 0.0);
    EXPECT_EQ(RunErrorNumber([&] { ExpectedSiteEntropy(-1, {1, 0, 0, 0}, h); }), 5);
}

TEST(ExpectedEntropy, SimulatedAminoAcidSites) {
    // The draws come from the global generator, so the seed makes the bounds below repeatable.
    Random::global().seed(7);
    RecordingProgress progress;
    double mean = -1, sd = -1;
    std::array<double, 20> onlyA{};
    onlyA[0] = 1;
    SimulateAAEntropy(onlyA, 10, 100, mean, sd, progress);
    EXPECT_EQ(mean, 0.0);
    EXPECT_EQ(sd, 0.0);

    std::array<double, 20> even;
    even.fill(0.05);
    SimulateAAEntropy(even, 1000, 1, mean, sd, progress);
    // A single site has no spread, and the result must be 0 rather than a division by zero.
    EXPECT_EQ(sd, 0.0);
    EXPECT_NEAR(mean, std::log2(20.0), 0.05);  // one site of 1000 even draws
    SimulateAAEntropy(even, 20, 2000, mean, sd, progress);
    // Twenty draws seldom show all 20 amino acids, so the mean stays well below log2(20), about
    // 4.32.
    EXPECT_GT(mean, 3.3);
    EXPECT_LT(mean, 3.8);
    EXPECT_EQ(RunErrorNumber([&] { SimulateAAEntropy(even, 20, 0, mean, sd, progress); }), 5);
}

}  // namespace
}  // namespace korvi::sequence

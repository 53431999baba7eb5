// The resampling test of a weight matrix: the spread of two resamples, equal
// resamples that leave it undefined, and the mean information against its
// exact expectation.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/motifs/pwm/PWMSignificance.h"
#include "foundation/Random.h"
#include "numeric/StatDistr.h"
#include "support/QuietProgress.h"

namespace korvi::motifs {
namespace {

using test::QuietProgress;

TEST(PWMSignificanceTest, TwoResamplesGiveTheSpreadOfTheirPair) {
    // Four states, two letters per site: the first two draws are known.
    Random draws(11), copy(11);
    QuietProgress progress;
    const std::vector<double> q{0.25, 0.25, 0.25, 0.25};
    const auto sig = TestPWMSignificance(4, 2, 3, 3, 1.0, q, 2, false, 0, progress, draws);
    std::vector<double> F;
    const std::vector<double> E{1.5, 1.5, 1.5, 1.5};
    for (int r = 0; r < 2; ++r) {
        std::vector<double> b(4, 0.0);
        for (int d = 0; d < 2; ++d) b[static_cast<std::size_t>(std::min(3, static_cast<int>(static_cast<float>(copy.uniform()) / 0.25f)))] += 1;
        F.push_back(PWMSiteInformation(b, q, 1, E, 3, 2));
    }
    EXPECT_NEAR(sig.dblMeanF, (F[0] + F[1]) / 2, 1e-12);
    EXPECT_NEAR(sig.dblStdF, std::fabs(F[0] - F[1]) / std::sqrt(2.0), 1e-12);
}

TEST(PWMSignificanceTest, EqualResamplesLeaveTheTestUndefined) {
    Random draws(3);
    QuietProgress progress;
    // All mass on one letter: every resample is the same.
    const auto sig = TestPWMSignificance(4, 3, 2, 2, 1.0, {1, 0, 0, 0}, 5, true, 0.01, progress, draws);
    EXPECT_EQ(sig.dblStdF, 0);
    EXPECT_TRUE(std::isnan(sig.dblZIC));
    EXPECT_TRUE(std::isnan(sig.dblPIC));
}

TEST(PWMSignificanceTest, MeanInformationMatchesItsExactExpectation) {
    // n = 3 letters from four equal states: enumerate every draw sequence.
    const std::vector<double> q{0.1, 0.2, 0.3, 0.4};
    const int n = 3, L = 4, sites = 4;
    std::vector<double> E(4), a = q;
    for (int k = 0; k < 4; ++k) E[k] = q[k] * n * sites;
    double exact = 0, exactSq = 0;
    for (int x = 0; x < 64; ++x) {
        std::vector<double> b(4, 0.0);
        double prob = 1;
        for (int d = 0, y = x; d < n; ++d, y /= 4) {
            b[static_cast<std::size_t>(y % 4)] += 1;
            prob *= q[static_cast<std::size_t>(y % 4)];
        }
        const double F = PWMSiteInformation(b, a, 1, E, L, n);
        exact += prob * F;
        exactSq += prob * F * F;
    }
    Random draws(5);
    QuietProgress progress;
    const int B = 100000;
    const auto sig = TestPWMSignificance(4, n, L, sites, 2.0, q, B, false, 0, progress, draws);
    const double se = std::sqrt(exactSq - exact * exact) / std::sqrt(B);
    EXPECT_NEAR(sig.dblMeanF, exact, 4 * se);
    EXPECT_NEAR(sig.dblPIC, numeric::NormalTailProb(sig.dblZIC, false), 1e-15);
}

}  // namespace
}  // namespace korvi::motifs

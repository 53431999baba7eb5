// The nucleotide distance formulas on their worked examples, their fall-back
// chains and the pairs that have no distance.

#include <gtest/gtest.h>

#include <cmath>

#include "DistanceTestSupport.h"
#include "distance/mGTRDist.h"
#include "distance/mGenDist.h"
#include "distance/mMLK80Dis.h"

namespace korvi::distance {
namespace {

using testing::HundredSiteN;
using testing::SumsOf;

TEST(NucFormula, JC69AndK80WorkedValues) {
    double d = -1, var = -1;
    GetJC69DistVar(0.5, 1, d, var);
    EXPECT_NEAR(d, 0.823959, 1e-6);
    EXPECT_NEAR(var, 2.25, 1e-12);
    for (double p : {0.75, 0.9}) {
        GetJC69DistVar(p, 10, d, var);
        EXPECT_EQ(d, kUndefinedDist);
        EXPECT_EQ(var, 0.0);
    }
    GetJC69DistVar(0.0, 10, d, var);
    EXPECT_EQ(d, 0.0);

    double kappa = -7;
    GetK80DistVar(0.3, 0.2, 1, d, var, kappa);
    EXPECT_NEAR(d, 0.932425, 1e-6);
    EXPECT_NEAR(var, 5.027778, 1e-6);
    EXPECT_NEAR(kappa, 5.301320, 1e-6);
    kappa = -7;
    GetK80DistVar(0, 0, 1, d, var, kappa);
    EXPECT_EQ(d, 0.0);
    EXPECT_EQ(kappa, -7);
    GetK80DistVar(0.2, 0, 1, d, var, kappa);
    EXPECT_EQ(kappa, -7);
    // a1 < 0: the JC69 values of p = 0.6.
    double jd = 0, jv = 0;
    GetJC69DistVar(0.6, 1, jd, jv);
    GetK80DistVar(0.45, 0.15, 1, d, var, kappa);
    EXPECT_EQ(d, jd);
    EXPECT_EQ(var, jv);
}

TEST(NucFormula, PairsWithoutComparedSitesHaveNoDistance) {
    const sequence::PairCounts zero{};
    double d = 0, var = 0, kappa = 0, ratio = 0;
    GetK80DistVar(0, 0, 0, d, var, kappa);
    EXPECT_EQ(d, kUndefinedDist);
    GetJC69DistVar(0, 0, d, var);
    EXPECT_EQ(d, kUndefinedDist);
    EXPECT_EQ(GetF84Dist(zero, zero, 0, 0, kappa), kUndefinedDist);
    EXPECT_EQ(GetTN93Dist(zero, zero, 0, 0.5, ratio), kUndefinedDist);
    GetTN84DistVar(0, {}, {}, 0, zero, d, var);
    EXPECT_EQ(d, kUndefinedDist);
}

TEST(NucFormula, HundredSitePairUnderF84TN93AndTN84) {
    const auto N = HundredSiteN();
    const auto S = SumsOf(N);
    double kappa = 0, ratio = 0;
    EXPECT_NEAR(GetF84Dist(S, N, 100, 0, kappa), 0.241739, 1e-6);
    EXPECT_NEAR(kappa, 3.078314, 1e-6);
    EXPECT_NEAR(GetF84Dist2(S, N, 0.5, kappa, 100), 0.371073, 1e-6);
    EXPECT_NEAR(kappa, 4.811049, 1e-6);
    EXPECT_NEAR(GetTN93Dist(S, N, 100, 0, ratio), 0.245776, 1e-6);
    EXPECT_NEAR(ratio, 7.083974, 1e-6);
    EXPECT_NEAR(GetTN93Dist2(S, N, 0.5, ratio, 100), 0.400034, 1e-6);
    EXPECT_NEAR(ratio, 11.113309, 1e-6);
    double d = 0, var = 0;
    GetTN84DistVar(0.2, {27, 26, 24, 23}, {26, 26, 24, 24}, 100, S, d, var);
    EXPECT_NEAR(d, 0.245878, 1e-6);
    EXPECT_NEAR(var, 0.003768, 1e-6);
}

TEST(NucFormula, TN93EdgeCases) {
    // Identical sequences: 0, not the small value the no-transversion step
    // would leave; the ratio is left alone.
    sequence::PairCounts N{};
    for (int i = 0; i < 4; ++i) N[i][i] = 25;
    double ratio = -5;
    EXPECT_EQ(GetTN93Dist(SumsOf(N), N, 100, 0, ratio), 0.0);
    EXPECT_EQ(GetTN93Dist2(SumsOf(N), N, 0, ratio, 100), 0.0);
    EXPECT_EQ(ratio, -5);
    // Transitions without transversions: finite, ratio capped at 999.
    N[1][0] = 6;
    N[3][2] = 4;
    const double d = GetTN93Dist(SumsOf(N), N, 110, 0, ratio);
    EXPECT_TRUE(std::isfinite(d) && d > 0);
    EXPECT_EQ(ratio, 999);
    // No G anywhere: the F84 distance, F84's kappa as ratio.
    sequence::PairCounts noG{};
    noG[0][0] = 30, noG[2][2] = 30, noG[3][3] = 30, noG[2][0] = 3, noG[3][2] = 5;
    double kappa = 0;
    EXPECT_EQ(GetTN93Dist(SumsOf(noG), noG, 98, 0, ratio), GetF84Dist(SumsOf(noG), noG, 98, 0, kappa));
    EXPECT_EQ(ratio, kappa);
}

TEST(NucFormula, F84FallsBackWhereItsTermsDivideByZero) {
    // Only A and C: no purine transition class, no pyrimidine one either.
    sequence::PairCounts N{};
    N[0][0] = 40, N[2][2] = 40, N[2][0] = 10;
    double kappa = -3, d = 0;
    GetJC69Dist(10.0 / 90.0, d);
    EXPECT_DOUBLE_EQ(GetF84Dist(SumsOf(N), N, 90, 0, kappa), d);
    EXPECT_EQ(kappa, -3);
    // Q = 0 and P > 0: Q = P/1000, a finite kappa.
    sequence::PairCounts M = HundredSiteN();
    M[2][0] = M[3][0] = M[2][1] = M[3][1] = 0;
    EXPECT_TRUE(std::isfinite(GetF84Dist(SumsOf(M), M, 95, 0, kappa)));
    EXPECT_TRUE(std::isfinite(kappa));
}

TEST(NucFormula, MaximumLikelihoodK80) {
    double kappa = -1, pe = -1, qe = -1;
    EXPECT_EQ(GetMLK80Dist(0, 0, 1, kappa, 1e-6, true, pe, qe), 0.0);
    EXPECT_EQ(kappa, -1);
    EXPECT_EQ(pe, -1);
    const double d = GetMLK80Dist(0.2, 0.1, 1, kappa, 1e-6, true, pe, qe);
    EXPECT_NEAR(d, 0.402359, 1e-4);
    EXPECT_NEAR(kappa, 5.212567, 1e-2);
    EXPECT_NEAR(pe, 0.2, 1e-4);
    EXPECT_NEAR(qe, 0.1, 1e-4);
    // Beyond the closed form: finite and positive, and K80DistOrML uses it.
    const double far = GetMLK80Dist(0.45, 0.15, 1, kappa, 1e-6, false, pe, qe);
    EXPECT_TRUE(std::isfinite(far) && far > 0 && kappa > 0);
    EXPECT_EQ(K80DistOrML(0.45, 0.15), far);
    EXPECT_NE(K80DistOrML(0.45, 0.15), kUndefinedDist);
}

TEST(NucFormula, LogDetAndParalinear) {
    const numeric::Matrix F{{40, 3, 2, 1}, {3, 35, 1, 2}, {2, 1, 30, 4}, {1, 2, 4, 29}};
    const std::vector<double> f{46, 41, 37, 36};
    double d = 0, var = 0;
    ASSERT_TRUE(GetLogDetDistVar(F, f, f, 160, d, var, 4));
    EXPECT_NEAR(d, 0.189194, 1e-6);
    // On proportions the variance agrees with the JC69 variance of the same
    // data (1.386e-3), not a value L times smaller.
    EXPECT_NEAR(var, 1.5526e-3, 1e-7);
    EXPECT_NEAR(GetParalinearDist(F, f, f, 4), 0.189194, 1e-6);
    // A state never observed: undefined, variance untouched.
    numeric::Matrix G = F;
    for (int j = 0; j < 4; ++j) G(3, j) = G(j, 3) = 0;
    var = -2;
    EXPECT_FALSE(GetLogDetDistVar(G, f, f, 160, d, var, 4));
    EXPECT_EQ(d, kUndefinedDist);
    EXPECT_EQ(var, -2);
    // Whole-sequence counts on another scale than the pair matrix shift
    // nothing: the frequencies are taken as proportions.
    const std::vector<double> twice{92, 82, 74, 72};
    ASSERT_TRUE(GetLogDetDistVar(F, twice, twice, 160, d, var, 4));
    EXPECT_NEAR(d, 0.189194, 1e-6);
}

TEST(NucFormula, GTRFromDivergence) {
    numeric::Matrix identical{{30, 0, 0, 0}, {0, 20, 0, 0}, {0, 0, 25, 0}, {0, 0, 0, 25}};
    double d = 5;
    EXPECT_TRUE(GTRDistFromDivergence(identical, 4, d, 9));
    EXPECT_EQ(d, 0.0);
    numeric::Matrix asym{{40, 6, 2, 1}, {2, 35, 1, 2}, {2, 1, 30, 4}, {1, 2, 4, 29}};
    EXPECT_TRUE(GTRDistFromDivergence(asym, 4, d, 9));
    EXPECT_EQ(asym(0, 1), 4.0);
    EXPECT_EQ(asym(1, 0), 4.0);
    // A base absent from both sequences, and a saturated pair: the failure value.
    numeric::Matrix absent{{40, 3, 2, 0}, {3, 35, 1, 0}, {2, 1, 30, 0}, {0, 0, 0, 0}};
    EXPECT_FALSE(GTRDistFromDivergence(absent, 4, d, 9));
    EXPECT_EQ(d, 9);
    numeric::Matrix saturated{{1, 10, 10, 10}, {10, 1, 10, 10}, {10, 10, 1, 10}, {10, 10, 10, 1}};
    EXPECT_FALSE(GTRDistFromDivergence(saturated, 4, d, 9));
    EXPECT_EQ(d, 9);
}

}  // namespace
}  // namespace korvi::distance

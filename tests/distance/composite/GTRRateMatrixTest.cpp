// The rate matrix of the general time-reversible model: equal rates and
// frequencies give the Jukes-Cantor matrix, and the rates come back from
// pair counts made by their matrix and its logarithm.

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "distance/composite/GTRRateMatrix.h"

namespace korvi::distance::composite {
namespace {

TEST(GTRRateMatrix, EqualRatesAndFrequenciesGiveTheJukesCantorMatrix) {
    RateEigen e;
    ASSERT_TRUE(GTRRateMatrixEigen({0.25, 0.25, 0.25, 0.25}, {1, 1, 1, 1, 1}, e));
    for (const double t : {0.0, 0.3, 2.0}) {
        const Mat4 P = TransitionMatrix(e, t);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_NEAR(P[i][j], i == j ? 0.25 + 0.75 * std::exp(-t) : 0.25 - 0.25 * std::exp(-t), 1e-10);
    }
}

TEST(GTRRateMatrix, RatesComeBackFromTheirMatrixAndItsLogarithm) {
    const std::array<double, 4> p{0.3, 0.2, 0.15, 0.35};
    const GTRRates r{3.0, 0.5, 0.7, 0.9, 0.4};
    const Mat4 Q = GTRRateMatrix(p, r);
    const GTRRates back = GTRRatesFromRateMatrix(Q, p[1], p[2], p[3]);
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(back[k], r[k], 1e-12);
    // Pair counts of time 0.2 under Q: their logarithm is Q scaled to one
    // substitution per unit time.
    RateEigen e;
    ASSERT_TRUE(EigenRateMatrix(Q, e));
    const Mat4 P = TransitionMatrix(e, 0.2);
    Mat4 F{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) F[i][j] = 1000.0 * p[j] * P[i][j];
    Mat4 Qhat{};
    ASSERT_TRUE(GTRRateMatrixFromCounts(F, Qhat));
    double weighted = 0.0, rate = 0.0;
    for (int i = 0; i < 4; ++i) {
        double row = 0.0;
        for (int j = 0; j < 4; ++j) row += Qhat[i][j];
        EXPECT_NEAR(row, 0.0, 1e-5);  // the logarithm works in single precision
        weighted += p[i] * Qhat[i][i];
        rate -= p[i] * Q[i][i];
    }
    EXPECT_NEAR(weighted, -1.0, 1e-9);
    const GTRRates scaled = GTRRatesFromRateMatrix(Qhat, p[1], p[2], p[3]);
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(scaled[k] * rate, r[k], 1e-5);
    Mat4 same{};
    for (int i = 0; i < 4; ++i) same[i][i] = 10;
    EXPECT_FALSE(GTRRateMatrixFromCounts(same, Qhat));
}

}  // namespace
}  // namespace korvi::distance::composite

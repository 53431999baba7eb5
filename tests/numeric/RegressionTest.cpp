// Moments, the inverse F, rank correlation, the incomplete beta function,
// Cholesky solution and multiple regression on their worked examples.

#include <gtest/gtest.h>

#include <cmath>

#include "numeric/PrintUtil.h"
#include "numeric/StatDistr.h"
#include "numeric/mCDF.h"
#include "numeric/mNumRec.h"
#include "support/RunErrorChecks.h"

namespace korvi::numeric {
namespace {

// The first sample has mean 40 / 8 = 5 and squared deviations summing to 32. The cubes sum to 42,
// so the skewness with its small-sample factor is 8 / (7 * 6) * 42 / sd^3 = 0.8185. Kurtosis is
// the excess over the normal, likewise corrected for sample size.
TEST(DescriptiveMoments, WorkedSamples) {
    double mean, sd, skewness, kurtosis;
    EXPECT_TRUE(DescriptiveMoments({2, 4, 4, 4, 5, 5, 7, 9}, 8, mean, sd, skewness, kurtosis));
    EXPECT_DOUBLE_EQ(mean, 5);
    EXPECT_NEAR(sd, std::sqrt(32.0 / 7), 1e-14);
    EXPECT_NEAR(skewness, 0.8185, 5e-5);
    EXPECT_NEAR(kurtosis, 0.9406, 5e-5);
    // False means that the higher moments could not be formed. Three values are too few for the
    // kurtosis, yet the mean 3 and the variance (4 + 1 + 9) / 2 = 7 are still delivered. Equal
    // values give sd 0 and take the same way out.
    EXPECT_FALSE(DescriptiveMoments({1, 2, 6}, 3, mean, sd, skewness, kurtosis));
    EXPECT_DOUBLE_EQ(mean, 3);
    EXPECT_DOUBLE_EQ(sd, std::sqrt(7.0));
    EXPECT_EQ(skewness, 0);
    EXPECT_FALSE(DescriptiveMoments({4, 4, 4, 4}, 4, mean, sd, skewness, kurtosis));
    EXPECT_EQ(sd, 0);
    EXPECT_EQ(kurtosis, 0);
    EXPECT_TRUE_ERROR(DescriptiveMoments({4}, 1, mean, sd, skewness, kurtosis));
    // 50 000 values: the integer products of the classic form would overflow.
    std::vector<double> big(50000);
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<double>(i % 7);
    EXPECT_TRUE(DescriptiveMoments(big, 50000, mean, sd, skewness, kurtosis));
    // The values run evenly through 0 to 6, and a uniform distribution on seven points has excess
    // kurtosis -6 * 50 / (5 * 48) = -1.25.
    EXPECT_NEAR(kurtosis, -1.25, 0.01);
}

// The probability is the upper tail: InverseCDF returns the F that FProb maps back to p. The round
// trips are judged on the probability and not on F, which can be very large when df2 is small.
TEST(InverseCDF, CriticalValuesOfF) {
    const double F = InverseCDF(0.05, 1, 10);
    EXPECT_NEAR(F, 4.9646, 1e-4);
    EXPECT_LT(std::fabs(FProb(1, 10, F) - 0.05), 1e-4);
    // Beyond the old search bracket of [0.01, 100] the true value comes back.
    const double tail = InverseCDF(0.001, 1, 3);
    EXPECT_GT(tail, 100);
    EXPECT_LT(std::fabs(FProb(1, 3, tail) - 0.001), 1e-4);
    for (int df2 : {1, 3, 8, 30, 200})
        for (double p : {0.999, 0.5, 0.25, 0.2, 0.05, 0.01})
            EXPECT_LT(std::fabs(FProb(1, df2, InverseCDF(p, 1, df2)) - p), 1e-4) << df2 << " " << p;
    EXPECT_TRUE_ERROR(InverseCDF(0.05, 0, 10));
    EXPECT_TRUE_ERROR(InverseCDF(0.05, 1, 0));
}

// The rank differences are 1, 1, 1, 1 and 0, so rs = 1 - 6 * 4 / (5 * 24) = 0.8, with 5 - 2 = 3
// degrees of freedom. With the report flag off the caller's text is left alone.
TEST(SpearmanRankCorr, WorkedExamplesAndReport) {
    std::vector<double> x{1, 2, 3, 4, 5}, y{2, 1, 4, 3, 5};
    int df = 0;
    double rs = 0, p = 0;
    std::string report = "old";
    SpearmanRankCorr(x, y, 5, df, rs, p, false, report);
    EXPECT_EQ(df, 3);
    EXPECT_NEAR(rs, 0.8, 1e-15);
    EXPECT_NEAR(p, 0.104088, 1e-6);
    EXPECT_EQ(report, "old");
    // After the call both hold ranks in the order of ascending y.
    EXPECT_EQ(y, (std::vector<double>{1, 2, 3, 4, 5}));
    EXPECT_EQ(x, (std::vector<double>{2, 1, 4, 3, 5}));

    // The tied pair shares rank 1.5. The deviations (-0.5, -0.5, 1) and (-1, 0, 1) give rs = 1.5 /
    // sqrt(1.5 * 2) = 0.866.
    x = {1, 1, 2};
    y = {1, 2, 3};
    SpearmanRankCorr(x, y, 3, df, rs, p, false, report);
    EXPECT_NEAR(rs, 0.866025, 1e-6);
    EXPECT_NEAR(p, 0.333333, 1e-6);

    // A perfect correlation would put 1 - rs * rs = 0 into the denominator of the t statistic; the
    // expected probability is exactly 0. The report replaces the earlier text instead of being
    // appended to it.
    x = {1, 2, 3, 4, 5};
    y = {5, 6, 7, 8, 10};
    SpearmanRankCorr(x, y, 5, df, rs, p, true, report);
    EXPECT_NEAR(rs, 1, 1e-15);
    EXPECT_EQ(p, 0);
    const std::string rule(56, '-');
    EXPECT_EQ(report, "Significance of Spearman's rank-order correlation coefficient\r\n" + rule +
                          "\r\nSpearmanR          1.0000\r\nDF                 3\r\nProb(RS)           0.0000\r\n" + rule +
                          "\r\n");
}

// Values 5e-7 apart count as tied and share rank 1.5, while values 2e-6 apart get ranks of their
// own. The ranks appear in descending order because the pairs are sorted by y. Two pairs leave no
// degrees of freedom and are an error.
TEST(SpearmanRankCorr, TieToleranceAndTooFewPairs) {
    std::vector<double> x{1.0, 1.0000005, 3, 4}, y{4, 3, 2, 1};
    int df;
    double rs, p;
    std::string report;
    SpearmanRankCorr(x, y, 4, df, rs, p, false, report);
    EXPECT_EQ(x, (std::vector<double>{4, 3, 1.5, 1.5}));
    x = {1.0, 1.000002, 3, 4};
    y = {4, 3, 2, 1};
    SpearmanRankCorr(x, y, 4, df, rs, p, false, report);
    EXPECT_EQ(x, (std::vector<double>{4, 3, 2, 1}));
    std::vector<double> a{1, 2}, b{2, 1};
    EXPECT_TRUE_ERROR(SpearmanRankCorr(a, b, 2, df, rs, p, false, report));
}

// I_x(1, 1) is x itself, and I_0.5(0.5, 0.5) is 0.5 by symmetry. For (2, 3) at 0.4 it is the
// chance of two or more successes in four trials: 0.3456 + 0.1536 + 0.0256 = 0.5248.
TEST(BetaI, WorkedValuesAndBadArgument) {
    EXPECT_NEAR(BetaI(1, 1, 0.3), 0.3, 1e-15);
    EXPECT_NEAR(BetaI(0.5, 0.5, 0.5), 0.5, 1e-9);
    EXPECT_NEAR(BetaI(2, 3, 0.4), 0.5248, 1e-12);
    EXPECT_EQ(BetaI(2, 3, 0), 0);
    EXPECT_EQ(BetaI(2, 3, 1), 1);
    const CaughtError badX = test::Raised([&] { BetaI(2, 3, -0.1); });
    EXPECT_EQ(badX.source, "BetaI");
    EXPECT_EQ(badX.description, "bad argument X in BETAI");
    // The continued fraction itself: I_x(a, b) = x^a (1-x)^b / (a B(a, b)) * cf.
    const double a = 2, b = 3, x = 0.2;
    const double front = std::pow(x, a) * std::pow(1 - x, b) / (a * std::exp(LnGamma(a) + LnGamma(b) - LnGamma(a + b)));
    EXPECT_NEAR(front * BETACF(a, b, x), BetaI(a, b, x), 1e-7);
    // With both parameters at a million the fraction does not converge within the iteration limit,
    // and this is raised as an error instead of returning an unfinished value.
    EXPECT_EQ(test::Raised([&] { BETACF(1e6, 1e6, 0.5); }).description, "A or B too big, or ITMAX too small");
}

// The factor goes into the upper triangle and diagonal: 2, 2 / 2 = 1 and sqrt(3 - 1). The entry
// below the diagonal keeps its old 2. The solution replaces the right-hand side, and success
// returns the order of the system.
TEST(CholeskySolve, FactorsSolvesAndRefuses) {
    Matrix A{{4, 2}, {2, 3}}, B{{2}, {1}};
    EXPECT_EQ(CholeskySolve(A, 2, 1, B), 2);
    EXPECT_NEAR(B(0, 0), 0.5, 1e-15);
    EXPECT_NEAR(B(1, 0), 0, 1e-15);
    EXPECT_EQ(A(0, 0), 2);
    EXPECT_EQ(A(0, 1), 1);
    EXPECT_NEAR(A(1, 1), std::sqrt(2.0), 1e-15);
    EXPECT_EQ(A(1, 0), 2);
    Matrix C{{1, 2}, {2, 1}}, D{{7}, {8}};
    // The second pivot is 1 - 2 * 2 = -3, so the matrix is not positive definite; the right-hand
    // side stays untouched. The zero first pivot below returns -2 as well, so the result does not
    // tell which pivot failed.
    EXPECT_EQ(CholeskySolve(C, 2, 1, D), -2);
    EXPECT_EQ(D, (Matrix{{7}, {8}}));
    Matrix Z{{0, 1}, {1, 3}};
    EXPECT_EQ(CholeskySolve(Z, 2, 1, D), -2);
}

// The points lie on y = 2x + 1. The slope comes first in b and the intercept last.
TEST(MultipleRegression, ExactLineAndSingularDesign) {
    const Matrix X{{1}, {2}, {3}, {4}};
    std::vector<double> b, fitted, residuals;
    std::string report;
    MultipleRegression(X, {3, 5, 7, 9}, 1, 4, {"x"}, "y", b, fitted, residuals, report);
    EXPECT_NEAR(b[0], 2, 1e-12);
    EXPECT_NEAR(b[1], 1, 1e-12);
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(residuals[j], 0, 1e-12);
    EXPECT_NE(report.find("Multiple regression of y\r\n"), std::string::npos);
    EXPECT_NE(report.find("R-squared:                              1.00000\r\n"), std::string::npos) << report;
    // Two identical predictors (the old road handed back the raw sums), and a
    // constant predictor beside a varying one or alone: each is refused and
    // leaves the caller's results as they were.
    const Matrix singular[] = {{{1, 1}, {2, 2}, {3, 3}, {5, 5}}, {{1, 4}, {2, 4}, {3, 4}, {5, 4}},
                               {{4, 1}, {4, 2}, {4, 3}, {4, 5}}};
    for (const Matrix& design : singular) {
        // The marker values are set again for each design, with room for two slopes and an
        // intercept, so a partial write by any one of them would show.
        b.assign(3, -7);
        report = "kept";
        const CaughtError e = test::Raised([&] {
            MultipleRegression(design, {1, 2, 3, 4}, 2, 4, {"a", "b"}, "y", b, fitted, residuals, report);
        });
        EXPECT_EQ(e.source, "MultipleRegression");
        EXPECT_EQ(b, (std::vector<double>(3, -7)));
        EXPECT_EQ(report, "kept");
    }
}

}  // namespace
}  // namespace korvi::numeric

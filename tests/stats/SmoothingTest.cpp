// LOWESS and the logistic fit on small cases whose results are known.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "StatsTestSupport.h"
#include "stats/StatProcNLIN.h"
#include "stats/mLOWESS.h"

namespace korvi::stats {
namespace {

using testing::ErrorNumber;

struct Fit {
    std::vector<double> fitted, weights, residuals;
    std::string report;
    bool done = false;
};

// Sizes the outputs to n before the call and fills the weights with -1, outside their range of 0
// to 1, so that a test can tell weights that were written from weights that were left alone. Pass
// sort = false when x already ascends.
Fit Robust(const std::vector<double>& x, const std::vector<double>& y, double F, int steps, bool sort = true) {
    const int n = static_cast<int>(x.size());
    Fit f{std::vector<double>(n), std::vector<double>(n, -1), std::vector<double>(n), "", false};
    f.done = LowessRobust(x, y, n, f.fitted, f.weights, f.residuals, sort, true, F, steps, 4, f.report);
    return f;
}

TEST(LowessRobust, StraightLineIsFittedExactlyWhateverTheSteps) {
    // y = 2x + 1 at every point, so a local line leaves no residual and reweighting by residuals
    // has nothing to change: 0 and 2 steps must agree. The row looked for is point 1, with x 1, y
    // 3, fitted 3 and residual 0.
    const std::vector<double> x{1, 2, 3, 4, 5, 6, 7, 8}, y{3, 5, 7, 9, 11, 13, 15, 17};
    for (const int steps : {0, 2}) {
        const Fit f = Robust(x, y, 0.5, steps);
        for (int i = 0; i < 8; ++i) EXPECT_NEAR(f.fitted[i], y[i], 1e-12);
        EXPECT_NE(f.report.find("1             1.0000        3.0000        3.0000        0.0000"), std::string::npos)
            << f.report;
    }
}

TEST(LowessRobust, TableWidthFollowsTheSteps) {
    const std::vector<double> x{1, 2, 3, 4, 5}, y{2, 1, 4, 3, 5};
    const Fit plain = Robust(x, y, 0.8, 0);
    // The title and blank line take 14 + 4 = 18 characters, the rule with its line end 62 + 2 =
    // 64. Robustness steps add a Weight column, which widens the rule to 76.
    EXPECT_EQ(plain.report.substr(0, 18 + 64), "LOWESS output:\r\n\r\n" + std::string(62, '=') + "\r\n");
    EXPECT_EQ(plain.weights, std::vector<double>(5, -1));  // not written without robustness steps
    const Fit robust = Robust(x, y, 0.8, 2);
    EXPECT_NE(robust.report.find("Residual        Weight\r\n" + std::string(76, '-')), std::string::npos);
    for (const double w : robust.weights) EXPECT_TRUE(w >= 0 && w <= 1);
}

TEST(LowessRobust, AllXEqualGiveTheMeanToEveryPoint) {
    // Without spread in x no slope is defined, so the fit falls back on the mean: (1 + 2 + 3 + 6)
    // / 4 = 3.
    const Fit f = Robust({2, 2, 2, 2}, {1, 2, 3, 6}, 0.5, 0);
    for (const double v : f.fitted) EXPECT_DOUBLE_EQ(v, 3);
}

TEST(LowessRobust, UnsortedInputComesBackInItsOwnOrder) {
    const std::vector<double> x{5, 1, 4, 2, 3}, y{5.5, 1.2, 3.9, 2.1, 3};
    const Fit f = Robust(x, y, 0.9, 1);
    const Fit sorted = Robust({1, 2, 3, 4, 5}, {1.2, 2.1, 3, 3.9, 5.5}, 0.9, 1, false);
    // at[i] is the rank of x[i]: x[0] = 5 is the largest of five, hence 4. It maps each unsorted
    // point to its twin in the presorted run.
    const std::vector<int> at{4, 0, 3, 1, 2};
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(f.fitted[i], sorted.fitted[at[i]]);
        EXPECT_DOUBLE_EQ(f.residuals[i], y[i] - f.fitted[i]);
    }
    // The report keeps the caller's order too: its row 1 is the first point passed, x = 5, not the
    // smallest x.
    EXPECT_NE(f.report.find("1             5.0000        5.5000"), std::string::npos);
}

TEST(LowessRobust, FewPointsAndBadSteps) {
    std::vector<double> fitted{0}, w{0}, r{0};
    std::string report = "kept";
    // One point cannot carry a line: the call returns false, yet copies y into the fit and leaves
    // the report as it was.
    EXPECT_FALSE(LowessRobust({3}, {7}, 1, fitted, w, r, true, true, 0.5, 2, 4, report));
    EXPECT_EQ(fitted[0], 7);
    EXPECT_EQ(report, "kept");
    std::vector<double> f2(2), w2(2), r2(2);
    // Two points with F = 0.01 would ask for a window of floor(0.02) = 0 points; the window is
    // widened enough for the line through both to return y = 3 at x = 2.
    EXPECT_TRUE(LowessRobust({1, 2}, {1, 3}, 2, f2, w2, r2, true, false, 0.01, 0, 4, report));
    EXPECT_NEAR(f2[1], 3, 1e-12);
    EXPECT_EQ(ErrorNumber([&] { LowessRobust({1, 2}, {1, 3}, 2, f2, w2, r2, true, false, 0.5, -1, 4, report); }), 5);
}

TEST(LowessLocalPoly, SmallWindowsGiveFiniteFitsInQuadraticMode) {
    // floor(n F) = 0: a window of three points whose farthest weighs nothing
    // cannot fix a parabola; the line through the other two serves.
    std::vector<double> x, y;
    for (int i = 0; i < 12; ++i) {
        x.push_back(i);
        // The i % 3 term adds a bump of 0, 1 or 2, so the points lie on no single parabola and the
        // small windows have real residuals.
        y.push_back(i * i * 0.5 + (i % 3));
    }
    std::vector<double> fitted, residuals;
    std::string report;
    EXPECT_TRUE(LowessLocalPoly(x, y, 12, fitted, residuals, true, true, 0.01, true, 4, report));
    for (int i = 0; i < 12; ++i) {
        EXPECT_TRUE(std::isfinite(fitted[i])) << i;
        EXPECT_DOUBLE_EQ(residuals[i], y[i] - fitted[i]);
    }
    // A parabola is reproduced where the windows are wide enough.
    std::vector<double> parabola;
    for (const double v : x) parabola.push_back(2 - v + 0.25 * v * v);
    EXPECT_TRUE(LowessLocalPoly(x, parabola, 12, fitted, residuals, false, false, 0.5, true, 4, report));
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(fitted[i], parabola[i], 1e-7);
    // Points all at one x take their mean.
    EXPECT_TRUE(LowessLocalPoly({1, 1, 1}, {1, 2, 6}, 3, fitted, residuals, false, false, 1, false, 4, report));
    for (const double v : fitted) EXPECT_DOUBLE_EQ(v, 3);
}

TEST(NLINFreq, ZeroStartValuesMoveAndExactDataFitClosely) {
    std::vector<double> x, y;
    for (int i = 0; i < 25; ++i) {
        x.push_back(0.4 * i);
        // Noise-free points of the curve 6, 1.2, 4, whose least RSS is therefore 0; the start
        // values 5, 1, 3.5 lie close by.
        y.push_back(6 / (1 + std::exp(-1.2 * (x.back() - 4))));
    }
    std::vector<double> params{5, 1, 3.5};
    double RSS = 0;
    EXPECT_TRUE(NLINFreq(x, y, false, 25, 3, params, kLogistic3, RSS, {}));
    EXPECT_NEAR(params[0], 6, 1e-4);
    EXPECT_NEAR(params[1], 1.2, 1e-4);
    EXPECT_NEAR(params[2], 4, 1e-4);
    EXPECT_LT(RSS, 1e-8);
    // From all-zero start values every parameter can still move.
    std::vector<double> zeros{0, 0, 0};
    double sumSquares = 0;
    // With a numerator of 0 the curve is 0 everywhere, so the RSS at the zero start is the sum of
    // y squared. Ending below it shows that the fit made progress, not that it converged.
    for (const double v : y) sumSquares += v * v;
    EXPECT_TRUE(NLINFreq(x, y, false, 25, 3, zeros, kLogistic3, RSS, {}));
    EXPECT_NE(zeros, (std::vector<double>{0, 0, 0}));
    EXPECT_LT(RSS, sumSquares);
    // Frequencies of 1 change nothing.
    std::vector<double> weighted{5, 1, 3.5};
    double weightedRSS = 0;
    EXPECT_TRUE(NLINFreq(x, y, true, 25, 3, weighted, kLogistic3, weightedRSS, std::vector<int>(25, 1)));
    // Exact equality: the run with frequencies must take the same steps to the last bit, not
    // merely end nearby.
    EXPECT_EQ(weighted, params);
}

TEST(NLINReport, EquationAndUndefinedTerms) {
    // With n = 20, RSS = 0.5 and k = 3, lnL = 10 ln(20 / 0.5) = 36.8888 and AICu = ln(0.5 / 17) +
    // 23 / 15 = -1.9930. The divisor 15 is n - k - 2, which is 0 in the next case (6 - 4 - 2), so
    // AICu needs a seventh point there; lnL fails on the logarithm of RSS = 0.
    EXPECT_EQ(NLINReport("Y", "X", {6, 1.2, 4}, kLogistic3, 0.5, 20),
              "Y = 6.0000/(1 + exp(-1.2000*(X - 4.0000)))\r\n\r\n\r\nRSS = 0.5000\r\nlnL = " +
                  std::string("36.8888") + "\r\nAICu = " + std::string("-1.9930"));
    EXPECT_EQ(NLINReport("Y", "X", {1, 2, 3, 4}, kLogistic4, 0, 6),
              "Y = 1.0000/(2.0000 + exp(-3.0000*(X - 4.0000)))\r\n\r\n\r\nRSS = 0.0000\r\nlnL = undefined (RSS = "
              "0)\r\nAICu = undefined (needs more than 6 data points)");
}

}  // namespace
}  // namespace korvi::stats

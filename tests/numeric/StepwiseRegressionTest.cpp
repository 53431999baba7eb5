// Stepwise regression: a variable that is not correlated never enters, the
// final equation is the least-squares fit of its variables, alternation is
// bounded and told, and the limits of the data.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

#include "NumericTestUtil.h"
#include "numeric/StepwiseRegression.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"

namespace korvi::numeric {
namespace {

using testing::Lines;

// The last column of X is the dependent variable. Around their means the products of x and y sum
// to -4 - 1 + 0 + 1 + 4 = 0, so the slope stays 0 and the fit is the mean of y, 9 / 5 = 1.8. The
// squared residuals sum to 2.8 on 5 - 1 = 4 degrees of freedom.
TEST(StepwiseRegression, UncorrelatedVariableNeverEnters) {
    const Matrix X{{1, 2}, {2, 1}, {3, 3}, {4, 1}, {5, 2}};
    std::vector<double> b, fitted, residuals;
    std::string report;
    StepwiseRegression(1, 5, X, {"x1"}, 0.2, 0.25, b, fitted, residuals, true, report);
    EXPECT_EQ(b[0], 0);
    // Slopes come first in b and the intercept last, so with one predictor the intercept is b[1].
    EXPECT_DOUBLE_EQ(b[1], 1.8);
    const auto lines = Lines(report);
    EXPECT_EQ(lines[0], "Stepwise regression");
    EXPECT_EQ(lines[3], " Case       X1        Y");
    EXPECT_EQ(lines[4], std::string(23, '-'));
    EXPECT_EQ(lines[5], "    1   1.0000   2.0000");
    EXPECT_EQ(lines[11], " Mean   3.0000   1.8000");
    EXPECT_EQ(lines[16], "            Coefficient     Std Dev         T        P");
    EXPECT_EQ(lines[18], "Intercept       1.80000     0.83666     2.15141     0.09783");
    // A variable left out still gets its row, with a 0 coefficient and three blank columns of 12
    // characters.
    EXPECT_EQ(lines[19], "x1              0.00000" + std::string(36, ' '));
    EXPECT_EQ(lines[25], "Regression         0      0.0000");
    EXPECT_EQ(lines[26], "Residual           4      2.8000      0.7000");
    EXPECT_EQ(lines[27], "Total              4      2.8000");
    EXPECT_EQ(lines[30], "multiple R:    0.00000");
    EXPECT_EQ(lines[33], "estimated values and residuals:");
    EXPECT_EQ(lines[37], "      1     1.80000     0.20000");
}

TEST(StepwiseRegression, FinalEquationIsTheLeastSquaresFitOfItsVariables) {
    std::mt19937_64 rng(5);
    std::normal_distribution<double> normal(0, 1);
    const int N = 30;
    Matrix X(N, 4), selected(N, 2);
    std::vector<double> y(N);
    for (int c = 0; c < N; ++c) {
        for (int v = 0; v < 3; ++v) X(c, v) = normal(rng);
        // The second predictor has no part in y, so the selection should end with the first and
        // third; the fixed seed keeps the noise, and with it the outcome, the same from run to
        // run.
        X(c, 3) = 1 + 3 * X(c, 0) - 2 * X(c, 2) + 0.3 * normal(rng);
        selected(c, 0) = X(c, 0), selected(c, 1) = X(c, 2), y[c] = X(c, 3);
    }
    std::vector<double> b, fitted, residuals, lsB, lsFitted, lsResiduals;
    std::string report, lsReport;
    StepwiseRegression(3, N, X, {"first", "second", "third"}, 0.05, 0.1, b, fitted, residuals, true, report);
    // The reference fit is given just the two expected columns, so its b holds two slopes and the
    // intercept: lsB[1] answers to b[2] and lsB[2] to b[3], while b[1] must be exactly 0.
    MultipleRegression(selected, y, 2, N, {"first", "third"}, "y", lsB, lsFitted, lsResiduals, lsReport);
    EXPECT_NEAR(b[0], lsB[0], 1e-10);
    EXPECT_EQ(b[1], 0);
    EXPECT_NEAR(b[2], lsB[1], 1e-10);
    EXPECT_NEAR(b[3], lsB[2], 1e-10);
    for (int c = 0; c < N; ++c) EXPECT_NEAR(residuals[c], lsResiduals[c], 1e-10);
    double sse = 0;
    for (double e : residuals) sse += e * e;
    const auto lines = Lines(report);
    // A match at position 0 means the line starts with the label. The label fills 10 characters,
    // the degrees of freedom the next 10 and the sum of squares 12 more; 30 cases less two slopes
    // and an intercept leave 27.
    const auto residual = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Residual  ", 0) == 0; });
    ASSERT_NE(residual, lines.end());
    EXPECT_NEAR(std::stod(residual->substr(20, 12)), sse, 1e-4);
    EXPECT_EQ(residual->substr(10, 10), "        27");
}

TEST(StepwiseRegression, AlternationIsBoundedAndTold) {
    std::mt19937_64 rng(9);
    std::normal_distribution<double> normal(0, 1);
    const int N = 20;
    Matrix X(N, 2);
    double sxy = 0, sxx = 0, syy = 0, mx = 0, my = 0;
    for (int c = 0; c < N; ++c) X(c, 0) = normal(rng), X(c, 1) = 0.4 * X(c, 0) + normal(rng);
    for (int c = 0; c < N; ++c) mx += X(c, 0) / N, my += X(c, 1) / N;
    for (int c = 0; c < N; ++c)
        sxy += (X(c, 0) - mx) * (X(c, 1) - my), sxx += std::pow(X(c, 0) - mx, 2), syy += std::pow(X(c, 1) - my, 2);
    // F of a single predictor follows from its squared correlation, with 1 and N - 2 = 18 degrees
    // of freedom.
    const double r2 = sxy * sxy / (sxx * syy), F = (N - 2) * r2 / (1 - r2);
    // Entry below the variable's F and removal above it: in, out, in, ...
    test::ScriptedHost ui;
    test::UseHost use(ui);
    ui.answerMessage(MsgResult::OK);
    std::vector<double> b, fitted, residuals;
    std::string report;
    // The limits are probabilities, which fall as F grows. The one for F / 2 is above the
    // variable's own, so it enters; the one for 2F is below it, so it is removed again. No step
    // settles this, and the call returns only because the alternation is bounded.
    StepwiseRegression(1, N, X, {"x"}, FProb(1, N - 2, F / 2), FProb(1, N - 2, 2 * F), b, fitted, residuals, false,
                       report);
    // One message is expected however often the variable went in and out. The assertion stops the
    // test before messages[0] would be read from an empty list.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Stepwise regression");
}

TEST(StepwiseRegression, LimitsOfTheData) {
    std::vector<double> b, fitted, residuals;
    std::string report;
    // The predictor is 1 in all four cases, so its sum of squares is 0 and no slope or correlation
    // exists. This is expected as a run error, unlike the shortage of cases below, which is a
    // refusal.
    EXPECT_TRUE_ERROR(StepwiseRegression(1, 4, Matrix{{1, 2}, {1, 3}, {1, 5}, {1, 4}}, {"c"}, 0.2, 0.25, b, fitted,
                                        residuals, false, report));
    // Three cases for three predictors: the user's data are too few.
    EXPECT_REFUSAL(
        StepwiseRegression(3, 3, Matrix(3, 4, 1.0), {"a", "b", "c"}, 0.2, 0.25, b, fitted, residuals, false, report));
}

}  // namespace
}  // namespace korvi::numeric

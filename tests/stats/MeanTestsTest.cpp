// Critical values of t, one-way ANOVA, t-tests, regression, moving averages,
// the runs test, goodness of fit, Mann-Whitney and the two-sample report on
// small worked examples.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "StatsTestSupport.h"
#include "foundation/ErrHandler.h"
#include "stats/MathStat.h"
#include "stats/MeanTests.h"
#include "stats/SeriesTests.h"
#include "stats/StatProcANOVA.h"

namespace korvi::stats {
namespace {

using testing::ErrorNumber;

TEST(TCrit05Table, TableEntriesFormulaAboveTwoHundredAndNoEntryBelowOne) {
    const std::vector<std::pair<int, double>> listed{
        {1, 12.7062}, {2, 4.3027},  {3, 3.1824},  {4, 2.7765},  {5, 2.5706},   {6, 2.4469},
        {7, 2.3646},  {8, 2.306},   {9, 2.2622},  {10, 2.2281}, {15, 2.1315},  {20, 2.086},
        {30, 2.0423}, {60, 2.0003}, {95, 1.9852}, {100, 1.984}, {120, 1.9799}, {150, 1.9759},
        {199, 1.972}, {200, 1.9719}};
    for (const auto& [df, value] : listed) EXPECT_EQ(TCrit05Table(df), value) << "df " << df;
    // Above 200 degrees of freedom the value is 1.96 + 2 / df: 2 / 1000 gives 1.962. The table's
    // last entry, 1.9719 for 200, does not lie on that formula.
    EXPECT_EQ(TCrit05Table(201), 1.9699502487562188);
    EXPECT_EQ(TCrit05Table(1000), 1.962);
    // OneSampleTTest passes this same error 9 on when it gets a single value and so has 0 degrees
    // of freedom.
    for (const int df : {0, -1, -200}) EXPECT_EQ(ErrorNumber([df] { TCrit05Table(df); }), 9) << "df " << df;
}

TEST(OneWayANOVA, EmptyGroupIsNamedAndOutputsStay) {
    OneWayANOVAResult r;
    // The 42 stands for an earlier result and must survive the failed call. The message counts
    // groups from 1, so the empty one at index 1 is "Group 2".
    r.F = 42;
    const CaughtError e = test::Raised([&] { OneWayANOVA({{1, 2}, {}, {3, 4}}, 3, {2, 0, 2}, r); });
    EXPECT_EQ(e.number, 1);
    EXPECT_EQ(e.source, "OneWayANOVA");
    EXPECT_EQ(e.description, "Group 2 is empty.");
    EXPECT_EQ(r.F, 42);
}

TEST(OneWayANOVA, GroupStatsGiveMeansAndDeviations) {
    OneWayANOVAResult r;
    std::vector<double> means(2), sds(2);
    // The caller sizes means and sds. The grand mean is 3, so the sum of squares between groups is
    // 3 * 1 + 3 * 1 = 6, and the one within is 2 + 8 = 10.
    OneWayANOVAGroupStats({{1, 2, 3}, {2, 4, 6}}, 2, {3, 3}, r, means, sds);
    EXPECT_EQ(means, (std::vector<double>{2, 4}));
    EXPECT_DOUBLE_EQ(sds[0], 1);
    EXPECT_DOUBLE_EQ(sds[1], 2);
    EXPECT_EQ(r.dfBetween, 1);
    EXPECT_EQ(r.dfWithin, 4);
    EXPECT_DOUBLE_EQ(r.ssBetween, 6);
    EXPECT_DOUBLE_EQ(r.ssWithin, 10);
    // A group of one value has no deviation.
    EXPECT_NE(ErrorNumber([&] { OneWayANOVAGroupStats({{1}, {2, 4}}, 2, {1, 2}, r, means, sds); }), 0);
}

TEST(TTests, WelchIsPositiveAndOneSampleTailsShareTheInterval) {
    double t = 0, df = 0, SE = 0;
    // Each sample is given as mean, variance and size. The variances over the sizes are 4 / 10 =
    // 0.4 and 9 / 12 = 0.75; t comes out positive although the first mean is the smaller one.
    WelchTTest(1, 4, 10, 3, 9, 12, t, df, SE);
    EXPECT_DOUBLE_EQ(SE, std::sqrt(0.4 + 0.75));
    EXPECT_DOUBLE_EQ(t, 2 / SE);
    EXPECT_DOUBLE_EQ(df, 1.15 * 1.15 / (0.16 / 9 + 0.5625 / 11));

    double se = 0, tt = 0, P1 = 0, P2 = 0, lo1 = 0, hi1 = 0, lo2 = 0, hi2 = 0;
    int d = 0;
    const double variance = 4;
    // The standard error is sqrt(4 / 16) = 0.5 and t is (10 - 9) / 0.5 = 2. The last flag asks for
    // two tails, which doubles P but leaves the interval on the two-tailed 5% value for 15 degrees
    // of freedom, 2.1315.
    EXPECT_TRUE(OneSampleTTest(10, variance, 16, 9, se, tt, d, P1, lo1, hi1, false));
    EXPECT_TRUE(OneSampleTTest(10, variance, 16, 9, se, tt, d, P2, lo2, hi2, true));
    EXPECT_EQ(d, 15);
    EXPECT_DOUBLE_EQ(se, 0.5);
    EXPECT_DOUBLE_EQ(tt, 2);
    EXPECT_DOUBLE_EQ(P2, 2 * P1);
    EXPECT_EQ(lo1, lo2);
    EXPECT_DOUBLE_EQ(hi1, 10 + 0.5 * 2.1315);
    // One value: no critical value for 0 df.
    EXPECT_EQ(ErrorNumber([&] { OneSampleTTest(10, variance, 1, 9, se, tt, d, P1, lo1, hi1, true); }), 9);
}

TEST(LinearRegression, TooFewPointsOrOneXAreErrors) {
    double a = 0, b = 0, se = 0, r = 0, t = 0, P = 0;
    const std::vector<double> x{0, 1, 2, 3}, same{2, 2, 2, 2}, y{1, 3, 2, 5};
    // Two points fix the line exactly and leave no residual degrees of freedom; equal x values
    // have no spread to divide by.
    EXPECT_NE(ErrorNumber([&] { LinearRegression(x, y, 2, a, b, se, r, t, P); }), 0);
    EXPECT_NE(ErrorNumber([&] { LinearRegression(same, y, 4, a, b, se, r, t, P); }), 0);
}

TEST(OriginRegressionMatrix, ZeroColumnsAndProportionalColumns) {
    numeric::Matrix data{{1, 0, 2, 1}, {2, 0, 4, 3}, {3, 0, 6, 2}};
    // The fill of -7 marks cells that the call must not write.
    numeric::Matrix slope(4, 4, -7), prob(4, 4, -7), corr(4, 4, -7);
    OriginRegressionMatrix(data, 3, 4, slope, prob, corr);
    // Column 1 is all zeros, so its pairs would divide by zero. They get slope 0, probability 1
    // and correlation 0 instead.
    for (const auto& [i, j] : std::vector<std::pair<int, int>>{{1, 0}, {2, 1}, {3, 1}}) {
        EXPECT_EQ(slope(i, j), 0);
        EXPECT_EQ(slope(j, i), 0);
        EXPECT_EQ(prob(i, j), 1);
        EXPECT_EQ(corr(i, j), 0);
    }
    // slope(i, j) predicts column j from column i through the origin. Column 2 is twice column 0,
    // so the cross product is 28 and the squares are 56 and 14: 28 / 56 = 0.5 one way and 28 / 14
    // = 2 the other. Slopes therefore fill both triangles.
    EXPECT_DOUBLE_EQ(slope(2, 0), 0.5);
    EXPECT_DOUBLE_EQ(slope(0, 2), 2);
    EXPECT_EQ(prob(2, 0), 0);
    EXPECT_NEAR(corr(2, 0), 1, 1e-15);
    EXPECT_EQ(prob(0, 2), -7);  // upper triangle untouched
    EXPECT_EQ(slope(0, 0), -7);
}

TEST(MovingAverage, UnpaddedEndsPaddedEndsAndWindows) {
    const std::vector<double> x{1, 2, 3, 4, 5};
    std::vector<double> y;
    // Without padding the sum at an end is still divided by the full width: (1 + 2) / 3 = 1 and (4
    // + 5) / 3 = 3.
    MovingAverage(x, y, 5, 3, false);
    EXPECT_EQ(y, (std::vector<double>{1, 2, 3, 4, 3}));
    // Padding repeats the end value outside the series: (1 + 1 + 2) / 3 and (4 + 5 + 5) / 3.
    MovingAverage(x, y, 5, 3, true);
    EXPECT_DOUBLE_EQ(y[0], 4.0 / 3);
    EXPECT_DOUBLE_EQ(y[4], 14.0 / 3);
    MovingAverage(x, y, 5, 4, false);  // window i-2 .. i+1
    EXPECT_EQ(y, (std::vector<double>{0.75, 1.5, 2.5, 3.5, 3}));
    MovingAverage(x, y, 5, 1, false);
    EXPECT_EQ(y, x);
    EXPECT_EQ(ErrorNumber([&] { MovingAverage(x, y, 5, 0, false); }), 11);
}

TEST(SlidingMeanPair, SiteMeansRoundHalvesToEven) {
    std::vector<double> values{1, 2, 3, 4, 5};
    std::vector<short> sites{1, 2, 3, 4, 5};
    // Both vectors are replaced in place and shrink to 5 - 2 + 1 = 4 windows. The site means 1.5,
    // 2.5, 3.5 and 4.5 round to 2, 2, 4 and 4.
    SlidingMeanPair(values, sites, 5, 2);
    EXPECT_EQ(sites, (std::vector<short>{2, 2, 4, 4}));
    EXPECT_EQ(values, (std::vector<double>{1.5, 2.5, 3.5, 4.5}));
}

TEST(RunsTest, CountsRunsFromTheFirstValue) {
    int ones = 0, zeros = 0, runs = 0;
    double E = 0, S = 0, z = 0, P = 0;
    RunsTest({1, 1, 0, 0, 1}, ones, zeros, runs, E, S, z, P);
    EXPECT_EQ(ones, 3);
    EXPECT_EQ(zeros, 2);
    EXPECT_EQ(runs, 3);
    // The expected number of runs is 2 * 3 * 2 / 5 + 1 = 3.4.
    EXPECT_DOUBLE_EQ(E, 12.0 / 5 + 1);
    // One kind of value: no spread of the number of runs.
    EXPECT_NE(ErrorNumber([&] { RunsTest({1, 1, 1}, ones, zeros, runs, E, S, z, P); }), 0);
}

TEST(GoodnessOfFitYates, CorrectedCountsAndTheTable) {
    std::string report;
    std::vector<double> x2, g;
    GoodnessOfFitYates({10, 5}, {10, 5}, 2, 1, report, x2, g);
    // The correction of 0.5 applies even where observed equals expected: 0.5^2 / 10 = 0.025. For G
    // the count becomes 10.5, giving 2 * 10.5 * ln(10.5 / 10).
    EXPECT_DOUBLE_EQ(x2[0], 0.025);
    EXPECT_DOUBLE_EQ(g[0], 21 * std::log(1.05));
    // Searching backwards from position 0 can only match at the start, so this tests the report's
    // opening text.
    EXPECT_EQ(report.rfind("Goodness-of-fit test with Yates corection\r\n" + std::string(54, '-') +
                  "\r\n      Obs. N      Exp. N         X^2           G\r\n          10        10.0       0.025       "
                  "1.025\r\n",
                           0),
              0u);
    // A total G of 0 or less gives P(G) = 1.
    GoodnessOfFitYates({2}, {1.8}, 1, 1, report, x2, g);
    // An observed count above the expected one moves down by 0.5: 2 * 1.5 * ln(1.5 / 1.8) is about
    // -0.55.
    EXPECT_LT(g[0], 0);
    EXPECT_NE(report.find("Likelihood ratio chi-square    -0.55      1    1.0000\r\n"), std::string::npos) << report;
    EXPECT_EQ(ErrorNumber([&] { GoodnessOfFitYates({3}, {0}, 1, 1, report, x2, g); }), 11);
}

TEST(MannWhitneyTest, ReportOfTheWorkedExample) {
    double U = 0, P = 0;
    std::string report;
    MannWhitneyTest({1, 2, 3}, {4, 5, 6}, 3, 3, "first", "second", U, P, false, report);
    // U is the larger of the two statistics, 9 and 0. Only one of the 20 ways to split six ranks
    // into two threes is this extreme, hence 0.05, and 0.1 with two tails.
    EXPECT_EQ(U, 9);
    EXPECT_NEAR(P, 0.05, 1e-15);
    EXPECT_EQ(report,
              "Mann-Whitney test of two group means (one-tailed test).\r\n\r\n"
              "             first      second\r\n"
              "N                3           3\r\n"
              "Mean       2.00000     5.00000\r\n"
              "Std        1.00000     1.00000\r\n\r\n"
              "U =      9.00000\r\np =      0.05000\r\n");
    MannWhitneyTest({1, 2, 3}, {4, 5, 6}, 3, 3, "a-fifteen-chars", "b", U, P, true, report);
    EXPECT_NEAR(P, 0.1, 1e-15);
    // The fifteen-character name widens both number columns from 12 to 16 characters.
    EXPECT_NE(report.find("N     " + std::string(15, ' ') + "3" + std::string(15, ' ') + "3\r\n"), std::string::npos)
        << report;
}

TEST(MannWhitneyTest, TiesShareTheirMeanRankAndPNeverExceedsOne) {
    double U = 0, P = 0;
    std::string report;
    // Every value tied: U1 = U2 = 4.5 whatever order a sort leaves.
    MannWhitneyTest({7, 7, 7}, {7, 7, 7}, 3, 3, "a", "b", U, P, true, report);
    EXPECT_EQ(U, 4.5);
    EXPECT_LE(P, 1);
    MannWhitneyTest({1, 2, 3, 4}, {1, 2, 3, 4}, 4, 4, "a", "b", U, P, true, report);
    // U lies at the middle of its range, 4 * 4 / 2 = 8. Doubling the tail that includes the middle
    // value would exceed 1, so P has to be capped.
    EXPECT_EQ(U, 8);
    EXPECT_EQ(P, 1);
}

TEST(TwoSampleTTestReport, TheWorkedExampleWithWelchsOwnT) {
    std::string report = "kept";
    // With the flag false the report argument is left as it was.
    TwoSampleTTestReport({1, 2, 3}, {2, 4, 6}, 3, 3, false, report, "x", "y");
    EXPECT_EQ(report, "kept");
    TwoSampleTTestReport({1, 2, 3}, {2, 4, 6}, 3, 3, true, report, "x", "y");
    // The pooled variance is (1 + 4) / 2 = 2.5, so the pooled error is sqrt(2.5 * 2 / 3) = 1.2910
    // and T is -2 / 1.2910. T keeps its sign here, unlike the one from WelchTTest.
    const std::string expectedStart =
        "Two-sample T-Test between variables x and y\r\n"
        "Part I. Result of two-sample t-test.\r\n" +
        std::string(39, '=') +
        "\r\n                          x           y\r\n" + std::string(39, '-') +
        "\r\n"
        "N                         3           3\r\n"
        "Mean                 2.0000      4.0000\r\n"
        "Variance             1.0000      4.0000\r\n"
        "Pooled SE            1.2910\r\n"
        "T                   -1.5492\r\n"
        "DF[1]                     4\r\n";
    EXPECT_EQ(report.substr(0, expectedStart.size()), expectedStart);
    // Welch's degrees of freedom are (1/3 + 4/3)^2 / ((1/3)^2 / 2 + (4/3)^2 / 2) = 2.9412.
    EXPECT_NE(report.find("DF[2]                2.9412\r\n"), std::string::npos);
    EXPECT_NE(report.find("F = 4.0000 (Ratio of the large variance over the small variance)\r\nDF1 = 2\r\nDF2 = 2\r\n"),
              std::string::npos);
    EXPECT_NE(report.find("\r\n\r\n[1] Assuming equal variance.\r\n[2] Assuming unequal variance.\r\n"),
              std::string::npos);
    // Too few values, or no variance at all, end without a report.
    report = "kept";
    EXPECT_NE(ErrorNumber([&] { TwoSampleTTestReport({1}, {2, 4}, 1, 2, true, report, "x", "y"); }), 0);
    EXPECT_NE(ErrorNumber([&] { TwoSampleTTestReport({1, 1}, {2, 2}, 2, 2, true, report, "x", "y"); }), 0);
    // Values whose squares overflow have no moments.
    EXPECT_EQ(ErrorNumber([&] { TwoSampleTTestReport({1, 2e200}, {2, 3}, 2, 2, true, report, "x", "y"); }), 6);
    // This holds for the three failing calls together: none of them may write to the report before
    // raising its error.
    EXPECT_EQ(report, "kept");
}

}  // namespace
}  // namespace korvi::stats

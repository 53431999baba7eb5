/*
 * Checks the calculations behind the statistics graphs by the values they return: which types
 * exist, how an axis range and its label format follow from the data, which points and series
 * names are kept, and what the texts, statistics lines, zoom steps and box plots contain. Small
 * builders turn number lists into the vectors and one-column matrices the routines take, and the
 * same data often goes through both the X and the value axis. The tests share no state, so their
 * order is free. Many expected values sit right at a limit, so a changed comparison or rounding
 * shows up here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>

#include "foundation/RaiseError.h"
#include "../StatsTestSupport.h"
#include "stats/charts/GraphModel.h"
#include "stats/charts/mStatGraph.h"

namespace korvi::stats::charts {
namespace {

using numeric::Matrix;

std::vector<double> Sequence(double first, double last, double step = 1) {
    std::vector<double> v;
    // The small tolerance keeps `last` in the list when repeated adding overshoots it slightly.
    // `step` must be positive, or the loop does not end; a `last` below `first` gives an empty
    // list.
    for (double a = first; a <= last + 1e-12; a += step) v.push_back(a);
    return v;
}

Matrix Column(const std::vector<double>& values) {
    Matrix m(values.size(), 1);
    for (std::size_t i = 0; i < values.size(); ++i) m(i, 0) = values[i];
    return m;
}

int ErrorOf(const std::function<void()>& f) { return stats::testing::ErrorNumber(f); }

TEST(GraphTypes, ListsKeepTheirNamesAndStyles) {
    ASSERT_EQ(GraphTypeNames().size(), 22u);
    // The trailing blanks belong to the stored names and are compared too.
    EXPECT_EQ(GraphTypeNames()[0], "TwoDPie  ");
    EXPECT_EQ(GraphTypeNames()[20], "True3DScatter");
    EXPECT_EQ(GraphTypeNames()[21], "TimeSeries ");
    EXPECT_EQ(GraphStyleNames(6).size(), 8u);
    EXPECT_EQ(GraphStyleNames(17)[2], "ParametricData");
    // 0 and 23 lie just outside the 22 types; the other four are types without styles. Both cases
    // give an empty list, not an error.
    for (int t : {12, 13, 18, 19, 0, 23}) EXPECT_TRUE(GraphStyleNames(t).empty()) << t;
    EXPECT_EQ(TwoDimensionalFallback(21), 9);
    EXPECT_EQ(TwoDimensionalFallback(14), 8);
    EXPECT_FALSE(TwoDimensionalFallback(20));
    // The limits are tried at their edges: 1001 with 1 asks, 1000 with 5 does not, 1000 with 6
    // does. Type 20 has no two-dimensional fallback and is not asked about even at 100000.
    EXPECT_TRUE(AsksThreeDimensionalQuestion(21, 1001, 1));
    EXPECT_FALSE(AsksThreeDimensionalQuestion(21, 1000, 5));
    EXPECT_TRUE(AsksThreeDimensionalQuestion(4, 1000, 6));
    EXPECT_FALSE(AsksThreeDimensionalQuestion(20, 100000, 1));
}

TEST(AxisRange, WorkedExamplesOfWholeValues) {
    struct Case {
        double first, last;
        bool allowNegative;
        double minimum, maximum;
    };
    // With six ticks, 1..100 runs from 0 to 7 x 17 = 119 and -3..0 from -4 over 7 steps of 1 to 3.
    // For 0..18 the step 18 / 6 = 3 comes out even, so no seventh step is added.
    const Case cases[] = {
        {1, 100, false, 0, 119},  // d = 24 raised to 0, step 17, one step more
        {0, 18, false, 0, 18},    // span a multiple of the ticks
        {-3, 0, true, -4, 3},     // range below 4 starts 1 below the data
    };
    for (const Case& c : cases) {
        const auto x = Sequence(c.first, c.last);
        const AxisRange r = SetXAxisRange(x, static_cast<long>(x.size()), 6, c.allowNegative);
        EXPECT_EQ(r.minimum, c.minimum) << c.first << ".." << c.last;
        EXPECT_EQ(r.maximum, c.maximum) << c.first << ".." << c.last;
        EXPECT_EQ(r.format, "0");
    }
    const auto z = Sequence(0, 20);
    const AxisRange v = SetValueAxisRange(Column(z), static_cast<long>(z.size()), 1, 6, false, 3);
    EXPECT_EQ(v.minimum, 0);
    EXPECT_EQ(v.maximum, 21);
    EXPECT_EQ(v.format, "");  // whole values keep the format they had
}

TEST(AxisRange, AlwaysHoldsTheData) {
    // Values 2..3 would give an axis from 1 to 1, and all-negative values an
    // axis that ends below its start; both must show every value.
    for (const auto& x : {Sequence(2, 3), Sequence(-10, -5), std::vector<double>{5, 5, 5}, std::vector<double>{7},
                          std::vector<double>{2.5, 2.5}, std::vector<double>{-0.25, -0.125}}) {
        // Negative data must stay visible even when negative values are not allowed, so the data
        // outrank the flag.
        for (bool allowNegative : {false, true}) {
            const AxisRange r = SetXAxisRange(x, static_cast<long>(x.size()), 6, allowNegative);
            EXPECT_LE(r.minimum, *std::min_element(x.begin(), x.end())) << x[0];
            EXPECT_GE(r.maximum, *std::max_element(x.begin(), x.end())) << x[0];
            // Strictly less, because a constant or single value would otherwise give an axis of no
            // width.
            EXPECT_LT(r.minimum, r.maximum) << x[0];
            const AxisRange v = SetValueAxisRange(Column(x), static_cast<long>(x.size()), 1, 6, allowNegative, 3);
            EXPECT_LE(v.minimum, *std::min_element(x.begin(), x.end())) << x[0];
            EXPECT_GE(v.maximum, *std::max_element(x.begin(), x.end())) << x[0];
            EXPECT_LT(v.minimum, v.maximum) << x[0];
        }
    }
}

TEST(AxisRange, FractionalValuesAndTheLabelFormat) {
    const std::vector<double> z{0.5, 1.2, 2.61};
    const AxisRange v = SetValueAxisRange(Column(z), 3, 1, 6, false, 3);
    EXPECT_DOUBLE_EQ(v.minimum, 0.447);
    EXPECT_DOUBLE_EQ(v.maximum, 2.61);
    EXPECT_EQ(v.format, "0.00");
    // The limit at 10 is exclusive: 10.5 needs no decimals, 10 itself gets one. Negative input
    // does not fail but gets four.
    EXPECT_EQ(ChooseLabelFormat(10.5).format, "0");
    EXPECT_EQ(ChooseLabelFormat(10).format, "0.0");
    EXPECT_EQ(ChooseLabelFormat(0.05).decimals, 3);
    EXPECT_EQ(ChooseLabelFormat(-3).format, "0.0000");
    EXPECT_EQ(LabelFormatOfDecimals(0), "0");
    EXPECT_EQ(LabelFormatOfDecimals(3), "0.000");
    EXPECT_EQ(DecimalsOfLabelFormat("0.00"), 2);
}

TEST(AxisRange, NonFiniteValuesArePassedOverAndNoValueGivesAnEmptyFrame) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> x{nan, 1, inf, 3, -inf};
    const AxisRange r = SetXAxisRange(x, 5, 6, false);
    // The infinities must not stretch the axis either: only 1 and 3 count. When nothing finite is
    // left, hasData is false and the limits are not to be used.
    EXPECT_TRUE(r.hasData);
    EXPECT_LE(r.minimum, 1);
    EXPECT_GE(r.maximum, 3);
    EXPECT_FALSE(SetXAxisRange({}, 0, 6, false).hasData);
    EXPECT_FALSE(SetValueAxisRange(Column({nan, inf}), 2, 1, 6, true, 3).hasData);
    // A count of 6 for five values is refused instead of reading past the end.
    EXPECT_EQ(ErrorOf([&] { SetXAxisRange(x, 6, 6, false); }), errnum::SubscriptOutOfRange);
}

TEST(AxisRange, LogarithmicAxesUseThePositiveValuesOnly) {
    const auto r = LogAxisRange({-5, 0, 3, 250});
    ASSERT_TRUE(r);
    // The limits widen to whole powers of ten: 3 goes down to 1 and 250 up to 1000. A lone 10 is
    // itself a power, so its upper limit moves on to 100 to keep some width.
    EXPECT_EQ(r->minimum, 1);
    EXPECT_EQ(r->maximum, 1000);
    EXPECT_FALSE(LogAxisRange({-1, 0}));
    EXPECT_EQ(LogAxisRange({10})->maximum, 100);
    EXPECT_TRUE(LogAxesOf(7).value && !LogAxesOf(7).x);
    EXPECT_TRUE(LogAxesOf(16).x && !LogAxesOf(16).value);
}

TEST(GraphData, LargeInputsAreSampledInAscendingOrder) {
    const long n = 40000;
    std::vector<double> x(n);
    std::iota(x.begin(), x.end(), 0.0);
    // x and z hold the same numbers, so any point whose two values were taken from different rows
    // would show below.
    const GraphData data = KeepGraphData(x, Column(x), n, 1, "X", "Z", nullptr, nullptr);
    ASSERT_EQ(data.points(), kMaxDrawnPoints);
    EXPECT_TRUE(std::is_sorted(data.x.begin(), data.x.end()));
    EXPECT_EQ(std::adjacent_find(data.x.begin(), data.x.end()), data.x.end());  // distinct points
    for (long k = 0; k < data.points(); k += 997) EXPECT_EQ(data.z(k, 0), data.x[k]);
    // Below the limit nothing is sampled: every index is kept, counted from 0.
    EXPECT_EQ(DrawnPointIndexes(3), (std::vector<long>{0, 1, 2}));
}

TEST(GraphData, SeriesNamesFollowTheLegendOrTheZName) {
    const std::vector<double> x{1, 2};
    Matrix z(2, 3, 0.5);
    EXPECT_EQ(KeepGraphData(x, z, 2, 3, "X", "Rate", nullptr, nullptr).seriesNames,
              (std::vector<std::string>{"Rate1", "Rate2", "Rate3"}));
    const std::vector<std::string> legend{"a", "b"};
    // A legend shorter than the series is filled up from the Z name, numbered by the position of
    // the series, hence Rate3 and not Rate1. A single series takes the plain Z name and passes
    // over the legend.
    EXPECT_EQ(KeepGraphData(x, z, 2, 3, "X", "Rate", &legend, nullptr).seriesNames,
              (std::vector<std::string>{"a", "b", "Rate3"}));
    EXPECT_EQ(KeepGraphData(x, z, 2, 1, "X", "Rate", &legend, nullptr).seriesNames,
              (std::vector<std::string>{"Rate"}));
    // One label for two points is an error, as is a count of 3 for two rows; zero series raises a
    // different number.
    const std::vector<std::string> labels{"s1"};
    EXPECT_EQ(ErrorOf([&] { KeepGraphData(x, z, 2, 1, "X", "Z", nullptr, &labels); }), errnum::SubscriptOutOfRange);
    EXPECT_EQ(ErrorOf([&] { KeepGraphData(x, z, 3, 1, "X", "Z", nullptr, nullptr); }), errnum::SubscriptOutOfRange);
    EXPECT_EQ(ErrorOf([&] { KeepGraphData(x, z, 2, 0, "X", "Z", nullptr, nullptr); }), errnum::InvalidCall);
}

TEST(GraphTexts, TableAndPointReport) {
    const Matrix z{{0.5}, {0.25}};
    EXPECT_EQ(FormatGraphTable(z, 2, 1, {1, 2}, 8, "Site", {"seq1"}, 15),
              "Site\tseq1\n1.00000000\t0.50000000\n2.00000000\t0.25000000\n");
    const std::string longName(40, 'n');
    // Neither the 40-character name nor the number is cut, although the last argument is only 1.
    EXPECT_EQ(FormatGraphTable(Matrix{{1234.5}}, 1, 1, {-1}, 2, "X", {longName}, 1),
              "X\t" + longName + "\n-1.00\t1234.50\n");
    GraphData data;
    data.x = {12, 12.5};
    data.z = Matrix{{0.25, 1}, {0.5, 2}};
    data.seriesNames = {"Rate1", "Rate2"};
    EXPECT_EQ(PointReportText(data, 1, 1, 0), "Rate1\r\n(12, 0.25000)");
    EXPECT_EQ(PointReportText(data, 2, 2, 1), "Rate2\r\n(12.5, 2.00000)");  // fractional X keeps its decimals
    // Numbers count from 1, so 3 is past both the two points and the two series; the answer is no
    // text, not an error.
    EXPECT_FALSE(PointReportText(data, 3, 1, 0));
    EXPECT_FALSE(PointReportText(data, 1, 3, 0));
}

TEST(GraphTexts, OneParserForLimitsAndDigits) {
    EXPECT_EQ(ParseAxisNumber("2.5"), 2.5);
    EXPECT_EQ(ParseAxisNumber(" -1e3 "), -1000);
    EXPECT_EQ(ParseAxisNumber("+4"), 4);
    // The whole text has to be a finite number: a decimal comma, trailing letters and the words
    // inf and nan are refused.
    for (const char* bad : {"", "  ", "abc", "2,5", "1.5x", "inf", "nan"}) EXPECT_FALSE(ParseAxisNumber(bad)) << bad;
    EXPECT_EQ(ParseLabelDigits("3"), 3);
    EXPECT_EQ(ParseLabelDigits("0"), 0);
    // Digits are rounded to a whole number and capped at 15, while a negative count is refused,
    // not raised to 0.
    EXPECT_EQ(ParseLabelDigits("2.6"), 3);
    EXPECT_EQ(ParseLabelDigits("99999"), 15);
    EXPECT_FALSE(ParseLabelDigits("-1"));
    EXPECT_FALSE(ParseLabelDigits("x"));
}

TEST(StatisticsLines, MeanExtremesSpreadAndBestFit) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The pair with the missing value drops out, leaving 3, 5, 9, 11: mean 28 / 4 = 7, squared
    // deviations 16 + 4 + 4 + 16 = 40 over n - 1 = 3. The four points lie on z = 2x + 1.
    const StatLines s = SeriesStatLines({1, 2, 3, 4, 5}, {3, 5, nan, 9, 11});
    ASSERT_TRUE(s.valid);
    EXPECT_DOUBLE_EQ(s.mean, 7);
    EXPECT_EQ(s.minimum, 3);
    EXPECT_EQ(s.maximum, 11);
    EXPECT_NEAR(s.sd, std::sqrt(40.0 / 3), 1e-12);
    ASSERT_TRUE(s.hasFit);
    EXPECT_NEAR(s.slope, 2, 1e-12);
    EXPECT_NEAR(s.intercept, 1, 1e-12);
    // One point has no spread and fixes no line, so sd is 0 instead of 0 / 0 and there is no fit.
    const StatLines one = SeriesStatLines({4}, {2});
    EXPECT_TRUE(one.valid);
    EXPECT_EQ(one.sd, 0);
    EXPECT_FALSE(one.hasFit);
    EXPECT_FALSE(SeriesStatLines({}, {}).valid);
}

TEST(Zoom, FactorsCompoundAndScrollRanges) {
    double f = 1;
    f = NextZoomFactor(f, true);
    EXPECT_DOUBLE_EQ(f, 1.1);
    f = NextZoomFactor(f, true);
    f = NextZoomFactor(f, true);
    EXPECT_DOUBLE_EQ(f, 1.1 * 1.1 * 1.1);
    // Changing direction starts afresh: from 1.331 zooming out gives 0.9, not 1.331 x 0.9, and
    // from 0.81 zooming in gives 1.1.
    EXPECT_DOUBLE_EQ(NextZoomFactor(f, false), 0.9);
    EXPECT_DOUBLE_EQ(NextZoomFactor(0.9, false), 0.81);
    EXPECT_DOUBLE_EQ(NextZoomFactor(0.81, true), 1.1);
    const ScrollRange small = ScrollRangeForExcess(500);
    EXPECT_EQ(small.maximum, 500);
    EXPECT_EQ(small.largeStep, 51);
    EXPECT_EQ(small.smallStep, 6);
    // The steps follow from the capped maximum, not from 40000: 32767 / 10 and / 100 in whole
    // numbers, plus 1, give 3277 and 328. The added 1 keeps a step above 0 for a small excess.
    const ScrollRange big = ScrollRangeForExcess(40000);
    EXPECT_EQ(big.maximum, 32767);
    EXPECT_EQ(big.largeStep, 3277);
    EXPECT_EQ(big.smallStep, 328);
    EXPECT_EQ(ScrollRangeForExcess(-3).maximum, 0);
}

TEST(BoxPlot, QuartilesAreMediansOfTheHalves) {
    struct Case {
        int n;
        double median, lower, upper;
    };
    // For an odd count the median belongs to neither half: 1..9 has the halves 1..4 and 6..9,
    // hence 2.5 and 7.5. For 1..8 the halves are 1..4 and 5..8.
    for (const Case& c : {Case{9, 5, 2.5, 7.5}, Case{7, 4, 2, 6}, Case{8, 4.5, 2.5, 6.5}, Case{6, 3.5, 2, 5}}) {
        std::vector<double> v = Sequence(1, c.n);
        std::reverse(v.begin(), v.end());  // the routine sorts its own copy
        const BoxStats s = BoxStatsOfGroup(v);
        EXPECT_EQ(s.median, c.median) << c.n;
        EXPECT_EQ(s.lowerQuartile, c.lower) << c.n;
        EXPECT_EQ(s.upperQuartile, c.upper) << c.n;
        EXPECT_EQ(s.minimum, 1);
        EXPECT_EQ(s.maximum, c.n);
        EXPECT_EQ(s.low2, 1);
        EXPECT_EQ(s.high9, c.n);
    }
    // Each value equals its rank from 0, so the results show how far in from the ends they are
    // taken: one place for low2 and high2, four for low9 and high9.
    const BoxStats fifty = BoxStatsOfGroup(Sequence(0, 49));
    EXPECT_EQ(fifty.low2, 1);
    EXPECT_EQ(fifty.high2, 48);
    EXPECT_EQ(fifty.low9, 4);
    EXPECT_EQ(fifty.high9, 45);
}

TEST(BoxPlot, GroupsFollowEachOtherAndSmallGroupsAreSafe) {
    std::vector<double> med, lq, uq, l2, h2, l9, h9, mn, mx;
    // The counts cut the list in order: 5, 1, 3, then 10, 20, then 42, then nothing. In the pair
    // each half is one value, so the quartiles are 10 and 20.
    BoxPlotStats({5, 1, 3, 10, 20, 42}, 4, {3, 2, 1, 0}, med, lq, uq, l2, h2, l9, h9, mn, mx);
    ASSERT_EQ(med.size(), 4u);
    EXPECT_EQ(med[0], 3);
    EXPECT_EQ(med[1], 15);
    EXPECT_EQ(lq[1], 10);
    EXPECT_EQ(uq[1], 20);
    EXPECT_EQ(med[2], 42);  // one observation: every value is that observation
    EXPECT_EQ(lq[2], 42);
    EXPECT_EQ(mx[2], 42);
    EXPECT_TRUE(std::isnan(med[3]));  // none: no value at all
    // The counts must not ask for more observations than the list holds: 3 of 2 is an error.
    EXPECT_EQ(ErrorOf([&] { BoxPlotStats({1, 2}, 1, {3}, med, lq, uq, l2, h2, l9, h9, mn, mx); }),
              errnum::SubscriptOutOfRange);
}

}  // namespace
}  // namespace korvi::stats::charts

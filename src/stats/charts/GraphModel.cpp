/*
 * Holds the calculations and texts behind the graph window: type and style tables, axis ranges,
 * point sampling, table and point texts, number parsing, trend statistics, and zoom and scroll
 * steps. KeepGraphData checks the caller's arrays and copies the points to be drawn into a
 * GraphData, which column and PointReportText then read. The axis functions collect their values
 * in an Extremes and pick the whole-number or the fractional rule from what it found. Values that
 * are not finite are left out of axis ranges and statistics, but are kept in the copied data.
 */
#include "stats/charts/GraphModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "numeric/DataTool.h"
#include "stats/StatDescriptive.h"

namespace korvi::stats::charts {

namespace {

// Lives at namespace level because GraphStyleNames returns a reference, which must outlive the
// call.
const std::vector<std::string> kNoStyles;

// Running minimum and maximum of the finite values. The limits start at opposite infinities so
// that the first value sets both; they mean nothing until any is true, so callers test that first.
// whole stays true while no added value has a fraction.
struct Extremes {
    double minimum = std::numeric_limits<double>::infinity();
    double maximum = -std::numeric_limits<double>::infinity();
    bool whole = true;
    bool any = false;
    void add(double v) {
        if (!std::isfinite(v)) return;
        any = true;
        minimum = std::min(minimum, v);
        maximum = std::max(maximum, v);
        if (v != std::round(v)) whole = false;
    }
};

// Halves round away from zero, as std::round does. With one decimal, 2.34 becomes 23.4, then 23,
// then 2.3.
double RoundTo(double v, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(v * scale) / scale;
}

// The rule for whole values: start a quarter of the range (at least 1) below
// the data, then whole steps of about span / t. A negative start is cut to 0
// only when the data themselves are not negative, and the end reaches the
// data whatever the rounding of the step.
AxisRange WholeRange(const Extremes& e, int ticks, bool allowNegative) {
    AxisRange r;
    r.hasData = true;
    const double range = e.maximum - e.minimum;
    // Data from 10 to 50 with 5 ticks give d = 10, a start of 0, a span of 50 and a step of 10.
    // The ticks divide the span evenly, so the end is 50; with a maximum of 51 they do not, and
    // one more step makes it 60.
    const double d = std::floor(range / 4);
    r.minimum = d >= 1 ? e.minimum - d : e.minimum - 1;
    if (!allowNegative && r.minimum < 0 && e.minimum >= 0) r.minimum = 0;
    const double span = e.maximum - r.minimum;
    // The step is rounded to a whole number and may come out short: a span of 14 over 10 ticks
    // gives step 1 and an end only 11 above the start. The loop below then adds steps until the
    // data maximum is reached. ticks must be above 0.
    const double step = std::max(1.0, std::floor(span / ticks + 0.5));
    r.maximum = r.minimum + step * (std::fmod(span, ticks) == 0 ? ticks : ticks + 1);
    while (r.maximum < e.maximum) r.maximum += step;
    return r;
}

// The rule for fractional values: start a fortieth of the range and half a
// unit of the last decimal below the data; the end is the data maximum.
AxisRange FractionalRange(const Extremes& e, int decimals, bool allowNegative) {
    AxisRange r;
    r.hasData = true;
    // Data from 1.2 to 3.2 with one decimal start at 1.2 - 0.05 - 0.05 = 1.1. The half unit taken
    // off makes up for rounding to the nearest unit, which could otherwise lift the start above
    // the smallest value; the loop below catches what floating-point error leaves.
    const double unit = std::pow(10.0, -decimals);
    const double range = e.maximum - e.minimum;
    r.minimum = RoundTo(e.minimum - range / 40 - 0.5 * unit, decimals);
    if (!allowNegative && r.minimum < 0 && e.minimum >= 0) r.minimum = 0;
    while (r.minimum > e.minimum) r.minimum -= unit;
    r.maximum = e.maximum;
    // Data holding a single value can put start and end on the same number; one unit of width
    // keeps the axis from collapsing.
    if (r.maximum <= r.minimum) r.maximum = r.minimum + unit;
    return r;
}

// The wide field leaves room for long numbers and its padding is trimmed off again. Infinities and
// NaN bypass the fixed format.
std::string FixedText(double value, int decimals) {
    if (!std::isfinite(value)) return PlainNumberText(value);
    return TrimBlanks(FormatNumFixed(value, 40, decimals));
}

}  // namespace

const char* const kThreeDQuestion =
    "The three dimensional drawing may be quite slow. Are you willing to wait?\r\n\r\n"
    "Click Yes if you are willing to wait, or click no to do a 2-D chart.";

// Several names carry trailing blanks as part of the string, so a comparison with plain text has
// to trim them.
const std::vector<std::string>& GraphTypeNames() {
    static const std::vector<std::string> names = {
        "TwoDPie  ", "ThreeDPie",  "TwoDBar  ", "ThreeDBar", "Gantt    ",   "Lines    ",     "LogLin   ", "TwoDArea ",
        "TwoDScatter", "Polar    ", "HiLow    ", "Bubble   ", "Tape     ", "ThreeDArea", "LogLog   ",  "LinLog   ",
        "BoxWhisker", "OpenHiLow", "CandleStick", "True3DSurface", "True3DScatter", "TimeSeries "};
    return names;
}

// Related types share one list, for instance the four line types with linear or logarithmic axes.
// Bubble, Tape, OpenHiLow and CandleStick have no styles and reach the default, as does any
// unknown number. The lists are static, so the returned reference stays valid and style positions
// stay fixed.
const std::vector<std::string>& GraphStyleNames(int graphType) {
    static const std::vector<std::string> pie = {"LinesLoinLabelsToPie",
                                                 "NoLabelLines",
                                                 "ColoredLabels",
                                                 "ColoredLabelsWithoutLines",
                                                 "PercentageLabels",
                                                 "PercentageLabelsWithoutLines",
                                                 "ColoredPercentageLabels",
                                                 "ColoredPercentageLabelsWithoutLines"};
    static const std::vector<std::string> bar = {"VerticalBarsClustered", "Horizontal",         "Stacked",
                                                 "HorizontalStacked",     "StackedPercentage", "HorizontalStackedPercentage"};
    static const std::vector<std::string> gantt = {"AdjacentBars", "SpacedBars"};
    static const std::vector<std::string> lines = {"LinesOnly", "Symbols", "SticksBetweenPointsAndYOrigin",
                                                   "SticksAndSymbols", "Lines", "LinesAndSymbols", "LinesAndSticks",
                                                   "LinesSticksAndSymbols"};
    static const std::vector<std::string> area = {"Stacked", "Absolute", "StackedPercentage", "StackedSemiLogarithmic",
                                                  "AbsoluteSemiLogarithmic"};
    static const std::vector<std::string> scatter = {"SymbolsOnlyDefault", "CurveOnly", "SymbolsOnly",
                                                     "CurveAndSymbols"};
    static const std::vector<std::string> polar = {"LinesOnly", "Symbols", "SticksBetweenPointsAndOrigin",
                                                   "SticksAndSymbols", "Lines", "LinesAndSymbols", "LinesAndSticks",
                                                   "LinesSticksAndSymbols"};
    static const std::vector<std::string> hilow = {"OpenDefault", "NoOpenCloseBars", "NoHighLowBars", "NoBars"};
    static const std::vector<std::string> area3 = {"Stacked", "Absolute", "StackedPercentage"};
    static const std::vector<std::string> box = {"RawDataSamplesDrawn", "RawDataNosamplesDrawn", "ParametricData"};
    static const std::vector<std::string> surface = {"FilledPanelsAndBoundaryLines",
                                                     "BoundaryLinesOnly",
                                                     "FilledPanelsOnly",
                                                     "FilledPanelsAndBoundaryLinesWithSideWall",
                                                     "BoundaryLinesOnlyWithSideWall",
                                                     "FilledPanelsOnlyWithSideWall"};
    static const std::vector<std::string> scatter3 = {"SymbolsOnly", "VerticalSticksAndSymbols",
                                                      "SymbolsAndLinesBetweenPoints",
                                                      "SymbolsVerticalSticksAndLinesBetweenPoints"};
    static const std::vector<std::string> series = {"SymbolsOnly", "ContinuousLine"};
    using namespace graphtype;
    switch (graphType) {
        case TwoDPie: case ThreeDPie: return pie;
        case TwoDBar: case ThreeDBar: return bar;
        case Gantt: return gantt;
        case Lines: case LogLin: case LogLog: case LinLog: return lines;
        case TwoDArea: return area;
        case TwoDScatter: return scatter;
        case Polar: return polar;
        case HiLow: return hilow;
        case ThreeDArea: return area3;
        case BoxWhisker: return box;
        case True3DSurface: return surface;
        case True3DScatter: return scatter3;
        case TimeSeries: return series;
        default: return kNoStyles;
    }
}

// True3DSurface has no flat counterpart and yields nullopt like the flat types, which also keeps
// AsksThreeDimensionalQuestion from asking about it.
std::optional<int> TwoDimensionalFallback(int graphType) {
    using namespace graphtype;
    switch (graphType) {
        case ThreeDPie: return TwoDPie;
        case ThreeDBar: return TwoDBar;
        case ThreeDArea: return TwoDArea;
        case True3DScatter: return TwoDScatter;
        default: return std::nullopt;
    }
}

bool AsksThreeDimensionalQuestion(int graphType, long points, long series) {
    if (!TwoDimensionalFallback(graphType)) return false;
    // The product is formed in double so that large counts cannot overflow a long. The limits
    // themselves do not ask: 1000 points in 5 series pass without the question, while 600 points
    // in 9 series make 5400 and bring it up.
    return static_cast<double>(points) * series > 5000 || points > 1000 || series > 1000;
}

LogAxes LogAxesOf(int graphType) {
    using namespace graphtype;
    switch (graphType) {
        case LogLin: return {false, true};
        case LogLog: return {true, true};
        case LinLog: return {true, false};
        default: return {};
    }
}

// Smaller values get more decimals. The bounds are exclusive, so exactly 10 still gets one decimal
// and 0.5 gets two. Zero and every negative value fall through to four, which is why SetXAxisRange
// passes a magnitude.
LabelFormat ChooseLabelFormat(double v) {
    if (v > 10) return {0, "0"};
    if (v > 1) return {1, "0.0"};
    if (v > 0.1) return {2, "0.00"};
    if (v > 0.01) return {3, "0.000"};
    return {4, "0.0000"};
}

std::string LabelFormatOfDecimals(int decimals) {
    return decimals <= 0 ? std::string("0") : "0." + std::string(static_cast<std::size_t>(decimals), '0');
}

// Reverses LabelFormatOfDecimals by counting the characters after the point: "0.000" gives 3, and
// "0" without a point gives 0.
int DecimalsOfLabelFormat(const std::string& format) {
    const auto point = format.find('.');
    return point == std::string::npos ? 0 : static_cast<int>(format.size() - point - 1);
}

// Only the first n values count, and n is checked against the vector before any is read. With no
// finite value among them the result is a placeholder axis from 0 to 1 with hasData false. One
// fractional value is enough to move the whole axis to the fractional rule.
AxisRange SetXAxisRange(const std::vector<double>& x, long n, int ticks, bool allowNegative) {
    if (n < 0 || static_cast<std::size_t>(n) > x.size()) RaiseError(errnum::SubscriptOutOfRange, "SetXAxisRange");
    Extremes e;
    for (long i = 0; i < n; ++i) e.add(x[i]);
    if (!e.any) return {0, 1, "0", false};
    if (e.whole) {
        AxisRange r = WholeRange(e, ticks, allowNegative);
        r.format = "0";
        return r;
    }
    // The format follows the size of the values themselves.
    const LabelFormat f = ChooseLabelFormat(std::max(std::fabs(e.minimum), std::fabs(e.maximum)));
    AxisRange r = FractionalRange(e, f.decimals, allowNegative);
    r.format = f.format;
    return r;
}

AxisRange SetValueAxisRange(const numeric::Matrix& z, long rows, long cols, int ticks, bool allowNegative,
                            int decimals) {
    if (rows < 0 || cols < 0 || static_cast<std::size_t>(rows) > z.rows() || static_cast<std::size_t>(cols) > z.cols())
        RaiseError(errnum::SubscriptOutOfRange, "SetValueAxisRange");
    Extremes e;
    for (long i = 0; i < rows; ++i)
        for (long j = 0; j < cols; ++j) e.add(z(i, j));
    if (!e.any) return {0, 1, "", false};
    if (e.whole) return WholeRange(e, ticks, allowNegative);
    // Here decimals comes from the caller and sets how finely the start is rounded, whereas the
    // label format follows from the start that results: a start of 1.1 gets "0.0".
    AxisRange r = FractionalRange(e, decimals, allowNegative);
    r.format = ChooseLabelFormat(r.minimum).format;
    return r;
}

// Widens the range to whole powers of ten: values from 3 to 250 give 1 to 1000. Zero and negative
// values have no logarithm and are skipped, and nullopt tells the caller that nothing positive was
// left.
std::optional<AxisRange> LogAxisRange(const std::vector<double>& values) {
    Extremes e;
    for (double v : values)
        if (v > 0) e.add(v);
    if (!e.any) return std::nullopt;
    AxisRange r;
    r.hasData = true;
    r.minimum = std::pow(10.0, std::floor(std::log10(e.minimum)));
    r.maximum = std::pow(10.0, std::ceil(std::log10(e.maximum)));
    // When all positive values equal one power of ten, floor and ceil meet; one decade is added,
    // so 10 alone gives 10 to 100.
    if (r.maximum <= r.minimum) r.maximum = r.minimum * 10;
    return r;
}

// Up to limit points, every index is returned in order, and a count of 0 or less gives an empty
// list. Above it, the first limit entries of a random permutation are taken, so no point is picked
// twice and repeated calls may pick different ones. limit must not be negative.
std::vector<long> DrawnPointIndexes(long count, long limit) {
    std::vector<long> kept;
    if (count <= limit) {
        kept.resize(static_cast<std::size_t>(std::max(0L, count)));
        for (long i = 0; i < count; ++i) kept[i] = i;
        return kept;
    }
    const std::vector<int> order = numeric::RandomPermutation(static_cast<int>(count - 1));
    kept.assign(order.begin(), order.begin() + limit);
    // Sorting puts the sampled points back in data order; lines drawn through them would otherwise
    // jump back and forth.
    std::sort(kept.begin(), kept.end());
    return kept;
}

std::vector<double> GraphData::column(long j) const {
    std::vector<double> values(z.rows());
    for (std::size_t i = 0; i < z.rows(); ++i) values[i] = z(i, j);
    return values;
}

// A single series takes the bare name, while several are numbered from 1: "Y" with three series
// gives Y1, Y2 and Y3.
std::vector<std::string> DefaultSeriesNames(const std::string& zName, int numDV) {
    if (numDV == 1) return {zName};
    std::vector<std::string> names;
    for (int j = 1; j <= numDV; ++j) names.push_back(zName + std::to_string(j));
    return names;
}

// The arguments are checked in full before anything is copied: a negative count or no series is an
// invalid call, and arrays shorter than the counts are a subscript error. Zero points are allowed
// and give empty data. The result owns copies, so the caller's arrays may change afterwards.
GraphData KeepGraphData(const std::vector<double>& xArray, const numeric::Matrix& zMatrix, long xCount, int numDV,
                        const std::string& xName, const std::string& zName,
                        const std::vector<std::string>* inLegend, const std::vector<std::string>* dataLabel,
                        long limit) {
    if (xCount < 0 || numDV < 1) RaiseError(errnum::InvalidCall, "DrawGraph");
    if (static_cast<std::size_t>(xCount) > xArray.size() || static_cast<std::size_t>(xCount) > zMatrix.rows() ||
        static_cast<std::size_t>(numDV) > zMatrix.cols() ||
        (dataLabel && static_cast<std::size_t>(xCount) > dataLabel->size()))
        RaiseError(errnum::SubscriptOutOfRange, "DrawGraph");
    GraphData data;
    // Below the limit every point is kept and no index list is built (a
    // million points would cost eight megabytes of it).
    const bool sampled = xCount > limit;
    const std::vector<long> kept = sampled ? DrawnPointIndexes(xCount, limit) : std::vector<long>{};
    const std::size_t count = sampled ? kept.size() : static_cast<std::size_t>(xCount);
    data.x.resize(count);
    data.z.reset(count, static_cast<std::size_t>(numDV));
    for (std::size_t k = 0; k < count; ++k) {
        // One source index serves the X value, the matrix row and the label, which keeps the three
        // aligned when points are sampled.
        const long from = sampled ? kept[k] : static_cast<long>(k);
        data.x[k] = xArray[from];
        for (int j = 0; j < numDV; ++j) data.z(k, j) = zMatrix(from, j);
        if (dataLabel) data.dataLabels.push_back((*dataLabel)[from]);
    }
    data.xName = xName;
    data.zName = zName;
    // The default names come first so that the legend only has to overwrite what it supplies. A
    // single series keeps zName even when a legend is given.
    data.seriesNames = DefaultSeriesNames(zName, numDV);
    // A legend short of names keeps the default name of each series it lacks.
    if (numDV > 1 && inLegend)
        for (int j = 0; j < numDV && j < static_cast<int>(inLegend->size()); ++j) data.seriesNames[j] = (*inLegend)[j];
    return data;
}

// Writes a header line and one line per point, with tabs between cells and a bare line feed at
// each end. All sizes are checked up front because the loops index without checks.
std::string FormatGraphTable(const numeric::Matrix& z, long rows, long cols, const std::vector<double>& x,
                             int decimals, const std::string& xHeader, const std::vector<std::string>& names,
                             int cellWidth) {
    if (rows < 0 || cols < 0 || static_cast<std::size_t>(rows) > z.rows() ||
        static_cast<std::size_t>(cols) > z.cols() || static_cast<std::size_t>(rows) > x.size() ||
        static_cast<std::size_t>(cols) > names.size())
        RaiseError(errnum::SubscriptOutOfRange, "FormatGraphTable");
    std::string text;
    // cellWidth only sizes this reservation and does not pad the cells; an estimate that is too
    // small costs a reallocation, not text.
    text.reserve(static_cast<std::size_t>(rows + 1) * (cols + 1) * (std::max(cellWidth, 1) + 1));
    text += xHeader;
    for (long j = 0; j < cols; ++j) text += '\t' + names[j];
    text += '\n';
    for (long i = 0; i < rows; ++i) {
        text += FixedText(x[i], decimals);
        for (long j = 0; j < cols; ++j) text += '\t' + FixedText(z(i, j), decimals);
        text += '\n';
    }
    return text;
}

// series and point count from 1, hence the subtractions below. A position outside the data gives
// nullopt, and a series without a name is reported with an empty one. The X value uses the
// caller's decimals, the series value a fixed five.
std::optional<std::string> PointReportText(const GraphData& data, int series, long point, int xDecimals) {
    if (series < 1 || series > data.series() || point < 1 || point > data.points()) return std::nullopt;
    const std::string name =
        series <= static_cast<int>(data.seriesNames.size()) ? data.seriesNames[series - 1] : std::string();
    return name + "\r\n(" + FixedText(data.x[point - 1], xDecimals) + ", " +
           FixedText(data.z(point - 1, series - 1), 5) + ")";
}

std::optional<double> ParseAxisNumber(const std::string& text) { return FiniteNumber(TrimBlanks(text)); }

std::optional<int> ParseLabelDigits(const std::string& text) {
    const auto value = ParseAxisNumber(text);
    if (!value) return std::nullopt;
    // Under the default rounding mode halves go to the even number, so "2.5" gives 2 and "3.5"
    // gives 4. An entry of -0.4 rounds to zero and is accepted.
    const double digits = std::nearbyint(*value);
    if (digits < 0) return std::nullopt;
    // The cap is applied while the number is still a double, so a huge entry becomes 15 instead of
    // overflowing the int.
    return static_cast<int>(std::min(digits, 15.0));
}

// A point counts only when both its X and its value are finite, so the mean and the limits also
// leave out values whose X is unusable. When no point is left, the result is returned before valid
// is set.
StatLines SeriesStatLines(const std::vector<double>& x, const std::vector<double>& values) {
    std::vector<double> xs, ys;
    for (std::size_t i = 0; i < values.size() && i < x.size(); ++i)
        if (std::isfinite(x[i]) && std::isfinite(values[i])) xs.push_back(x[i]), ys.push_back(values[i]);
    StatLines s;
    const int n = static_cast<int>(ys.size());
    if (n == 0) return s;
    s.valid = true;
    // The mean has to be known before the sums for the fitted line, which use s.mean.
    MeanStdDev(ys, n, s.mean, s.sd);
    s.minimum = *std::min_element(ys.begin(), ys.end());
    s.maximum = *std::max_element(ys.begin(), ys.end());
    double meanX = 0;
    for (double v : xs) meanX += v;
    meanX /= n;
    // Least-squares line through the kept points: X of 1, 2, 3 with values 2, 4, 6 give sxx = 2,
    // sxy = 4, slope 2 and intercept 4 - 2 * 2 = 0. If every X is the same, sxx is 0, no slope
    // exists and hasFit is not set.
    double sxx = 0, sxy = 0;
    for (int i = 0; i < n; ++i) sxx += (xs[i] - meanX) * (xs[i] - meanX), sxy += (xs[i] - meanX) * (ys[i] - s.mean);
    if (sxx > 0) {
        s.hasFit = true;
        s.slope = sxy / sxx;
        s.intercept = s.mean - s.slope * meanX;
    }
    return s;
}

// Repeated steps in one direction compound, as 1.1 then 1.21, but a change of direction starts
// again from 1: narrowing after 1.21 gives 0.9, not 1.089.
double NextZoomFactor(double factor, bool widen) {
    if (widen) return std::max(factor, 1.0) * 1.1;
    return std::min(factor, 1.0) * 0.9;
}

ScrollRange ScrollRangeForExcess(double excess) {
    ScrollRange r;
    // Written as a negated comparison so that NaN is turned away together with an excess below 1;
    // both return the default range.
    if (!(excess >= 1)) return r;
    // The cap comes before rounding so that the result fits an int. An excess of 250 gives a
    // maximum of 250, a large step of 26 and a small step of 3; the added 1 keeps both steps above
    // zero for short ranges.
    r.maximum = static_cast<int>(std::lround(std::min(excess, 32767.0)));
    r.largeStep = r.maximum / 10 + 1;
    r.smallStep = r.maximum / 100 + 1;
    return r;
}

}  // namespace korvi::stats::charts

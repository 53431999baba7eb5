#pragma once
// The graph layer of the graph window: the 22 graph types and their styles,
// the data a drawing keeps, the axis-range and label-format rules, the
// statistics lines, the table and point texts, and the zoom arithmetic. Plain
// code, so every rule is tested without a display; the window only maps the
// results onto the plotting library.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "numeric/Matrix.h"

namespace korvi::stats::charts {

inline constexpr int kFirstGraphType = 1;
inline constexpr int kLastGraphType = 22;
// Larger inputs are drawn from a sample of this many points.
inline constexpr long kMaxDrawnPoints = 32767;

// Graph types by number, as the type list names them.
namespace graphtype {
inline constexpr int TwoDPie = 1, ThreeDPie = 2, TwoDBar = 3, ThreeDBar = 4, Gantt = 5, Lines = 6, LogLin = 7,
                     TwoDArea = 8, TwoDScatter = 9, Polar = 10, HiLow = 11, Bubble = 12, Tape = 13,
                     ThreeDArea = 14, LogLog = 15, LinLog = 16, BoxWhisker = 17, OpenHiLow = 18, CandleStick = 19,
                     True3DSurface = 20, True3DScatter = 21, TimeSeries = 22;
}

// The 22 entries of the type list, entry n - 1 for type n, trailing blanks kept.
const std::vector<std::string>& GraphTypeNames();
// The style list of a type; empty for types without styles and numbers outside 1..22.
const std::vector<std::string>& GraphStyleNames(int graphType);

// The two-dimensional type offered in place of a slow three-dimensional one,
// or nothing when the type is never questioned.
std::optional<int> TwoDimensionalFallback(int graphType);
// True when drawing `points` x `series` values in the type deserves the
// question whether the user is willing to wait.
bool AsksThreeDimensionalQuestion(int graphType, long points, long series);
extern const char* const kThreeDQuestion;

// Which axes of a type are logarithmic.
struct LogAxes {
    bool x = false;
    bool value = false;
};
LogAxes LogAxesOf(int graphType);

struct LabelFormat {
    int decimals = 4;
    std::string format = "0.0000";
};
// The number format of axis labels for a value of that size.
LabelFormat ChooseLabelFormat(double v);
// "0" for 0 decimals, "0.000" for 3, ...
std::string LabelFormatOfDecimals(int decimals);
int DecimalsOfLabelFormat(const std::string& format);

struct AxisRange {
    double minimum = 0;
    double maximum = 1;
    std::string format;  // empty: the caller keeps the format it had
    bool hasData = false;  // false: no finite value, an empty frame is drawn
};

// The X range for the first n values with t tick intervals. Non-finite values
// are passed over. The axis always holds the data: it starts at 0 for
// non-negative data when negatives are not allowed, never cuts off negative
// data, and is never empty.
AxisRange SetXAxisRange(const std::vector<double>& x, long n, int ticks, bool allowNegative);
// The value range over rows x cols of the matrix, k decimals for values that
// are not whole; whole values keep the previous format (empty in the result).
AxisRange SetValueAxisRange(const numeric::Matrix& z, long rows, long cols, int ticks, bool allowNegative,
                            int decimals);
// The range of a logarithmic axis over the positive finite values; nothing
// when there is none.
std::optional<AxisRange> LogAxisRange(const std::vector<double>& values);

// The indexes of the points a drawing keeps: all of them up to the limit,
// otherwise a random sample of `limit` distinct points in ascending order, so
// that lines still run from left to right.
std::vector<long> DrawnPointIndexes(long count, long limit = kMaxDrawnPoints);

// What a drawing keeps: the X values, the data matrix (point, series) and the
// names, after sampling.
struct GraphData {
    std::vector<double> x;
    numeric::Matrix z;
    std::string xName;
    std::string zName;
    std::vector<std::string> seriesNames;
    std::vector<std::string> dataLabels;  // one per kept point, or empty
    long points() const { return static_cast<long>(x.size()); }
    long series() const { return static_cast<long>(z.cols()); }
    std::vector<double> column(long j) const;
};

// Keeps the first xCount values of xArray and rows of zMatrix (NumDV
// columns), sampled above the limit. Arrays shorter than the counts raise
// error 9; a count below 0 or a series count below 1 raises error 5.
GraphData KeepGraphData(const std::vector<double>& xArray, const numeric::Matrix& zMatrix, long xCount, int numDV,
                        const std::string& xName, const std::string& zName,
                        const std::vector<std::string>* inLegend, const std::vector<std::string>* dataLabel,
                        long limit = kMaxDrawnPoints);

// Series names when no legend is given: the Z name alone for one series,
// else the Z name followed by 1, 2, ...
std::vector<std::string> DefaultSeriesNames(const std::string& zName, int numDV);

// The table of "Copy data to EXCEL": header row, one row per point, tab
// between cells, line feed after every line, numbers with `decimals` decimals.
std::string FormatGraphTable(const numeric::Matrix& z, long rows, long cols, const std::vector<double>& x,
                             int decimals, const std::string& xHeader, const std::vector<std::string>& names,
                             int cellWidth);

// The text of a point report: series name, CR LF, "(x, value)" with x in the
// X label's decimals and the value with 5 decimals. Series and point are
// counted from 1; a point outside the data gives nothing.
std::optional<std::string> PointReportText(const GraphData& data, int series, long point, int xDecimals);

// The number typed into an axis-limit prompt: C-locale decimal, blanks
// around it allowed; nothing for empty, non-numeric or non-finite text.
std::optional<double> ParseAxisNumber(const std::string& text);
// The decimals typed into a label-digits prompt, rounded to a whole number;
// nothing for text that is no number, for negatives, and above 15.
std::optional<int> ParseLabelDigits(const std::string& text);

// Statistics lines, a bit set of the statistics menu.
namespace statline {
inline constexpr int Mean = 1, MinMax = 2, StdDev = 4, BestFit = 8;
}
struct StatLines {
    bool valid = false;  // false: fewer than one finite point
    double mean = 0, minimum = 0, maximum = 0, sd = 0;  // sd 0 for a single point
    bool hasFit = false;  // a least-squares line needs two distinct X values
    double intercept = 0, slope = 0;
};
// The statistics of one series over the finite (x, value) pairs.
StatLines SeriesStatLines(const std::vector<double>& x, const std::vector<double>& values);

// What the window has told the graph: the settings of the drawing and of the
// commands, read back by the commands and by tests.
struct GraphSettings {
    int graphType = graphtype::Lines;
    int style = 0;
    double xMin = 0, xMax = 1, yMin = 0, yMax = 1;
    int xTicks = 6, yTicks = 6;
    std::string xFormat = "0";
    std::string valueFormat = "0.0000";
    std::optional<std::string> yFormat;  // set only by the Y digits command, kept for the window's life
    std::string xTitle, yTitle;
    bool xAxisTop = false;
    bool valueAxisLog = false;  // a logarithmic value axis whatever the type
    int statLines = 0;
    int barGap = 100;
    bool thickLines = true;
    bool legendShown = false;
    std::vector<std::string> legendTexts;
    bool dataLabelsShown = false;
    std::vector<std::string> dataLabels;
};

// One zoom step of the graph window: a widening step from a factor below 1
// starts again from 1 and multiplies by 1.1, a narrowing step from a factor
// above 1 starts from 1 and multiplies by 0.9.
double NextZoomFactor(double factor, bool widen);
struct ScrollRange {
    int maximum = 0, largeStep = 1, smallStep = 1;
};
// Scroll-bar range for an excess size (nothing to scroll below 1).
ScrollRange ScrollRangeForExcess(double excess);

}  // namespace korvi::stats::charts

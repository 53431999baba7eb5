/*
 * Builds the contents of a QCustomPlot widget from the graph data and settings. PlotGraph clears
 * what the last call left, sets up the axes, and picks one drawing routine by graph type; box
 * groups, missing data and logarithmic axes without positive values are handled before that
 * choice. The routines share a Canvas, which gives them the inputs and records the plottables and
 * self-painted layers in the returned PlottedGraph. The caller passes those layers back on the
 * next call so that they can be deleted. Some routines replace the axis ranges set earlier, so the
 * top axis is copied last.
 */
#include "stats/charts/ui/GraphPlotting.h"

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/StrUtil.h"
#include "foundation/ui/QtText.h"
#include "stats/charts/mStatGraph.h"
#include "stats/charts/ui/Scatter3DView.h"

namespace korvi::stats::charts {

namespace {

using namespace graphtype;

// Data labels cost one text item each; above this many points they would
// bury the graph and slow it down, so they are not drawn.
constexpr long kMostDataLabels = 2000;
// Above this many points a symbol is one pixel: discs would cover each other anyway.
constexpr long kManyPoints = 100000;
// Above this many points a line or area has more corners than the graph has
// pixels across: smoothing its edges shows nothing, and the raster engine
// takes seconds for each drawing of it.
constexpr long kDensePoints = 500;

// Ticks at the range's ends and at t equal intervals between them, as the
// window's tick counts ask.
class IntervalTicker : public QCPAxisTicker {
public:
    // At least one interval, because the tick positions are divided by this number.
    explicit IntervalTicker(int intervals) : intervals_(std::max(1, intervals)) {}

protected:
    // The step that QCustomPlot suggests is ignored. Four intervals over 0 to 10 give 0, 2.5, 5,
    // 7.5 and 10, whether or not the numbers are round.
    QVector<double> createTickVector(double, const QCPRange& range) override {
        QVector<double> ticks;
        for (int i = 0; i <= intervals_; ++i) ticks << range.lower + (range.upper - range.lower) * i / intervals_;
        return ticks;
    }

private:
    int intervals_;
};

// A layer that draws with a function of its own (pies, bubbles, messages).
class PaintedLayer : public QCPLayerable {
public:
    PaintedLayer(QCustomPlot* plot, std::function<void(QCPPainter*)> paint)
        : QCPLayerable(plot, QStringLiteral("main")), paint_(std::move(paint)) {}

protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override {
        applyAntialiasingHint(painter, true, QCP::aeOther);
    }
    void draw(QCPPainter* painter) override { paint_(painter); }

private:
    std::function<void(QCPPainter*)> paint_;
};

// Holds references and lives for one PlotGraph call. Functions handed to Paint run later, so they
// must capture values or pointers to longer-lived objects, not the Canvas itself.
struct Canvas {
    QCustomPlot& plot;
    const GraphData& data;
    const GraphSettings& s;
    PlottedGraph& out;

    QPen SeriesPen(int j) const { return QPen(SeriesColor(j + 1), s.thickLines ? 2 : 1); }
    QVector<double> Keys() const { return QVector<double>(data.x.begin(), data.x.end()); }
    QVector<double> Values(int j, bool positiveOnly = false) const {
        QVector<double> v(static_cast<int>(data.points()));
        for (long i = 0; i < data.points(); ++i) {
            const double a = data.z(i, j);
            // Values that cannot stand on a logarithmic axis become NaN, which leaves a gap and
            // keeps the indexes in step with Keys. The negated test catches NaN input too.
            v[i] = positiveOnly && !(a > 0) ? std::numeric_limits<double>::quiet_NaN() : a;
        }
        return v;
    }
    // The points of series j in key order, built in one pass and sorted here
    // (an inlined comparison sorts a million points several times faster than
    // handing unsorted keys and values to the graph).
    QSharedPointer<QCPGraphDataContainer> GraphPoints(int j, bool positiveOnly = false) const {
        QVector<QCPGraphData> points(static_cast<int>(data.points()));
        for (long i = 0; i < data.points(); ++i) {
            const double a = data.z(i, j);
            points[i] = QCPGraphData(data.x[i], positiveOnly && !(a > 0) ? std::numeric_limits<double>::quiet_NaN() : a);
        }
        const auto byKey = [](const QCPGraphData& a, const QCPGraphData& b) { return a.key < b.key; };
        if (!std::is_sorted(points.begin(), points.end(), byKey)) std::sort(points.begin(), points.end(), byKey);
        auto container = QSharedPointer<QCPGraphDataContainer>::create();
        // The flag tells the container that the points are already sorted, so it does not sort
        // them again.
        container->set(points, true);
        return container;
    }
    QString Name(int j) const {
        // A legend text set by the user wins over the series name; a series with neither gets an
        // empty name.
        return j < static_cast<int>(s.legendTexts.size()) ? toQString(s.legendTexts[j])
               : j < static_cast<int>(data.seriesNames.size()) ? toQString(data.seriesNames[j])
                                                                : QString();
    }
    void Keep(QCPAbstractPlottable* p, int j) {
        p->setName(Name(j));
        if (static_cast<int>(out.series.size()) <= j) out.series.resize(j + 1, nullptr);
        // The first plottable of a series takes the slot. Sticks drawn in addition to a line get
        // the same name but do not replace it.
        if (!out.series[j]) out.series[j] = p;
    }
    // The layer is neither a plottable nor an item, so clearing those does not remove it;
    // ownLayers is how it is found again.
    void Paint(std::function<void(QCPPainter*)> f) { out.ownLayers.push_back(new PaintedLayer(&plot, std::move(f))); }
    void Message(const QString& text) {
        auto* item = new QCPItemText(&plot);
        // Coordinates are fractions of the axis rectangle, so the text stays in the middle
        // whatever the axis ranges are.
        item->position->setType(QCPItemPosition::ptAxisRectRatio);
        item->position->setCoords(0.5, 0.5);
        item->setText(text);
    }
};

// ---- lines, scatter, time series, tape ---------------------------------------------

struct LineLook {
    bool line = true, symbols = false, sticks = false;
};

LineLook LookOf(int type, int style) {
    switch (type) {
        case TwoDScatter:
            // Style 1 is a line alone, style 3 a line with symbols, and the other styles symbols
            // alone.
            return {style == 1 || style == 3, style != 1, false};
        case TimeSeries:
            return {style == 1, style == 0, false};
        case Tape:
            return {true, false, false};
        default: {
            // LinesOnly, Symbols, Sticks, SticksAndSymbols, Lines, LinesAndSymbols, LinesAndSticks, all three.
            static const LineLook looks[8] = {{true, false, false}, {false, true, false}, {false, false, true},
                                              {false, true, true},  {true, false, false}, {true, true, false},
                                              {true, false, true},  {true, true, true}};
            // Numbers outside the table use its nearest end: style 9 is drawn like style 7, with
            // line, symbols and sticks.
            return looks[std::clamp(style, 0, 7)];
        }
    }
}

void DrawLines(Canvas& c, bool positiveOnly) {
    const LineLook look = LookOf(c.s.graphType, c.s.style);
    for (int j = 0; j < c.data.series(); ++j) {
        const QSharedPointer<QCPGraphDataContainer> points = c.GraphPoints(j, positiveOnly);
        QPen pen = c.SeriesPen(j);
        // A tape is a line four times as wide in a lighter shade: a thick pen of 2 becomes 8.
        if (c.s.graphType == Tape) pen.setWidthF(pen.widthF() * 4), pen.setColor(pen.color().lighter(130));
        if (look.line || look.symbols) {
            QCPGraph* g = c.plot.addGraph();
            g->setData(points);
            g->setPen(pen);
            g->setLineStyle(look.line ? QCPGraph::lsLine : QCPGraph::lsNone);
            if (look.symbols)
                g->setScatterStyle(c.data.points() > kManyPoints ? QCPScatterStyle(QCPScatterStyle::ssDot)
                                                                 : QCPScatterStyle(QCPScatterStyle::ssDisc, 5));
            c.Keep(g, j);
        }
        // A graph has one line style, so sticks need a second graph; both share the same data
        // container.
        if (look.sticks) {
            QCPGraph* g = c.plot.addGraph();
            g->setData(points);
            g->setPen(pen);
            g->setLineStyle(QCPGraph::lsImpulse);
            c.Keep(g, j);
            // Without this the series would appear twice in the legend.
            if (look.line || look.symbols) g->removeFromLegend();
        }
    }
}

// ---- bars and Gantt -----------------------------------------------------------------

double KeySpacing(const std::vector<double>& x) {
    std::vector<double> sorted;
    for (double v : x)
        if (std::isfinite(v)) sorted.push_back(v);
    std::sort(sorted.begin(), sorted.end());
    double spacing = 0;
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        const double d = sorted[i] - sorted[i - 1];
        if (d > 0 && (spacing == 0 || d < spacing)) spacing = d;
    }
    return spacing > 0 ? spacing : 1;
}

void DrawBars(Canvas& c) {
    const bool gantt = c.s.graphType == Gantt;
    const int style = c.s.style;
    // For bar types the odd styles lie on their side, styles from 2 on are stacked, and 4 and 5
    // are stacked as percentages. Gantt bars are horizontal in each style and are not stacked.
    const bool horizontal = gantt || style == 1 || style == 3 || style == 5;
    const bool stacked = !gantt && style >= 2;
    const bool percentage = style == 4 || style == 5;
    QCPAxis* keyAxis = horizontal ? c.plot.yAxis : c.plot.xAxis;
    QCPAxis* valueAxis = horizontal ? c.plot.xAxis : c.plot.yAxis;
    // A bar gap of 30 leaves 0.7 of the slot for the bars. The lower limit of 0.05 in the next
    // line keeps a thin bar even at a gap of 100.
    const double fill = gantt ? (style == 1 ? 0.6 : 1.0) : (100 - std::clamp(c.s.barGap, 0, 100)) / 100.0;
    const double slot = KeySpacing(c.data.x) * std::max(0.05, fill);
    // The group sets the bars of several series side by side. Stacked bars share one position and
    // a single series needs no neighbours, so both go without.
    auto* group = stacked || c.data.series() == 1 ? nullptr : new QCPBarsGroup(&c.plot);
    // Totals add magnitudes, so negative values enlarge the total instead of cancelling positive
    // ones.
    std::vector<double> totals(c.data.points(), 0);
    if (percentage)
        for (long i = 0; i < c.data.points(); ++i)
            for (int j = 0; j < c.data.series(); ++j)
                if (std::isfinite(c.data.z(i, j))) totals[i] += std::fabs(c.data.z(i, j));
    QCPBars* below = nullptr;
    for (int j = 0; j < c.data.series(); ++j) {
        auto* bars = new QCPBars(keyAxis, valueAxis);
        QVector<double> values = c.Values(j);
        // Values 30 and 10 at a point become 75 and 25. A point whose total is 0 gets 0, not a
        // division by zero.
        if (percentage)
            for (long i = 0; i < c.data.points(); ++i) values[i] = totals[i] > 0 ? 100 * values[i] / totals[i] : 0;
        bars->setData(c.Keys(), values);
        // Grouped bars share the slot: three series in a slot of 0.6 are 0.2 wide each.
        bars->setWidth(stacked || !group ? slot : slot / c.data.series());
        bars->setPen(QPen(SeriesColor(j + 1).darker(150)));
        bars->setBrush(SeriesColor(j + 1));
        if (group) group->append(bars);
        // Each series is stacked on the one before it, so series order is the order from the base
        // outwards.
        if (stacked && below) bars->moveAbove(below);
        below = bars;
        c.Keep(bars, j);
    }
    if (horizontal) {
        // The axes swap roles: the window's X range goes to the vertical axis.
        c.plot.yAxis->setRange(c.s.xMin - slot, c.s.xMax + slot);
        c.plot.xAxis->setRange(std::min(0.0, c.s.yMin), percentage ? 100 : c.s.yMax);
    } else {
        // Bars are centred on their keys, so one slot of room at each end keeps the outer bars
        // inside the frame.
        c.plot.xAxis->setRange(c.s.xMin - slot, c.s.xMax + slot);
        if (percentage) c.plot.yAxis->setRange(0, 100);
    }
}

// ---- areas ----------------------------------------------------------------------------

void DrawAreas(Canvas& c) {
    const int style = c.s.style;
    const bool stacked = style == 0 || style == 2 || style == 3 || (c.s.graphType == ThreeDArea && style != 1);
    const bool percentage = style == 2;
    const long n = c.data.points();
    // running holds the height of the stack so far at each point, and totals the full sum that
    // percentages are taken of.
    std::vector<double> running(n, 0), totals(n, 0);
    for (long i = 0; i < n; ++i)
        for (int j = 0; j < c.data.series(); ++j)
            if (std::isfinite(c.data.z(i, j))) totals[i] += c.data.z(i, j);
    QCPGraph* below = nullptr;
    // A stack can rise above the range chosen for the single values, so its highest point is
    // tracked and widens the axis at the end.
    double top = 0;
    for (int j = 0; j < c.data.series(); ++j) {
        QVector<double> values = c.Values(j);
        for (long i = 0; i < n; ++i) {
            // A missing value counts as 0, so the band gets zero thickness there and the bands
            // above it still have a base.
            double v = std::isfinite(values[i]) ? values[i] : 0;
            if (percentage) v = totals[i] != 0 ? 100 * v / totals[i] : 0;
            // Values 2 and 3 are drawn at heights 2 and 5; as percentages they are 40 and 60,
            // drawn at 40 and 100.
            if (stacked) running[i] += v, v = running[i];
            values[i] = v;
            top = std::max(top, v);
        }
        QCPGraph* g = c.plot.addGraph();
        g->setData(c.Keys(), values);
        g->setPen(c.SeriesPen(j));
        QColor fill = SeriesColor(j + 1);
        // Areas that are not stacked overlap, so they are more transparent to let the ones behind
        // show through.
        fill.setAlpha(stacked ? 200 : 90);
        g->setBrush(fill);
        // The fill runs down to the previous curve and not to the zero line, so each band covers
        // its own share. The first band has no curve below it.
        if (stacked && below) g->setChannelFillGraph(below);
        below = g;
        c.Keep(g, j);
    }
    // Drawn in reverse so that each band lies over the one below it.
    if (stacked) c.plot.yAxis->setRange(std::min(0.0, c.s.yMin), std::max(c.s.yMax, top));
}

// ---- pies -------------------------------------------------------------------------------

void DrawPie(Canvas& c) {
    // A pie has no axes. PlotGraph makes both visible again at the start of each call, so the next
    // graph type is not affected.
    c.plot.xAxis->setVisible(false);
    c.plot.yAxis->setVisible(false);
    // One series: a slice per point. Several: a slice per series, its total.
    std::vector<double> slices;
    std::vector<QString> names;
    if (c.data.series() == 1) {
        for (long i = 0; i < c.data.points(); ++i) {
            slices.push_back(c.data.z(i, 0));
            // A slice takes its data label when labels are shown and one exists, otherwise its X
            // value as text.
            names.push_back(i < static_cast<long>(c.s.dataLabels.size()) && c.s.dataLabelsShown
                                ? toQString(c.s.dataLabels[i])
                                : toQString(PlainNumberText(c.data.x[i])));
        }
    } else {
        for (int j = 0; j < c.data.series(); ++j) {
            double total = 0;
            for (long i = 0; i < c.data.points(); ++i)
                if (std::isfinite(c.data.z(i, j))) total += c.data.z(i, j);
            slices.push_back(total);
            names.push_back(c.Name(j));
        }
    }
    double sum = 0;
    // Slices use magnitudes, and non-finite values become 0 instead of being removed, which keeps
    // slices and names parallel.
    for (double& v : slices) v = std::isfinite(v) ? std::fabs(v) : 0, sum += v;
    // The look is read from the words in the style's name, so renaming an entry of the style list
    // can change how the pie is drawn. A style number past the end uses the last entry.
    const std::string styleName = GraphStyleNames(c.s.graphType).empty()
                                      ? std::string()
                                      : GraphStyleNames(c.s.graphType)[std::clamp<std::size_t>(
                                            c.s.style, 0, GraphStyleNames(c.s.graphType).size() - 1)];
    const bool percent = styleName.find("Percentage") != std::string::npos;
    const bool coloured = styleName.find("Colored") != std::string::npos;
    const bool depth = c.s.graphType == ThreeDPie;
    QCustomPlot* plot = &c.plot;
    // The numbers and names are captured by copy because the function runs at each repaint, long
    // after this routine has returned. The geometry is computed inside it, so the pie follows a
    // change of window size.
    c.Paint([=](QCPPainter* p) {
        const QRectF area = plot->axisRect()->rect();
        const double radius = std::min(area.width(), area.height()) * 0.38;
        const QRectF box(area.center().x() - radius, area.center().y() - radius, 2 * radius, 2 * radius);
        // With nothing to share out, an empty grey outline is drawn, and the divisions by sum
        // below are not reached.
        if (sum <= 0) {
            p->setPen(Qt::gray);
            p->drawEllipse(box);
            return;
        }
        // The look of depth is a grey disc behind the pie, shifted down by 12 % of the radius.
        if (depth) {
            p->setPen(Qt::NoPen);
            p->setBrush(QColor(120, 120, 120));
            p->drawEllipse(box.translated(0, radius * 0.12));
        }
        // Qt counts angles anticlockwise from three o'clock in sixteenths of a degree, so 90
        // starts at the top. Slices 1 and 3 span 90 and 270 degrees; the first is drawn from 1440
        // with a span of 1440.
        double start = 90;
        for (std::size_t k = 0; k < slices.size(); ++k) {
            const double span = 360 * slices[k] / sum;
            p->setPen(QPen(Qt::white, 1));
            p->setBrush(SeriesColor(static_cast<int>(k) + 1));
            p->drawPie(box, static_cast<int>(std::lround(start * 16)), static_cast<int>(std::lround(span * 16)));
            // The label sits outside the slice's middle, at 1.15 times the radius. The sine is
            // subtracted because pixel rows count downwards.
            const double middle = (start + span / 2) * std::numbers::pi / 180;
            const QPointF at(area.center().x() + std::cos(middle) * radius * 1.15,
                             area.center().y() - std::sin(middle) * radius * 1.15);
            p->setPen(coloured ? SeriesColor(static_cast<int>(k) + 1) : QColor(Qt::black));
            const QString text = percent ? QString::number(100 * slices[k] / sum, 'f', 1) + QStringLiteral("%")
                                         : names[k];
            p->drawText(QRectF(at.x() - 60, at.y() - 9, 120, 18), Qt::AlignCenter, text);
            start += span;
        }
    });
}

// ---- financial, bubble, polar, surface ----------------------------------------------------

void DrawFinancial(Canvas& c) {
    auto* f = new QCPFinancial(c.plot.xAxis, c.plot.yAxis);
    const long n = c.data.points();
    const int last = static_cast<int>(c.data.series()) - 1;
    QVector<double> open(n), high(n), low(n), close(n);
    for (long i = 0; i < n; ++i) {
        // The first series opens and the last closes; high and low are taken over the whole row. A
        // row of 5, 9, 3, 6 gives open 5, high 9, low 3 and close 6. With a single series all four
        // are equal.
        open[i] = c.data.z(i, 0);
        close[i] = c.data.z(i, last);
        high[i] = low[i] = open[i];
        for (int j = 0; j <= last; ++j) high[i] = std::max(high[i], c.data.z(i, j)), low[i] = std::min(low[i], c.data.z(i, j));
    }
    f->setData(c.Keys(), open, high, low, close);
    f->setChartStyle(c.s.graphType == CandleStick ? QCPFinancial::csCandlestick : QCPFinancial::csOhlc);
    // Leaves 40 % of the closest spacing free, so neighbouring symbols do not touch.
    f->setWidth(KeySpacing(c.data.x) * 0.6);
    if (c.s.graphType == HiLow && (c.s.style == 2 || c.s.style == 3)) f->setPen(QPen(Qt::NoPen));
    c.Keep(f, 0);
}

void DrawBubbles(Canvas& c) {
    // The first series places the bubble, the second (or the first) sizes it.
    const int sizer = c.data.series() > 1 ? 1 : 0;
    double largest = 0;
    for (long i = 0; i < c.data.points(); ++i)
        if (std::isfinite(c.data.z(i, sizer))) largest = std::max(largest, std::fabs(c.data.z(i, sizer)));
    // This graph draws neither line nor symbols. It gives the bubbles a plottable for the series
    // list and the legend, while the circles come from the painted layer.
    QCPGraph* g = c.plot.addGraph();
    g->setData(c.Keys(), c.Values(0));
    g->setLineStyle(QCPGraph::lsNone);
    g->setPen(Qt::NoPen);
    c.Keep(g, 0);
    // The layer keeps these pointers and reads the points again at each repaint, so the GraphData
    // given to PlotGraph must live as long as the layer does.
    const GraphData* data = &c.data;
    QCustomPlot* plot = &c.plot;
    c.Paint([=](QCPPainter* p) {
        QColor fill = SeriesColor(1);
        fill.setAlpha(110);
        p->setBrush(fill);
        p->setPen(SeriesColor(1));
        for (long i = 0; i < data->points(); ++i) {
            const double v = data->z(i, 0), s = data->z(i, sizer);
            if (!std::isfinite(v) || !std::isfinite(s) || !std::isfinite(data->x[i])) continue;
            // The radius runs from 4 to 30 pixels and grows with the square root of the size: a
            // quarter of the largest size gives 4 + 26 * 0.5 = 17. If all sizes are 0, each bubble
            // has radius 4.
            const double r = largest > 0 ? 4 + 26 * std::sqrt(std::fabs(s) / largest) : 4;
            // Converting at paint time keeps the bubbles in place when the axis ranges or the
            // window size change.
            const QPointF at(plot->xAxis->coordToPixel(data->x[i]), plot->yAxis->coordToPixel(v));
            p->drawEllipse(at, r, r);
        }
    });
}

void DrawPolar(Canvas& c) {
    // Points go round the circle in order; the value is the distance from the centre.
    const long n = c.data.points();
    double reach = 0;
    // Polar graphs share the eight line styles, so the style is looked up as if the type were
    // Lines.
    const LineLook look = LookOf(Lines, c.s.style);
    for (int j = 0; j < c.data.series(); ++j) {
        auto* curve = new QCPCurve(c.plot.xAxis, c.plot.yAxis);
        QVector<double> t, px, py;
        for (long i = 0; i < n; ++i) {
            const double r = c.data.z(i, j);
            // The angle comes from the point's index, not its X value: four points lie at 0, 90,
            // 180 and 270 degrees.
            const double angle = 2 * std::numbers::pi * i / std::max(1L, n);
            // The index serves as the curve parameter, which joins the points in data order
            // although their X positions go back and forth.
            t << i, px << r * std::cos(angle), py << r * std::sin(angle);
            if (std::isfinite(r)) reach = std::max(reach, std::fabs(r));
        }
        curve->setData(t, px, py);
        curve->setPen(c.SeriesPen(j));
        // A curve has no stick style, so styles with sticks get a connecting line instead.
        curve->setLineStyle(look.line || look.sticks ? QCPCurve::lsLine : QCPCurve::lsNone);
        if (look.symbols || !look.line) curve->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 5));
        c.Keep(curve, j);
    }
    // Without a non-zero value the ranges below would have no width.
    if (reach <= 0) reach = 1;
    // Both axes get the same range about 0, which puts the centre of the circle in the middle of
    // the frame.
    c.plot.xAxis->setRange(-reach * 1.1, reach * 1.1);
    c.plot.yAxis->setRange(-reach * 1.1, reach * 1.1);
}

void DrawSurface(Canvas& c) {
    auto* map = new QCPColorMap(c.plot.xAxis, c.plot.yAxis);
    const int nx = static_cast<int>(std::max(1L, c.data.points()));
    const int ny = static_cast<int>(c.data.series());
    map->data()->setSize(nx, ny);
    // The ranges name the centres of the outer cells: three series lie at 1, 2 and 3, and the axis
    // range of 0.5 to 3.5 set below shows their rows in full. Along X the cells are spaced evenly
    // between the limits, whatever the X values are.
    map->data()->setRange(QCPRange(c.s.xMin, c.s.xMax), QCPRange(1, std::max(1, ny)));
    for (long i = 0; i < c.data.points(); ++i)
        for (int j = 0; j < ny; ++j) map->data()->setCell(static_cast<int>(i), j, c.data.z(i, j));
    map->setGradient(QCPColorGradient::gpThermal);
    // The colour scale is fitted after the cells are filled, since it is taken from their values.
    map->rescaleDataRange(true);
    map->setInterpolate(c.s.style != 1 && c.s.style != 4);
    c.Keep(map, 0);
    c.plot.yAxis->setRange(0.5, ny + 0.5);
    c.plot.yAxis->setLabel(QStringLiteral("Series"));
}

// ---- box plots -----------------------------------------------------------------------------

void DrawBoxes(Canvas& c, const std::vector<std::vector<double>>& groups, const std::vector<QString>& names) {
    auto* boxes = new QCPStatisticalBox(c.plot.xAxis, c.plot.yAxis);
    auto ticker = QSharedPointer<QCPAxisTickerText>::create();
    // The limits start crossed and stay so if no group has a finite value, which the check at the
    // end uses.
    double low = std::numeric_limits<double>::infinity(), high = -low;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        std::vector<double> finite;
        for (double v : groups[g])
            if (std::isfinite(v)) finite.push_back(v);
        const double key = static_cast<double>(g + 1);
        // The tick is added before the test for an empty group, so such a group keeps its place
        // and name on the axis, without a box.
        ticker->addTick(key, g < names.size() ? names[g] : QString::number(g + 1));
        if (finite.empty()) continue;
        const BoxStats s = BoxStatsOfGroup(finite);
        QVector<double> outliers;
        if (c.s.style == 2) {
            // Parametric: the box spans one standard deviation about the mean, the whiskers two.
            const StatLines m = SeriesStatLines(std::vector<double>(finite.size(), 0), finite);
            boxes->addData(key, m.mean - 2 * m.sd, m.mean - m.sd, m.mean, m.mean + m.sd, m.mean + 2 * m.sd);
            low = std::min(low, m.mean - 2 * m.sd), high = std::max(high, m.mean + 2 * m.sd);
        } else {
            // Style 0 marks the values beyond the 2 % limits, where the whiskers end. In small
            // groups those limits are the extremes and nothing is marked.
            if (c.s.style == 0)
                for (double v : finite)
                    if (v < s.low2 || v > s.high2) outliers << v;
            boxes->addData(key, s.low2, s.lowerQuartile, s.median, s.upperQuartile, s.high2, outliers);
        }
        // The extremes count towards the axis range in each style, including those where outliers
        // are not marked.
        low = std::min(low, s.minimum), high = std::max(high, s.maximum);
    }
    boxes->setBrush(QColor(180, 200, 240));
    boxes->setWidth(0.5);
    c.Keep(boxes, 0);
    c.plot.xAxis->setTicker(ticker);
    c.plot.xAxis->setRange(0.4, groups.size() + 0.6);
    if (low <= high) {
        // Adds 5 % of the span at each end, or 1 when all values are equal and the span is 0.
        const double margin = high > low ? (high - low) * 0.05 : 1;
        c.plot.yAxis->setRange(low - margin, high + margin);
    }
}

// ---- axes, statistics lines and labels -------------------------------------------------------

void SetAxis(QCPAxis* axis, double lo, double hi, int ticks, const std::string& format, bool log) {
    // A logarithmic axis chooses its own ticks and writes powers of ten, so ticks and format have
    // no effect on it.
    if (log) {
        axis->setScaleType(QCPAxis::stLogarithmic);
        axis->setTicker(QSharedPointer<QCPAxisTickerLog>::create());
        axis->setNumberFormat(QStringLiteral("gb"));
    } else {
        axis->setScaleType(QCPAxis::stLinear);
        axis->setTicker(QSharedPointer<IntervalTicker>::create(ticks));
        axis->setNumberFormat(QStringLiteral("f"));
        // The label format is turned into a number of decimals: "0.000" gives 3.
        axis->setNumberPrecision(DecimalsOfLabelFormat(format));
    }
    // The range comes after the scale type because changing to a logarithmic scale can adjust the
    // range already there.
    axis->setRange(lo, hi);
}

void DrawStatisticsLines(Canvas& c) {
    if (c.s.statLines == 0) return;
    for (int j = 0; j < c.data.series(); ++j) {
        // The figures are taken from the points the drawing keeps, so for sampled data they
        // describe the sample.
        const StatLines st = SeriesStatLines(c.data.x, c.data.column(j));
        if (!st.valid) continue;
        // Two points at the same height define a line that runs across the whole frame; the X
        // values 0 and 1 only have to differ.
        auto level = [&](double y, Qt::PenStyle style) {
            auto* line = new QCPItemStraightLine(&c.plot);
            line->point1->setCoords(0, y);
            line->point2->setCoords(1, y);
            line->setPen(QPen(SeriesColor(j + 1), 1, style));
        };
        if (c.s.statLines & statline::Mean) level(st.mean, Qt::DashLine);
        if (c.s.statLines & statline::MinMax) level(st.minimum, Qt::DotLine), level(st.maximum, Qt::DotLine);
        if (c.s.statLines & statline::StdDev) level(st.mean - st.sd, Qt::DashDotLine), level(st.mean + st.sd, Qt::DashDotLine);
        if ((c.s.statLines & statline::BestFit) && st.hasFit) {
            auto* line = new QCPItemStraightLine(&c.plot);
            // The fit is given by its values at X = 0 and X = 1: intercept 2 and slope 0.5 give
            // the points (0, 2) and (1, 2.5).
            line->point1->setCoords(0, st.intercept);
            line->point2->setCoords(1, st.intercept + st.slope);
            line->setPen(QPen(SeriesColor(j + 1), 1, Qt::SolidLine));
        }
    }
}

void DrawDataLabels(Canvas& c) {
    if (!c.s.dataLabelsShown || c.data.points() > kMostDataLabels) return;
    // Labels go with the points by index and sit at the first series. When there are fewer labels
    // than points, the remaining points stay unlabelled.
    for (long i = 0; i < c.data.points() && i < static_cast<long>(c.s.dataLabels.size()); ++i) {
        if (!std::isfinite(c.data.x[i]) || !std::isfinite(c.data.z(i, 0))) continue;
        auto* text = new QCPItemText(&c.plot);
        text->position->setCoords(c.data.x[i], c.data.z(i, 0));
        text->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
        text->setText(toQString(c.s.dataLabels[i]));
        text->setClipToAxisRect(true);
    }
}

// Names the types that may carry statistics lines; PlotGraph adds the two-dimensional bar graph to
// them itself.
bool UsesSeriesAsLines(int type) {
    switch (type) {
        case Lines: case LogLin: case LogLog: case LinLog: case TwoDScatter: case TimeSeries: case Tape:
        case True3DScatter: return true;
        default: return false;
    }
}

}  // namespace

PlottedGraph PlotGraph(QCustomPlot& plot, const GraphData& data, const GraphSettings& s,
                       const std::vector<std::vector<double>>& boxGroups,
                       const std::vector<QCPLayerable*>& previousLayers) {
    // Clearing plottables and items does not reach these layers, so they are deleted here. The
    // list must hold the layers of the last call on this plot, each still alive, and must not be
    // used again afterwards.
    for (QCPLayerable* layer : previousLayers) delete layer;
    plot.clearPlottables();
    plot.clearItems();
    for (QCPAxis* axis : {plot.xAxis, plot.yAxis}) axis->setVisible(true);
    plot.xAxis2->setVisible(s.xAxisTop);
    plot.xAxis->setTickLabels(!s.xAxisTop);
    // The C locale makes axis numbers use a decimal point whatever the system's language is.
    plot.setLocale(QLocale::c());
    plot.setNotAntialiasedElements(data.points() > kDensePoints ? QCP::aePlottables | QCP::aeFills : QCP::aeNone);

    PlottedGraph out;
    Canvas c{plot, data, s, out};
    const LogAxes log = LogAxesOf(s.graphType);
    // Styles 3 and 4 of the area graph have a logarithmic value axis although their type does not
    // ask for one.
    const bool semiLogArea = s.graphType == TwoDArea && (s.style == 3 || s.style == 4);
    const bool logValue = log.value || semiLogArea || s.valueAxisLog;
    std::vector<double> values;
    if (logValue)
        for (int j = 0; j < data.series(); ++j)
            for (long i = 0; i < data.points(); ++i) values.push_back(data.z(i, j));
    // The range is empty for a linear axis and also when no value is positive. In the second case
    // SetAxis falls back to a linear axis with the set limits, and a message replaces the graph
    // below.
    const auto xLogRange = log.x ? LogAxisRange(data.x) : std::nullopt;
    const auto valueLogRange = logValue ? LogAxisRange(values) : std::nullopt;

    SetAxis(plot.xAxis, xLogRange ? xLogRange->minimum : s.xMin, xLogRange ? xLogRange->maximum : s.xMax, s.xTicks,
            s.xFormat, xLogRange.has_value());
    SetAxis(plot.yAxis, valueLogRange ? valueLogRange->minimum : s.yMin,
            valueLogRange ? valueLogRange->maximum : s.yMax, s.yTicks, s.yFormat.value_or(s.valueFormat),
            valueLogRange.has_value());
    plot.xAxis->setLabel(toQString(s.xTitle));
    plot.yAxis->setLabel(toQString(s.yTitle));

    // Given box groups win over the graph type. Without them each series becomes a group named
    // like the series.
    if (!boxGroups.empty() || s.graphType == BoxWhisker) {
        std::vector<std::vector<double>> groups = boxGroups;
        std::vector<QString> names;
        if (groups.empty())
            for (int j = 0; j < data.series(); ++j) groups.push_back(data.column(j)), names.push_back(c.Name(j));
        DrawBoxes(c, groups, names);
    } else if (data.points() == 0) {
        c.Message(QStringLiteral("No data to draw."));
    } else if ((log.x && !xLogRange) || (logValue && !valueLogRange)) {
        c.Message(QStringLiteral("No positive values to draw on a logarithmic axis."));
    } else {
        switch (s.graphType) {
            case TwoDPie: case ThreeDPie: DrawPie(c); break;
            case TwoDBar: case ThreeDBar: case Gantt: DrawBars(c); break;
            case TwoDArea: case ThreeDArea: DrawAreas(c); break;
            case Polar: DrawPolar(c); break;
            case HiLow: case OpenHiLow: case CandleStick: DrawFinancial(c); break;
            case Bubble: DrawBubbles(c); break;
            case True3DSurface: DrawSurface(c); break;
            // The flag drops values that are not positive, which a logarithmic value axis cannot
            // show.
            default: DrawLines(c, logValue); break;
        }
        if (UsesSeriesAsLines(s.graphType) || s.graphType == TwoDBar) DrawStatisticsLines(c);
        DrawDataLabels(c);
    }
    if (s.xAxisTop) {
        // Copied after drawing, because the routines above may have replaced the range and the
        // ticker of the bottom axis.
        plot.xAxis2->setRange(plot.xAxis->range());
        plot.xAxis2->setTicker(plot.xAxis->ticker());
        plot.xAxis2->setTickLabels(true);
        plot.xAxis2->setNumberFormat(plot.xAxis->numberFormat());
        plot.xAxis2->setNumberPrecision(plot.xAxis->numberPrecision());
        plot.xAxis2->setLabel(plot.xAxis->label());
    }
    // A graph that consists of a message or a pie has no plottables and so shows no legend.
    plot.legend->setVisible(s.legendShown && plot.plottableCount() > 0);
    return out;
}

}  // namespace korvi::stats::charts

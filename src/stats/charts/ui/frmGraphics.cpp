/*
 * Draws graphs of several kinds in a dialog with menus, a control panel and a scrollable frame,
 * and exports the picture. The drawing entry points first reset the per-graph state, then fill
 * data_ (and scatter_ or boxGroups_), then call ApplyGraphType, which ends in Render, and finally
 * ShowGraph. Render picks either the flat plot or the 3D view, which share one cell of the frame.
 * Commands change settings_ and call Render again. While drawing_ is set, Render does nothing, so
 * a new graph is not painted half prepared. Saving, copying and printing go through PaintPicture,
 * so they show what the current settings describe.
 */
#include "stats/charts/ui/frmGraphics.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPdfWriter>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollBar>
#include <QSpinBox>
#include <QSvgGenerator>
#include <QToolButton>
#include <cmath>
#include <filesystem>
#include <memory>

#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/RaiseError.h"
#include "foundation/ui/QtHost.h"
#include "foundation/ui/QtText.h"
#include "stats/charts/ChartRequest.h"
#include "stats/charts/mStatGraph.h"
#include "stats/charts/ui/EmfPaintDevice.h"
#include "stats/charts/ui/GraphPlotting.h"

namespace korvi::stats::charts {

namespace {

constexpr const char* kTitle = "Graph Tool";
// Frames wider or higher than this many pixels are not made: the enlarging
// steps stop there rather than ask the window system for the impossible.
constexpr int kLargestFrame = 16000;

// One row of the Statistics menu. The value is a set of bits that goes to settings_.statLines: 1
// for the mean, 2 for minimum and maximum, 4 for the standard deviation, 8 for the best fit. Best
// Fit, STD and Mean is therefore 8 + 4 + 1 = 13.
struct StatItem {
    const char* name;
    const char* caption;
    int value;
    bool separatorAfter;
};

const StatItem kStatItems[] = {
    {"StatNone", "None", 0, false},
    {"StatMean", "Mean", 1, false},
    {"StatMinMax", "Minimum and Maximum", 2, false},
    {"StatMeanMinMax", "Mean and MinMax", 3, true},
    {"StatSTD", "Standard Deviation", 4, false},
    {"StatMeanSTD", "Mean and STD", 5, true},
    {"StatBestFit", "Least Square Best Fit", 8, false},
    {"StatBestFitMean", "Best Fit and Mean", 9, false},
    {"StatBestFitMinMax", "Best Fit and MinMax", 10, false},
    {"StatBestFitSTD", "BestFit and STD", 12, false},
    {"StatBestFitSTDMean", "Best Fit, STD and Mean", 13, false},
};

// Marked noreturn, which lets PictureBytes end in this call without returning a value.
[[noreturn]] void FailPicture() {
    RaiseError(errnum::InvalidCall, "SavePicture", "The picture could not be encoded.");
}

// The length is passed explicitly because picture data contains zero bytes, at which a plain C
// string would end.
std::string BytesOf(const QByteArray& bytes) {
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Keeps a missing answer apart from an empty one: callers stop when there is no value, while an
// empty string is still an answer, for instance an empty axis title.
std::optional<std::string> Ask(const std::string& prompt, const std::string& title, const std::string& defaultText) {
    return host().inputBox({prompt, title, defaultText});
}

}  // namespace

frmGraphics::frmGraphics(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmGraphics"));
    setWindowTitle(QString::fromLatin1(kTitle));
    setFont(QFont(QStringLiteral("Times New Roman"), 8));
    resize(692, 515);

    viewport_ = new QWidget(this);
    viewport_->setObjectName(QStringLiteral("GraphViewport"));
    viewport_->setMinimumSize(200, 150);
    // The frame is a child of the viewport, which clips it. Scrolling moves the frame to negative
    // positions, so no layout may manage the frame itself.
    frGraph_ = new QWidget(viewport_);
    frGraph_->setObjectName(QStringLiteral("frGraph"));
    auto* frameLayout = new QGridLayout(frGraph_);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    Graph1_ = new QCustomPlot(frGraph_);
    Graph1_->setObjectName(QStringLiteral("Graph1"));
    Graph1_->setNoAntialiasingOnDrag(true);
    // The 3D view lies in the same grid cell as the flat plot. Render shows one and hides the
    // other, and both follow the frame's size.
    graph3D_ = new Scatter3DView(frGraph_);
    graph3D_->setObjectName(QStringLiteral("Graph3D"));
    graph3D_->hide();
    frameLayout->addWidget(Graph1_, 0, 0);
    frameLayout->addWidget(graph3D_, 0, 0);
    // Small at first: the first layout stretches it to the visible area.
    frGraph_->resize(100, 80);

    HScroll1_ = new QScrollBar(Qt::Horizontal, this);
    HScroll1_->setObjectName(QStringLiteral("HScroll1"));
    VScroll1_ = new QScrollBar(Qt::Vertical, this);
    VScroll1_->setObjectName(QStringLiteral("VScroll1"));
    for (QScrollBar* bar : {HScroll1_, VScroll1_}) bar->setRange(0, 0);
    // The bar's position is multiplied by a scale because its range can be smaller than the number
    // of hidden pixels. At a scale of 2, position 50 moves the frame to -100. ExpandGraph sets the
    // scale.
    connect(HScroll1_, &QScrollBar::valueChanged, this, [this](int position) {
        frGraph_->move(-static_cast<int>(std::lround(position * hScrollScale_)), frGraph_->y());
    });
    connect(VScroll1_, &QScrollBar::valueChanged, this, [this](int position) {
        frGraph_->move(frGraph_->x(), -static_cast<int>(std::lround(position * vScrollScale_)));
    });

    // BuildPanel creates frChange_, which the layout below needs, and BuildMenus needs the
    // installed layout to hold its menu bar. The three steps have to stay in this order.
    BuildPanel();
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(viewport_, 0, 0);
    layout->addWidget(VScroll1_, 0, 1);
    layout->addWidget(HScroll1_, 1, 0);
    layout->addWidget(frChange_, 2, 0, 1, 2);
    layout->setRowStretch(0, 1);
    frChange_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    BuildMenus();
    // The viewport can change its size on its own, for instance when the panel needs another
    // height, so its resize events are watched as well as the dialog's.
    viewport_->installEventFilter(this);

    // The series number is the plottable's place in seriesPlottables_, so that list must keep the
    // order of the data columns. Both numbers are passed counted from one: the first point of the
    // second series is reported as series 2, point 1. Clicks on plottables outside the list are
    // ignored.
    connect(Graph1_, &QCustomPlot::plottableClick, this,
            [this](QCPAbstractPlottable* plottable, int dataIndex, QMouseEvent*) {
                const auto it = std::find(seriesPlottables_.begin(), seriesPlottables_.end(), plottable);
                if (it == seriesPlottables_.end()) return;
                GuardCommand([&] { ReportPoint(static_cast<int>(it - seriesPlottables_.begin()) + 1, dataIndex + 1); });
            });
}

frmGraphics::~frmGraphics() = default;

// With an empty handler the item is created but not connected; the callers that pass nullptr
// disable it at once. Other handlers run inside GuardCommand.
QAction* frmGraphics::AddItem(QMenu* menu, const char* name, const char* caption, std::function<void()> handler) {
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromLatin1(name));
    if (handler) connect(action, &QAction::triggered, this, [handler] { GuardCommand(handler); });
    return action;
}

void frmGraphics::BuildMenus() {
    auto* bar = new QMenuBar(this);
    layout()->setMenuBar(bar);
    QMenu* file = bar->addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("File"));
    AddItem(file, "FileSaveMetafile", "Save file in metafile format (EMF)...",
            [this] { SaveCommand(PictureKind::Emf, "Save metafile ......", "emf"); });
    AddItem(file, "FileSaveBitMap", "Save file in bitmap format (PNG)...",
            [this] { SaveCommand(PictureKind::Png, "Save bitmap ......", "png"); });
    AddItem(file, "FileSaveSVG", "Save file in SVG format...",
            [this] { SaveCommand(PictureKind::Svg, "Save SVG ......", "svg"); });
    AddItem(file, "FileSavePDF", "Save file in PDF format...",
            [this] { SaveCommand(PictureKind::Pdf, "Save PDF ......", "pdf"); });
    file->addSeparator()->setObjectName(QStringLiteral("Delimiter1"));
    AddItem(file, "FilePrint", "Print", [this] { PrintGraph(); });
    file->addSeparator()->setObjectName(QStringLiteral("zAfterPrint"));
    AddItem(file, "FileExit", "Exit", [this] {
        ResetGraphView();
        close();
    });

    QMenu* edit = bar->addMenu(QStringLiteral("Edit"));
    edit->setObjectName(QStringLiteral("GraphEdit"));
    AddItem(edit, "EditCopyWMF", "Copy Graph in metafile format (SVG and EMF)", [this] { CopyPicture(true); });
    AddItem(edit, "EditCopyBMP", "Copy Graph in Bitmap format", [this] { CopyPicture(false); });
    AddItem(edit, "EditCopyExcel", "Copy data to EXCEL", [this] { CopyDataTable(); });
    AddItem(edit, "EditPasteData", "Paste data", nullptr)->setEnabled(false);

    QMenu* graph = bar->addMenu(QStringLiteral("Graph"));
    graph->setObjectName(QStringLiteral("Graph"));
    AddItem(graph, "EditMinX", "Set minimum X value", [this] { SetAxisLimit(true, true); });
    AddItem(graph, "EditMaxX", "Set maximum X value", [this] { SetAxisLimit(true, false); });
    AddItem(graph, "EditNumTickX", "Set number of ticks on X", nullptr)->setEnabled(false);
    AddItem(graph, "EditNumDigitX", "Set number of digits after decimal on X", [this] { SetLabelDigits(true); });
    AddItem(graph, "EditXLabel", "X axis label", [this] { SetAxisTitle(true); });
    QMenu* position = graph->addMenu(QStringLiteral("X axis position"));
    position->setObjectName(QStringLiteral("EditXPos"));
    // Changing the axis side needs no new ranges: the flag is read from settings_ when Render
    // draws the data again.
    AddItem(position, "EditXPosTop", "Position X axis at Top", [this] {
        settings_.xAxisTop = true;
        Render();
    });
    AddItem(position, "EditXPosBottom", "Position X axis at bottom", [this] {
        settings_.xAxisTop = false;
        Render();
    });
    graph->addSeparator()->setObjectName(QStringLiteral("EndX"));
    AddItem(graph, "EditMinZ", "Set minimum Y value", [this] { SetAxisLimit(false, true); });
    AddItem(graph, "EditMaxZ", "Set maximum Y value", [this] { SetAxisLimit(false, false); });
    AddItem(graph, "EditNumTickZ", "Set number of ticks on Y", nullptr)->setEnabled(false);
    AddItem(graph, "EditNumDigitZ", "Set number of digits after decimal on Y", [this] { SetLabelDigits(false); });
    AddItem(graph, "EditZLabel", "Y axis label", [this] { SetAxisTitle(false); });
    nextDataLabel_ = graph->addSeparator();
    nextDataLabel_->setObjectName(QStringLiteral("nextDataLabel"));
    // Qt switches a checkable action before it sends triggered, so isChecked gives the new state
    // here. The handler reads both actions through this when it runs, which is why it can refer to
    // one that is created just below.
    EditAddDataLabel_ = AddItem(graph, "EditAddDataLabel", "Include data labels", [this] {
        settings_.dataLabelsShown = EditAddDataLabel_->isChecked();
        EditShortenDataLabel_->setVisible(settings_.dataLabelsShown);
        Render();
    });
    EditAddDataLabel_->setCheckable(true);
    EditShortenDataLabel_ = AddItem(graph, "EditShortenDataLabel", "Truncate data labels", [this] { TruncateDataLabels(); });
    // These items make sense only with labels, so they start hidden and ApplyDataLabels reveals
    // them for a graph that brings some.
    for (QAction* a : {nextDataLabel_, EditAddDataLabel_, EditShortenDataLabel_}) a->setVisible(false);
    graph->addSeparator()->setObjectName(QStringLiteral("zBeforeFit"));
    AddItem(graph, "EditFitViewPort", "Fit view port", [this] { FitViewPort(); });

    QMenu* stat = bar->addMenu(QStringLiteral("Statistics"));
    stat->setObjectName(QStringLiteral("GraphStat"));
    // Each item replaces the whole bit set instead of adding to it, so choosing Mean after Best
    // Fit leaves just the mean.
    for (const StatItem& item : kStatItems) {
        const int value = item.value;
        AddItem(stat, item.name, item.caption, [this, value] { SetStatisticsLines(value); });
        if (item.separatorAfter) stat->addSeparator();
    }

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Help"));
    AddItem(help, "HelpCopyPaste", "Copy/Paste", [] {
        host().message(
            "Edit > Copy Graph puts the picture on the clipboard (as a bitmap, or as SVG and EMF for the metafile "
            "item); Edit > Copy data to EXCEL puts the data as a tab-separated table that spreadsheets paste into "
            "cells. File > Save writes the picture as EMF, PNG, SVG or PDF.",
            MsgButtons::OK, MsgIcon::Information, kTitle);
    });
}

void frmGraphics::BuildPanel() {
    frChange_ = new QWidget(this);
    frChange_->setObjectName(QStringLiteral("frChange"));
    auto* grid = new QGridLayout(frChange_);
    auto label = [this](const char* name, const char* text) {
        auto* l = new QLabel(QString::fromLatin1(text), frChange_);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    cboGraphType_ = new QComboBox(frChange_);
    cboGraphType_->setObjectName(QStringLiteral("cboGraphType"));
    // The entries must be in the order of the graph type numbers, which start at one: row 0 is
    // type 1. ApplyGraphType and the handler for this box both rely on that shift.
    for (const std::string& name : GraphTypeNames()) cboGraphType_->addItem(toQString(name));
    cboGraphStyle_ = new QComboBox(frChange_);
    cboGraphStyle_->setObjectName(QStringLiteral("cboGraphStyle"));
    cboGraphStyle_->setMinimumContentsLength(18);
    chkLegend_ = new QCheckBox(QStringLiteral("Legend"), frChange_);
    chkLegend_->setObjectName(QStringLiteral("chkLegend"));
    chkThickLine_ = new QCheckBox(QStringLiteral("Thick line"), frChange_);
    chkThickLine_->setObjectName(QStringLiteral("chkThickLine"));
    chkThickLine_->setChecked(true);
    lblBarWidth_ = label("lblBarWidth", "Bar width");
    udBarWidth_ = new QSpinBox(frChange_);
    udBarWidth_->setObjectName(QStringLiteral("udBarWidth"));
    udBarWidth_->setRange(0, 100);
    auto* expand = new QWidget(frChange_);
    auto* expandRow = new QHBoxLayout(expand);
    expandRow->setContentsMargins(0, 0, 0, 0);
    // Builds one arrow button. The two flags are copied into the handler and say which direction
    // ExpandGraph works on and whether it enlarges or reduces.
    auto arrow = [&](const char* name, Qt::ArrowType type, bool horizontal, bool enlarge) {
        auto* b = new QToolButton(expand);
        b->setObjectName(QString::fromLatin1(name));
        b->setArrowType(type);
        connect(b, &QToolButton::clicked, this,
                [this, horizontal, enlarge] { GuardCommand([&] { ExpandGraph(horizontal, enlarge); }); });
        expandRow->addWidget(b);
    };
    arrow("udExpandHorizontalDown", Qt::LeftArrow, true, false);
    arrow("udExpandHorizontalUp", Qt::RightArrow, true, true);
    arrow("udExpandVerticalDown", Qt::DownArrow, false, false);
    arrow("udExpandVerticalUp", Qt::UpArrow, false, true);

    grid->addWidget(label("lblGraphType", "Graph type"), 0, 0);
    grid->addWidget(cboGraphType_, 1, 0);
    grid->addWidget(label("lblGraphStyle", "Graph style"), 0, 1);
    grid->addWidget(cboGraphStyle_, 1, 1);
    grid->addWidget(chkLegend_, 0, 2);
    grid->addWidget(chkThickLine_, 1, 2);
    grid->addWidget(lblBarWidth_, 0, 3);
    grid->addWidget(udBarWidth_, 1, 3);
    grid->addWidget(label("lblExpand", "Expand graph"), 0, 4);
    grid->addWidget(expand, 1, 4);

    // Qt sends activated for a choice by the user, not for setCurrentIndex. ApplyGraphType can
    // therefore set the row without calling itself again, and FillGraphStyles can do the same with
    // the style box.
    connect(cboGraphType_, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { GuardCommand([&] { ApplyGraphType(index + 1); }); });
    connect(cboGraphStyle_, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        GuardCommand([&] {
            settings_.style = index;
            Render();
        });
    });
    // Qt sends clicked for the user's click but not for setChecked, so code that sets the box must
    // call ApplyLegend itself, as ApplySeriesNames does.
    connect(chkLegend_, &QCheckBox::clicked, this, [this] { GuardCommand([&] { ApplyLegend(); }); });
    connect(chkThickLine_, &QCheckBox::clicked, this, [this](bool checked) {
        GuardCommand([&] {
            settings_.thickLines = checked;
            Render();
        });
    });
    connect(udBarWidth_, qOverload<int>(&QSpinBox::valueChanged), this, [this](int value) {
        GuardCommand([&] {
            // The drawing works with the gap between bars, the panel with their width, and the two
            // add up to 100: a width of 70 is stored as a gap of 30.
            settings_.barGap = 100 - value;
            Render();
        });
    });
}

// ---- drawing --------------------------------------------------------------------------

void frmGraphics::StartDrawing() {
    // Clears what belongs to the previous graph. It has to run before a caller sets threeD_ or
    // boxPlot_ or fills boxGroups_, since it would wipe them. Choices such as the legend and thick
    // lines are left as they are.
    settings_.xTicks = settings_.yTicks = 6;
    hZoom_ = vZoom_ = 1;
    threeD_ = boxPlot_ = false;
    boxGroups_.clear();
}

// An empty result means that the requested type stays, either because no question was needed or
// because the user did not answer No. Callers combine it with value_or and so need no separate
// case.
std::optional<int> frmGraphics::AskThreeDFallback(int graphType, long points, long series) {
    if (!AsksThreeDimensionalQuestion(graphType, points, series)) return std::nullopt;
    if (host().message(kThreeDQuestion, MsgButtons::YesNo, MsgIcon::None, "Warning") == MsgResult::No)
        return TwoDimensionalFallback(graphType);
    return std::nullopt;
}

// With several series the legend box follows whether names were supplied. With one series the
// user's choice stays, and a legend that is on merely gets the new names. It needs data_ to be
// filled already, because ApplyLegend takes the names from there.
void frmGraphics::ApplySeriesNames(int numDV, const std::vector<std::string>* inLegend) {
    if (numDV > 1) {
        // The box's click handling sends the names to the legend.
        chkLegend_->setChecked(inLegend != nullptr);
        ApplyLegend();
    } else if (chkLegend_->isChecked()) {
        ApplyLegend();
    }
}

// Without labels nothing changes. Otherwise at most one label per point is kept: five labels for
// three points are cut to three, and two labels for three points stay two. Setting the check mark
// does not send triggered, so the menu handler does not run.
void frmGraphics::ApplyDataLabels(const std::vector<std::string>* labels, long points) {
    if (!labels) return;
    settings_.dataLabelsShown = true;
    settings_.dataLabels.assign(labels->begin(), labels->begin() + std::min<long>(points, labels->size()));
    for (QAction* a : {nextDataLabel_, EditAddDataLabel_, EditShortenDataLabel_}) a->setVisible(true);
    EditAddDataLabel_->setChecked(true);
}

// The general entry for graphs of columns over X. The ranges are computed from data_, so the data
// must be stored first, and the titles and legend are set before the single Render inside
// ApplyGraphType.
void frmGraphics::DrawGraph(const std::vector<double>& XArray, const numeric::Matrix& ZMatrix, long XCount,
                            int NumDV, const std::string& XName, const std::string& ZName, int GraphType,
                            const std::vector<std::string>* InLegend, bool XAllowNeg, bool ZAllowNeg,
                            const std::vector<std::string>* DataLabel, int) {
    // The type is checked before StartDrawing, so a call with a bad type leaves the present graph
    // untouched.
    if (GraphType < kFirstGraphType || GraphType > kLastGraphType) RaiseError(errnum::InvalidCall, "DrawGraph");
    StartDrawing();
    data_ = KeepGraphData(XArray, ZMatrix, XCount, NumDV, XName, ZName, InLegend, DataLabel);
    const long n = data_.points();
    const AxisRange xRange = SetXAxisRange(data_.x, n, settings_.xTicks, XAllowNeg);
    const AxisRange zRange = SetValueAxisRange(data_.z, n, NumDV, settings_.yTicks, ZAllowNeg, 3);
    settings_.xMin = xRange.minimum, settings_.xMax = xRange.maximum, settings_.xFormat = xRange.format;
    settings_.yMin = zRange.minimum, settings_.yMax = zRange.maximum;
    if (!zRange.format.empty()) settings_.valueFormat = zRange.format;
    // The user may turn down a three-dimensional drawing; the flat type then replaces the
    // requested one from here on.
    const int type = AskThreeDFallback(GraphType, n, NumDV).value_or(GraphType);
    settings_.xTitle = XName;
    settings_.yTitle = ZName;
    // ApplySeriesNames can reach Render through ApplyLegend. The flag suppresses that, and it must
    // be cleared again before ApplyGraphType, or the new graph would not be painted.
    drawing_ = true;
    ApplySeriesNames(NumDV, InLegend);
    ApplyDataLabels(DataLabel, n);
    drawing_ = false;
    ApplyGraphType(type);
    ShowGraph(true);
}

// Turns a single series into a matrix of one column and leaves the rest to DrawGraph.
void frmGraphics::Graph2To3(const std::vector<double>& XArray, const std::vector<double>& ZArray, long XCount,
                            const std::string& XName, const std::string& ZName, int GraphType, bool XAllowNeg,
                            bool ZAllowNeg, const std::vector<std::string>* DataLabel, int ShowModel01) {
    // The negative test comes first because the cast would turn a negative count into a very large
    // one. Checking against the array's size keeps the copy loop within it.
    if (XCount < 0 || static_cast<std::size_t>(XCount) > ZArray.size())
        RaiseError(errnum::SubscriptOutOfRange, "Graph2To3");
    numeric::Matrix z(static_cast<std::size_t>(XCount), 1);
    for (long i = 0; i < XCount; ++i) z(i, 0) = ZArray[i];
    DrawGraph(XArray, z, XCount, 1, XName, ZName, GraphType, nullptr, XAllowNeg, ZAllowNeg, DataLabel, ShowModel01);
}

// Puts two series side by side as columns 0 and 1, with their names as the legend in the same
// order. The count may not exceed the shorter of the two arrays.
void frmGraphics::GraphY1Y2X(const std::vector<double>& XArray, const std::vector<double>& Y1Array,
                             const std::vector<double>& Y2Array, long XCount, const std::string& XName,
                             const std::string& Y1Name, const std::string& Y2Name, const std::string& Y1Y2Name,
                             int GraphType, bool XAllowNeg, bool ZAllowNeg, const std::vector<std::string>* DataLabel) {
    if (XCount < 0 || static_cast<std::size_t>(XCount) > std::min(Y1Array.size(), Y2Array.size()))
        RaiseError(errnum::SubscriptOutOfRange, "GraphY1Y2X");
    numeric::Matrix z(static_cast<std::size_t>(XCount), 2);
    for (long i = 0; i < XCount; ++i) z(i, 0) = Y1Array[i], z(i, 1) = Y2Array[i];
    const std::vector<std::string> legend{Y1Name, Y2Name};
    DrawGraph(XArray, z, XCount, 2, XName, Y1Y2Name, GraphType, &legend, XAllowNeg, ZAllowNeg, DataLabel, 0);
}

// Keeps the points twice: in scatter_ for the 3D view and in data_ for flat graph types, the table
// and the point report. Each set has its own column in all three matrices, and scatter_ keeps each
// set's own X values.
void frmGraphics::Draw3DScatter(const numeric::Matrix& XMat, const numeric::Matrix& ZMat,
                                const numeric::Matrix& YMat, long Npts, int nSets, const std::string& XName,
                                const std::string& ZName, const std::string& YName, double MinX, double MaxX,
                                double MinZ, double MaxZ, double MinY, double MaxY, int GraphType,
                                const std::vector<std::string>* InLegend, const std::vector<std::string>* DataLabel,
                                int ShowModel01) {
    if (GraphType < kFirstGraphType || GraphType > kLastGraphType) RaiseError(errnum::InvalidCall, "Draw3DScatter");
    if (Npts < 0 || nSets < 1) RaiseError(errnum::InvalidCall, "Draw3DScatter");
    // All three matrices are checked before anything is reset, so a failing call leaves the
    // window's graph as it was.
    for (const numeric::Matrix* m : {&XMat, &YMat, &ZMat})
        if (m->rows() < static_cast<std::size_t>(Npts) || m->cols() < static_cast<std::size_t>(nSets))
            RaiseError(errnum::SubscriptOutOfRange, "Draw3DScatter");
    StartDrawing();
    // The window keeps the X coordinates as its X values (first series) and
    // the Y coordinates as its data matrix, so the table and the point
    // report work on the scatter as on any graph.
    std::vector<double> x(static_cast<std::size_t>(Npts));
    for (long e = 0; e < Npts; ++e) x[e] = XMat(e, 0);
    data_ = KeepGraphData(x, YMat, Npts, nSets, XName, ZName, InLegend, DataLabel, Npts);
    scatter_ = {};
    for (int s = 0; s < nSets; ++s) {
        Scatter3DSeries series;
        series.name = data_.seriesNames[s];
        for (long e = 0; e < Npts; ++e)
            series.x.push_back(XMat(e, s)), series.y.push_back(YMat(e, s)), series.z.push_back(ZMat(e, s));
        scatter_.series.push_back(std::move(series));
    }
    Range3D range{MinX, MaxX, MinY, MaxY, MinZ, MaxZ};
    // Ranges that hold nothing fall back to the data's own.
    const bool usable = std::isfinite(MinX + MaxX + MinY + MaxY + MinZ + MaxZ) && MaxX > MinX && MaxY > MinY &&
                        MaxZ > MinZ;
    // The sum above is finite only if no limit is infinite or not a number, so one test covers all
    // six. A single useless axis, such as a minimum and maximum both 0, makes all three ranges
    // come from the points.
    if (!usable) {
        std::vector<double> ax, ay, az;
        for (const auto& s : scatter_.series)
            ax.insert(ax.end(), s.x.begin(), s.x.end()), ay.insert(ay.end(), s.y.begin(), s.y.end()),
                az.insert(az.end(), s.z.begin(), s.z.end());
        range = RangeOfPoints(ax, ay, az);
    }
    scatter_.range = range;
    scatter_.xTitle = XName, scatter_.yTitle = YName, scatter_.zTitle = ZName;
    // The flat axes take the ranges of X and Y, matching what data_ holds, so switching to a flat
    // type has limits to work with.
    settings_.xMin = range.minX, settings_.xMax = range.maxX, settings_.yMin = range.minY, settings_.yMax = range.maxY;
    settings_.xTitle = XName, settings_.yTitle = YName;
    // Tells Render3D to use scatter_ instead of building a picture from the columns of data_.
    threeD_ = true;
    const int type = AskThreeDFallback(GraphType, Npts, nSets).value_or(GraphType);
    drawing_ = true;
    ApplySeriesNames(nSets, InLegend);
    ApplyDataLabels(DataLabel, Npts);
    drawing_ = false;
    ApplyGraphType(type);
    ShowGraph(ShowModel01 == 1);
}

// Draws one box per group from values stored group after group. The groups' raw values go to
// boxGroups_ for the drawing, while data_ holds just the medians over the group numbers 1 to NumX,
// so the data table lists medians.
void frmGraphics::DrawBoxPlot(const std::vector<double>& DataArray, int NumX, const std::vector<std::int32_t>& NumCase,
                              int ShowModel01) {
    std::vector<double> median, lq, uq, l2, h2, l9, h9, mn, mx;
    BoxPlotStats(DataArray, NumX, NumCase, median, lq, uq, l2, h2, l9, h9, mn, mx);
    StartDrawing();
    boxPlot_ = true;
    std::size_t position = 0;
    std::vector<double> xs;
    numeric::Matrix z(static_cast<std::size_t>(NumX), 1);
    for (int g = 0; g < NumX; ++g) {
        // Group sizes of 3 and 4 take elements 0 to 2 and 3 to 6. The sizes must be at least zero
        // and together not exceed DataArray, since the iterators are not checked here.
        boxGroups_.emplace_back(DataArray.begin() + position, DataArray.begin() + position + NumCase[g]);
        position += NumCase[g];
        xs.push_back(g + 1);
        z(g, 0) = median[g];
    }
    data_ = KeepGraphData(xs, z, NumX, 1, "Group", "Median", nullptr, nullptr, NumX);
    settings_.xTitle = "Group";
    settings_.yTitle = "";
    ApplyGraphType(graphtype::BoxWhisker);
    ShowGraph(ShowModel01 == 1);
}

// Sets the type and ends in a Render by way of FillGraphStyles, so callers must have data and
// ranges ready. The type is also shown in the panel, at a row one lower than its number.
void frmGraphics::ApplyGraphType(int graphType) {
    settings_.graphType = graphType;
    cboGraphType_->setCurrentIndex(graphType - 1);
    if (graphType == graphtype::TwoDBar) {
        lblBarWidth_->show();
        udBarWidth_->show();
    } else if (graphType == graphtype::TwoDArea) {
        // The area graph's percentages run to 100; larger data keep their maximum.
        settings_.yMax = std::max(settings_.yMax, 100.0);
    } else {
        lblBarWidth_->hide();
        udBarWidth_->hide();
    }
    FillGraphStyles(graphType);
}

// The available styles depend on the type, so the list is rebuilt and the style returns to the
// first one. Some types may offer none, hence the check on the count; style 0 applies then too.
void frmGraphics::FillGraphStyles(int graphType) {
    cboGraphStyle_->clear();
    for (const std::string& style : GraphStyleNames(graphType)) cboGraphStyle_->addItem(toQString(style));
    settings_.style = 0;
    if (cboGraphStyle_->count() > 0) cboGraphStyle_->setCurrentIndex(0);
    Render();
}

// Copies the names into the settings when the box is checked and empties the texts when it is not.
// It must run again whenever data_ changes, because the texts are a copy.
void frmGraphics::ApplyLegend() {
    settings_.legendShown = chkLegend_->isChecked();
    settings_.legendTexts = settings_.legendShown ? data_.seriesNames : std::vector<std::string>{};
    if (!drawing_) Render();
}

// The one place that chooses between the two views. It looks at the graph type, not at threeD_:
// scatter data can be drawn flat, and a graph of series can be shown in 3D.
void frmGraphics::Render() {
    if (drawing_) return;
    const bool scatter3D = settings_.graphType == graphtype::True3DScatter;
    if (scatter3D) {
        Render3D();
    } else {
        graph3D_->hide();
        Graph1_->show();
        RenderPlot();
    }
}

void frmGraphics::RenderPlot() {
    // The raw groups are passed only for a box plot; other graphs get an empty list. The returned
    // layers are kept for the next call, and the returned series are what the click handler
    // searches.
    const PlottedGraph plotted =
        PlotGraph(*Graph1_, data_, settings_, boxPlot_ ? boxGroups_ : std::vector<std::vector<double>>{}, ownLayers_);
    ownLayers_ = plotted.ownLayers;
    seriesPlottables_ = plotted.series;
    Graph1_->replot();
}

// Works on a copy of scatter_, so the style and legend set below do not alter the stored points.
// Without scatter data the picture is built from data_ instead.
void frmGraphics::Render3D() {
    Scatter3DPicture picture = scatter_;
    if (!threeD_) {
        // A graph of series: X along the floor, the values up, the series in depth.
        picture = {};
        std::vector<double> allZ;
        for (int j = 0; j < data_.series(); ++j) {
            Scatter3DSeries s;
            s.name = j < static_cast<int>(data_.seriesNames.size()) ? data_.seriesNames[j] : "";
            s.x = data_.x;
            s.y = data_.column(j);
            // Each series lies at its own depth, counted from one. Three series stand at 1, 2 and
            // 3 within a depth range of 0.5 to 3.5, which leaves half a step in front and behind.
            s.z.assign(data_.x.size(), j + 1);
            picture.series.push_back(std::move(s));
        }
        picture.range = {settings_.xMin, settings_.xMax, settings_.yMin, settings_.yMax, 0.5, data_.series() + 0.5};
        picture.xTitle = settings_.xTitle, picture.yTitle = settings_.yTitle, picture.zTitle = "Series";
    }
    picture.style = settings_.style;
    picture.legend = settings_.legendShown;
    picture.thickLines = settings_.thickLines;
    Graph1_->hide();
    graph3D_->show();
    graph3D_->SetPicture(std::move(picture));
    // The flat plot is hidden now, so no plottable counts as a series until RenderPlot fills the
    // list again.
    seriesPlottables_.clear();
}

// The frame is fitted before the window appears. If showsWindow_ is off, the graph is drawn but no
// window opens. A modal call returns only after the user has closed the window; the other returns
// at once.
void frmGraphics::ShowGraph(bool modal) {
    LayoutGraphFrame();
    if (!showsWindow_) return;
    if (modal)
        exec();
    else
        show();
}

// ---- commands ----------------------------------------------------------------------------

void frmGraphics::SetStatisticsLines(int bits) {
    settings_.statLines = bits;
    Render();
}

// Asks with an empty box. Cancelling or leaving it empty changes nothing and shows no message;
// other text that is not a number is reported. The limit is written only after the text has been
// read as a number.
void frmGraphics::SetAxisLimit(bool xAxis, bool minimum) {
    const std::string prompt = std::string("Enter the ") + (minimum ? "minimum" : "maximum") + " value for " +
                               (xAxis ? "X" : "Y") + "-axis: ";
    const auto answer = Ask(prompt, kTitle, "");
    if (!answer) return;
    const auto value = ParseAxisNumber(*answer);
    if (!value) {
        if (!answer->empty())
            host().message("\"" + *answer + "\" is not a number. The axis stays as it was.", MsgButtons::OK,
                           MsgIcon::Exclamation, kTitle);
        return;
    }
    double& limit = xAxis ? (minimum ? settings_.xMin : settings_.xMax) : (minimum ? settings_.yMin : settings_.yMax);
    limit = *value;
    Render();
}

// Builds a label format from the number of decimals: 3 gives "0.000". Text that is not a number
// gets a message, while a number that ParseLabelDigits refuses is dropped silently. In both cases
// the format stays.
void frmGraphics::SetLabelDigits(bool xAxis) {
    const auto answer = Ask(std::string("Please enter the number of digits after the decimal for ") +
                                (xAxis ? "X" : "Y") + "-axis label: ",
                            "Waiting...", "3");
    if (!answer) return;
    const auto digits = ParseLabelDigits(*answer);
    if (!digits) {
        if (!ParseAxisNumber(*answer))
            host().message("\"" + *answer + "\" is not a number. The labels stay as they were.", MsgButtons::OK,
                           MsgIcon::Exclamation, kTitle);
        return;
    }
    // The labels need one decimal sign: "0." for no decimals, as typed.
    const std::string format = "0." + std::string(static_cast<std::size_t>(*digits), '0');
    if (xAxis)
        settings_.xFormat = format;
    else
        settings_.yFormat = format;
    Render();
}

void frmGraphics::SetAxisTitle(bool xAxis) {
    const auto answer = Ask(std::string("Enter the label for the ") + (xAxis ? "X" : "Y") + " axis:", "", "");
    // Only a cancelled box keeps the old title; an empty answer removes it.
    if (!answer) return;
    (xAxis ? settings_.xTitle : settings_.yTitle) = *answer;
    Render();
}

void frmGraphics::TruncateDataLabels() {
    const auto answer = Ask("How many characters to keep in the label?", "Data label option", "2");
    if (!answer) return;
    const auto keep = ParseLabelDigits(*answer);
    if (!keep) {
        host().message("Please enter a whole number of characters, 0 or more.", MsgButtons::OK, MsgIcon::Exclamation,
                       "Data label option");
        return;
    }
    settings_.dataLabelsShown = true;
    // The stored labels themselves are cut, so a later, larger number does not bring the
    // characters back. Keeping 2 turns "North" into "No", and shorter labels stay whole.
    for (std::string& label : settings_.dataLabels)
        if (label.size() > static_cast<std::size_t>(*keep)) label.resize(static_cast<std::size_t>(*keep));
    Render();
}

// Expects series and point counted from one, as the click handler passes them. Without a report
// text it does nothing; otherwise the text goes to the clipboard before the message is shown, so
// it can be pasted while the message is open. The decimals follow the X axis labels.
void frmGraphics::ReportPoint(int series, long point) {
    const auto text = PointReportText(data_, series, point, DecimalsOfLabelFormat(settings_.xFormat));
    if (!text) return;
    QApplication::clipboard()->setText(toQString(*text));
    host().message(*text, MsgButtons::OK, MsgIcon::None, "");
}

std::string frmGraphics::DataTable() const {
    return FormatGraphTable(data_.z, data_.points(), data_.series(), data_.x, 8, data_.xName, data_.seriesNames, 15);
}

void frmGraphics::CopyDataTable() { QApplication::clipboard()->setText(toQString(DataTable())); }

// ---- zoom and scrolling ---------------------------------------------------------------------

bool frmGraphics::eventFilter(QObject* watched, QEvent* event) {
    // The event is passed on after the layout, so the viewport still handles its own resizing.
    if (watched == viewport_ && event->type() == QEvent::Resize) LayoutGraphFrame();
    return QDialog::eventFilter(watched, event);
}

void frmGraphics::LayoutGraphFrame() {
    // The graph is never made smaller than the visible area: a larger window
    // stretches it, a smaller one gives the scroll bars their range.
    const QSize visible = viewport_->size();
    // The frame grows to the visible size in each direction but does not shrink here. A frame of
    // 900 by 400 in a viewport of 600 by 500 becomes 900 by 500, leaving an excess of 300 across
    // and none down.
    QSize frame = frGraph_->size();
    frame.setWidth(std::max(frame.width(), visible.width()));
    frame.setHeight(std::max(frame.height(), visible.height()));
    frGraph_->resize(frame);
    const ScrollRange h = ScrollRangeForExcess(frame.width() - visible.width());
    const ScrollRange v = ScrollRangeForExcess(frame.height() - visible.height());
    HScroll1_->setRange(0, h.maximum);
    HScroll1_->setPageStep(h.largeStep);
    HScroll1_->setSingleStep(h.smallStep);
    VScroll1_->setRange(0, v.maximum);
    VScroll1_->setPageStep(v.largeStep);
    VScroll1_->setSingleStep(v.smallStep);
}

// Changes one direction only. The factor moves on by one step and is then applied to the frame's
// present size, so repeated clicks build on each other. The result is capped at kLargestFrame and
// never falls below the visible size, which leaves no blank strip beside the graph.
void frmGraphics::ExpandGraph(bool horizontal, bool enlarge) {
    double& factor = horizontal ? hZoom_ : vZoom_;
    factor = NextZoomFactor(factor, enlarge);
    const int visible = horizontal ? viewport_->width() : viewport_->height();
    const int current = horizontal ? frGraph_->width() : frGraph_->height();
    const int wanted = std::min(kLargestFrame, static_cast<int>(std::lround(current * factor)));
    QScrollBar* bar = horizontal ? HScroll1_ : VScroll1_;
    const int size = std::max(wanted, visible);
    const ScrollRange range = ScrollRangeForExcess(size - visible);
    // The last scroll position shows the graph's far edge.
    (horizontal ? hScrollScale_ : vScrollScale_) = range.maximum > 0 ? std::max(1.0, double(size - visible) / range.maximum) : 1;
    if (horizontal)
        frGraph_->resize(size, frGraph_->height());
    else
        frGraph_->resize(frGraph_->width(), size);
    // Shrinking the range can change the bar's value, which at once runs the handler that moves
    // the frame. The new scale and size must therefore be in place before this line.
    bar->setRange(0, range.maximum);
    bar->setPageStep(range.largeStep);
    bar->setSingleStep(range.smallStep);
    Render();
}

void frmGraphics::FitViewPort() {
    frGraph_->resize(viewport_->size());
    // Emptying a range sets the bar back to 0 and moves the frame through its handler. The move
    // that follows puts the frame at the corner even if a bar was already at 0 and sent nothing.
    for (QScrollBar* bar : {HScroll1_, VScroll1_}) bar->setRange(0, 0);
    frGraph_->move(0, 0);
    Render();
}

// Removes the drawn objects from the flat plot but keeps data_ and settings_, so a later Render
// can draw the graph again.
void frmGraphics::ResetGraphView() {
    hZoom_ = vZoom_ = 1;
    Graph1_->clearPlottables();
    Graph1_->clearItems();
    Graph1_->replot();
}

void frmGraphics::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    LayoutGraphFrame();
}

void frmGraphics::closeEvent(QCloseEvent* event) {
    // Done here so that closing by the title bar clears the plot in the same way as the Exit item.
    ResetGraphView();
    QDialog::closeEvent(event);
}

// ---- pictures, copies, printing ----------------------------------------------------------------

QSize frmGraphics::PictureSize() const { return frGraph_->size().expandedTo(QSize(100, 80)); }

// The common painting step for images, vector files and the printer. It goes by the graph type, as
// Render does, so the painted view is the one on the screen. The painter must already be active,
// and the caller ends it.
void frmGraphics::PaintPicture(QCPPainter& painter, const QSize& size) const {
    if (settings_.graphType == graphtype::True3DScatter) {
        graph3D_->PaintTo(painter, QRect(QPoint(0, 0), size));
        return;
    }
    // The plot lays itself out for the picture's size and back for the screen.
    Graph1_->toPainter(&painter, size.width(), size.height());
}

QImage frmGraphics::PictureImage() const {
    const QSize size = PictureSize();
    QImage image(size, QImage::Format_RGB32);
    // The new image's pixels are undefined until they are filled, so the white background has to
    // be laid down first.
    image.fill(Qt::white);
    QCPPainter painter(&image);
    PaintPicture(painter, size);
    painter.end();
    return image;
}

// Encodes the picture in memory at the frame's present size, so an enlarged graph gives a larger
// picture. It either returns the encoded bytes or raises an error through FailPicture.
std::string frmGraphics::PictureBytes(PictureKind kind) const {
    const QSize size = PictureSize();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    switch (kind) {
        case PictureKind::Png:
        case PictureKind::Bmp:
            buffer.open(QIODevice::WriteOnly);
            if (!PictureImage().save(&buffer, kind == PictureKind::Png ? "PNG" : "BMP")) FailPicture();
            return BytesOf(bytes);
        case PictureKind::Svg: {
            QSvgGenerator svg;
            // The buffer is not opened here because the SVG generator opens a closed device itself
            // when painting begins.
            svg.setOutputDevice(&buffer);
            svg.setSize(size);
            // The view box equals the size, so one drawing unit is one pixel of the frame.
            svg.setViewBox(QRect(QPoint(0, 0), size));
            svg.setTitle(QString::fromLatin1(kTitle));
            QCPPainter painter;
            if (!painter.begin(&svg)) FailPicture();
            // An SVG drawing has no background of its own, so the white is painted as its first
            // shape.
            painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
            PaintPicture(painter, size);
            painter.end();
            return BytesOf(bytes);
        }
        case PictureKind::Pdf: {
            buffer.open(QIODevice::WriteOnly);
            QPdfWriter pdf(&buffer);
            pdf.setResolution(96);
            // At 96 dots per inch a pixel count becomes millimetres by dividing by 96 and
            // multiplying by 25.4: 960 pixels give a page 254 mm wide. With the margins at zero,
            // the picture fills the page exactly.
            pdf.setPageSize(QPageSize(QSizeF(size.width() / 96.0 * 25.4, size.height() / 96.0 * 25.4),
                                      QPageSize::Millimeter));
            pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
            QCPPainter painter;
            if (!painter.begin(&pdf)) FailPicture();
            PaintPicture(painter, size);
            // Ending the painter writes the closing part of the PDF, so the bytes may be read only
            // after this.
            painter.end();
            return BytesOf(bytes);
        }
        case PictureKind::Emf: {
            EmfPaintDevice emf(size);
            QCPPainter painter;
            if (painter.begin(&emf)) {
                PaintPicture(painter, size);
                painter.end();
            }
            std::string metafile = emf.Bytes();
            // Success is judged by the bytes, so a painter that did not begin is caught here too
            // if the device then returns nothing.
            if (metafile.empty()) FailPicture();
            return metafile;
        }
    }
    // Reached only by a value outside the listed kinds, since each case above returns or raises an
    // error.
    FailPicture();
}

void frmGraphics::SavePicture(const std::string& path, PictureKind kind) const {
    // The bytes are complete before the file is touched, so a failure while encoding leaves an
    // existing file as it was.
    ReplaceFileContent(path, PictureBytes(kind));
}

void frmGraphics::SaveCommand(PictureKind kind, const std::string& title, const std::string& extensions) {
    const std::string path =
        FileDialogPick(title, extensions, 2, "", "");
    // An empty path means that no file was chosen, so nothing is encoded or written.
    if (path.empty()) return;
    GuardStep([&] { SavePicture(path, kind); });
}

void frmGraphics::CopyPicture(bool metafile) {
    // The pointer owns the data until the clipboard takes it over with release. If encoding raises
    // an error in between, the object is freed and the clipboard keeps its former content.
    auto mime = std::make_unique<QMimeData>();
    if (metafile) {
        // Both vector formats are offered in one object, and the receiving application takes the
        // one it understands.
        mime->setData(QStringLiteral("image/svg+xml"), QByteArray::fromStdString(PictureBytes(PictureKind::Svg)));
        mime->setData(QStringLiteral("image/x-emf"), QByteArray::fromStdString(PictureBytes(PictureKind::Emf)));
    } else {
        mime->setImageData(PictureImage());
    }
    QApplication::clipboard()->setMimeData(mime.release());
}

void frmGraphics::PrintGraph() {
    if (QPrinterInfo::defaultPrinter().isNull()) {
        host().message("No printer is set up on this computer.", MsgButtons::OK, MsgIcon::Exclamation, kTitle);
        return;
    }
    QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    QCPPainter painter;
    if (!painter.begin(&printer)) RaiseError(errnum::DeviceIOError, "FilePrint");
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QSize size = PictureSize();
    // One scale for both directions keeps the proportions; the smaller ratio makes the whole
    // picture fit. A picture of 600 by 400 on a page of 4800 by 6400 gives 8 and 16, so 8 applies
    // and the lower part of the page stays empty.
    const double scale = std::min(page.width() / double(size.width()), page.height() / double(size.height()));
    painter.scale(scale, scale);
    PaintPicture(painter, size);
    painter.end();
}

// ---- the shared instance --------------------------------------------------------------------

frmGraphics& GraphWindow() {
    // A QPointer turns null when its window is destroyed, so the next call makes a new one instead
    // of using a dead pointer. Callers should ask for the window each time and not keep the
    // reference.
    static QPointer<frmGraphics> window;
    if (!window) window = new frmGraphics;
    return *window;
}

// Connects chart requests from the host to the shared window. The window is created at the first
// request, not at registration, and later requests replace the graph in it.
void RegisterGraphWindow(QtHost& qtHost) {
    qtHost.setChartViewer([](const ChartShowRequest& request) {
        const GraphCall call = GraphCallOfChartRequest(request);
        frmGraphics& window = GraphWindow();
        // The optional legend and labels are passed as pointers into call, which lives until
        // DrawGraph returns. A null pointer stands for a request without them.
        window.DrawGraph(call.x, call.z, call.count, call.numDV, call.xName, call.zName, call.graphType,
                         call.legend ? &*call.legend : nullptr, call.xAllowNegative, call.zAllowNegative,
                         call.dataLabels ? &*call.dataLabels : nullptr, 1);
    });
}

}  // namespace korvi::stats::charts

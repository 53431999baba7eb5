/*
 * Shows one or more series over common X values in a dialog whose menus change the picture. Data
 * enters through SetChartData, which keeps it in data_ and works out the axis limits; the editing
 * commands alter settings_, chartType_ or lineWidth_. Both routes end in Render, which hands data_
 * and settings_ to PlotGraph and repaints the plot widget. Zooming leaves data and settings alone:
 * it makes the plot larger than area_ and gives a scroll bar a range, and the bar's handler then
 * moves the plot to negative positions. Copying and printing paint the same plot again at its
 * current on-screen size.
 */
#include "stats/charts/ui/frmChart.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QClipboard>
#include <QMenuBar>
#include <QMimeData>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"
#include "foundation/ui/QtText.h"
#include "stats/charts/ui/GraphPlotting.h"
#include "foundation/HostRequests.h"
#include "foundation/RaiseError.h"

namespace korvi::stats::charts {

namespace {

// Upper bound in pixels for the plot's width and height while zooming. The vertical factor grows
// with each step, so the height needs a stop.
constexpr int kLargestChart = 16000;

const char* const kCopyNotice =
    "This method allows you to paste either the chart or the data for the chart into another application. To paste "
    "data into another application, e.g., EXCEL, go to EXCEL now and click Edit|Paste. To paste the picture into "
    "another application, e.g., EXCEL or PowerPoint, go to that application and click 'Edit|Paste Special' and "
    "select the 'Picture' type. If the pasted picture in PowerPoint is too large, click 'Format|Picture and then the "
    "'Size' tab to reduce the size.";

// The graph type that draws each chart type.
int GraphTypeOfChart(int code) {
    // Bar2D has no case of its own. It takes the default together with any code not listed here,
    // so an unknown code is drawn as 2D bars instead of failing.
    switch (code) {
        case charttype::Bar3D: return graphtype::ThreeDBar;
        case charttype::Line3D: return graphtype::Tape;
        case charttype::Line2D: return graphtype::Lines;
        case charttype::Pie2D: return graphtype::TwoDPie;
        case charttype::XY2D: return graphtype::TwoDScatter;
        default: return graphtype::TwoDBar;
    }
}

// Derives the steps from the range the bar has at this moment, so it must run after setRange. The
// added 1 keeps both steps above zero when the range is empty. A maximum of 150 gives a single
// step of 9 + 1 = 10 and a page step of 37 + 1 = 38.
void SetScrollSteps(QScrollBar* bar) {
    const int maximum = bar->maximum();
    bar->setSingleStep(std::abs(maximum / 16) + 1);
    bar->setPageStep(std::abs(maximum / 4) + 1);
}

}  // namespace

frmChart::frmChart(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmChart"));
    setWindowTitle(QStringLiteral("Chart Tool"));
    setFont(QFont(QStringLiteral("Times New Roman"), 10));
    setAutoFillBackground(true);
    setPalette(QPalette(Qt::white));
    resize(505, 363);
    area_ = new QWidget(this);
    // The plot is a child of area_, not of the dialog, so area_ cuts off whatever part of an
    // enlarged plot lies outside it. No layout manages the plot; LayoutChart and the zoom methods
    // set its size.
    MSChart1_ = new QCustomPlot(area_);
    MSChart1_->setObjectName(QStringLiteral("MSChart1"));
    HScroll1_ = new QScrollBar(Qt::Horizontal, this);
    HScroll1_->setObjectName(QStringLiteral("HScroll1"));
    VScroll1_ = new QScrollBar(Qt::Vertical, this);
    VScroll1_->setObjectName(QStringLiteral("VScroll1"));
    for (QScrollBar* bar : {HScroll1_, VScroll1_}) bar->setRange(0, 0);
    // A bar's value is the number of pixels hidden before the visible part: a value of 120 puts
    // the plot's left edge at -120. Each handler keeps the other coordinate, so the two directions
    // scroll independently.
    connect(HScroll1_, &QScrollBar::valueChanged, this, [this](int v) { MSChart1_->move(-v, MSChart1_->y()); });
    connect(VScroll1_, &QScrollBar::valueChanged, this, [this](int v) { MSChart1_->move(MSChart1_->x(), -v); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area_);
    // BuildMenus attaches its menu bar to layout(), so the layout has to be installed first.
    BuildMenus();
    // Brings the graph type in line with the default chartType_ before the first Render, which
    // runs before any data has been set.
    settings_.graphType = GraphTypeOfChart(chartType_);
    Render();
}

frmChart::~frmChart() = default;

void frmChart::BuildMenus() {
    auto* bar = new QMenuBar(this);
    layout()->setMenuBar(bar);
    // Handlers added here run inside GuardCommand, and the connection uses this window as its
    // context, so it ends when the window is destroyed. The object name is set apart from the
    // caption, so captions can change while lookups by name go on working.
    auto add = [this](QMenu* menu, const char* name, const char* caption, std::function<void()> handler) {
        QAction* action = menu->addAction(QString::fromUtf8(caption));
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, [handler] { GuardCommand(handler); });
    };
    auto menu = [](QMenu* parent, const char* name, const char* caption) {
        QMenu* m = parent->addMenu(QString::fromUtf8(caption));
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    QMenu* file = bar->addMenu(QStringLiteral("KORVI Chart"));
    file->setObjectName(QStringLiteral("ChartFile"));
    add(file, "ChartCopy", "Copy", [this] { CopyChart(); });
    add(file, "ChartPrint", "Print", [this] { PrintChart(); });
    file->addSeparator()->setObjectName(QStringLiteral("Delimiter1"));
    add(file, "ChartExit", "Exit KORVI Chart", [this] { close(); });

    QMenu* edit = bar->addMenu(QStringLiteral("Edit"));
    edit->setObjectName(QStringLiteral("CharEdit"));
    QMenu* legend = menu(edit, "ChartLegend", "Legend");
    // The legend texts are copied from data_ at the moment of showing. SetChartData copies them
    // again while the legend is on, and hiding merely clears the flag, so old texts stay unused
    // until the next show refreshes them.
    add(legend, "LegendShow", "Show Legend", [this] {
        settings_.legendShown = true;
        settings_.legendTexts = data_.seriesNames;
        Render();
    });
    add(legend, "LegendHide", "Hide Legend", [this] {
        settings_.legendShown = false;
        Render();
    });
    QMenu* width = menu(edit, "ChartLineWid", "Line Width");
    add(width, "ChtLineWid10", "10", [this] { SetLineWidth(10); });
    add(width, "ChtLineWid20", "20", [this] { SetLineWidth(20); });
    add(width, "ChtLineWid30", "30", [this] { SetLineWidth(30); });
    add(edit, "EditMinX", "Set minimum X value", [this] { SetAxisLimit(true, true); });
    add(edit, "EditMaxX", "Set maximum X value", [this] { SetAxisLimit(true, false); });
    add(edit, "ChartEditXTicks", "Set number of ticks for X-axis", [this] { SetTicks(true); });
    add(edit, "EditXLabel", "X axis label", [this] { SetAxisTitle(true); });
    edit->addSeparator()->setObjectName(QStringLiteral("EndX"));
    add(edit, "EditMinZ", "Set minimum Y value", [this] { SetAxisLimit(false, true); });
    add(edit, "EditMaxZ", "Set maximum Y value", [this] { SetAxisLimit(false, false); });
    add(edit, "ChartEditYTicks", "Set number of ticks for Y-axis", [this] { SetTicks(false); });
    add(edit, "EditZLabel", "Y axis label", [this] { SetAxisTitle(false); });

    QMenu* view = bar->addMenu(QStringLiteral("View"));
    view->setObjectName(QStringLiteral("CharView"));
    QMenu* zoom = menu(view, "ChtZoom", "Zoom in");
    add(zoom, "ChtZoomH", "Horizontally", [this] { ZoomHorizontally(); });
    add(zoom, "ChtZoomInV", "Vertically", [this] { ZoomVertically(); });
    add(view, "ChtNormalView", "NormalView", [this] { NormalView(); });

    QMenu* type = bar->addMenu(QStringLiteral("Chart Type"));
    type->setObjectName(QStringLiteral("ChartChType"));
    add(type, "Cht3DBar", "3D Bar", [this] { SetChartType(charttype::Bar3D); });
    add(type, "Cht2DBar", "2D Bar", [this] { SetChartType(charttype::Bar2D); });
    add(type, "Cht2DLine", "2D Line", [this] { SetChartType(charttype::Line2D); });
    add(type, "Cht3DLine", "3D Line", [this] { SetChartType(charttype::Line3D); });
    add(type, "Cht2DPie", "2D Pie", [this] { SetChartType(charttype::Pie2D); });
    add(type, "Cht2DXY", "2D XY", [this] { SetChartType(charttype::XY2D); });
    add(type, "ChtToggleLogY", "Toggle Log-Y", [this] { ToggleLogY(); });

    QMenu* help = bar->addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("ChartHelp"));
    add(help, "HelpRotation", "3D Rotation", [] {
        host().message("The three-dimensional charts are drawn from a fixed viewpoint; choose a 2D type to read values exactly.",
                       MsgButtons::OK, MsgIcon::Information, "Chart Tool");
    });
    add(help, "ChartExcel", "Export Chart Data to Excel", [] {
        host().message("KORVI Chart > Copy puts the chart's data on the clipboard as a tab-separated table; paste it "
                       "into the spreadsheet's cells.",
                       MsgButtons::OK, MsgIcon::Information, "Chart Tool");
    });
}

// Cuts all series to a common length, stores them as a matrix with one column per series, and
// replaces the axis limits and titles. Limits typed by the user are therefore lost with new data,
// while chart type, line width and the logarithmic switch stay.
void frmChart::SetChartData(const std::vector<double>& x, const std::vector<std::vector<double>>& series,
                            const std::vector<std::string>& names, const std::string& xTitle,
                            const std::string& yTitle) {
    // At least one column is kept even without series, so the matrix and the range calculation
    // never see a column count of zero.
    const int numDV = std::max<int>(1, static_cast<int>(series.size()));
    std::size_t count = x.size();
    // The shortest array decides: five X values with series of five and three values give three
    // points. This keeps the copy loop below inside every series.
    for (const auto& s : series) count = std::min(count, s.size());
    if (series.empty()) count = 0;
    numeric::Matrix z(count, static_cast<std::size_t>(numDV));
    for (std::size_t j = 0; j < series.size(); ++j)
        for (std::size_t i = 0; i < count; ++i) z(i, j) = series[j][i];
    data_ = KeepGraphData(x, z, static_cast<long>(count), numDV, xTitle, yTitle, &names, nullptr,
                          static_cast<long>(count));
    const AxisRange xr = SetXAxisRange(data_.x, data_.points(), settings_.xTicks, true);
    const AxisRange yr = SetValueAxisRange(data_.z, data_.points(), numDV, settings_.yTicks, true, 3);
    settings_.xMin = xr.minimum, settings_.xMax = xr.maximum, settings_.xFormat = xr.format;
    settings_.yMin = yr.minimum, settings_.yMax = yr.maximum;
    // An empty format means that the range calculation offers none; the format used so far then
    // stays in force.
    if (!yr.format.empty()) settings_.valueFormat = yr.format;
    settings_.xTitle = xTitle, settings_.yTitle = yTitle;
    if (settings_.legendShown) settings_.legendTexts = data_.seriesNames;
    Render();
}

void frmChart::Render() {
    // The layers returned by one PlotGraph call are passed to the next, so ownLayers_ must be
    // replaced with each result and not be changed elsewhere.
    const PlottedGraph plotted = PlotGraph(*MSChart1_, data_, settings_, {}, ownLayers_);
    ownLayers_ = plotted.ownLayers;
    // A lineWidth_ of 0 means that the user has chosen no width and the pen from PlotGraph stays.
    // The menu's 10, 20 and 30 become pen widths of 2, 4 and 6, for the first series alone. This
    // is repeated on each Render because the width is not part of settings_, so PlotGraph does not
    // know it.
    if (lineWidth_ > 0 && !plotted.series.empty() && plotted.series[0]) {
        QPen pen = plotted.series[0]->pen();
        pen.setWidthF(lineWidth_ / 5.0);
        plotted.series[0]->setPen(pen);
    }
    MSChart1_->replot();
}

void frmChart::SetChartType(int code) {
    chartType_ = code;
    settings_.graphType = GraphTypeOfChart(code);
    // The style number belongs to the graph type before the change, so it goes back to 0 for the
    // new one.
    settings_.style = 0;
    Render();
}

void frmChart::ToggleLogY() {
    settings_.valueAxisLog = !settings_.valueAxisLog;
    Render();
}

void frmChart::SetLineWidth(int width) {
    lineWidth_ = width;
    Render();
}

void frmChart::SetAxisLimit(bool xAxis, bool minimum) {
    // The reference selects one of four limits once; the prompt's default text reads it and the
    // accepted answer is written through it. Cancelling or typing something that is not a number
    // returns before the write.
    double& limit = xAxis ? (minimum ? settings_.xMin : settings_.xMax) : (minimum ? settings_.yMin : settings_.yMax);
    const std::string prompt = std::string("Please enter the ") + (minimum ? "minimum" : "maximum") + " value for " +
                               (xAxis ? "X" : "Y") + "-axis";
    const auto answer = host().inputBox({prompt, "Input", PlainNumberText(limit)});
    if (!answer) return;
    const auto value = ParseAxisNumber(*answer);
    if (!value) {
        host().message("\"" + *answer + "\" is not a number. The axis stays as it was.", MsgButtons::OK,
                       MsgIcon::Information, "Input");
        return;
    }
    limit = *value;
    Render();
}

void frmChart::SetTicks(bool xAxis) {
    // The settings count intervals, the user counts ticks, and there is one more tick than
    // intervals. With 6 intervals the box offers 7; typing 9 stores 8.
    int& intervals = xAxis ? settings_.xTicks : settings_.yTicks;
    const auto answer = host().inputBox({std::string("Enter the number of ticks for ") + (xAxis ? "X" : "Y") + "-axis",
                                         "Input", std::to_string(intervals + 1)});
    if (!answer) return;
    const auto ticks = ParseAxisNumber(*answer);
    // The lower bound is tested after rounding and the upper one before it: 1.6 counts as 2 and is
    // accepted, 1.4 is refused, and so is 1000.4. Two ticks is the least that leaves one interval.
    if (!ticks || std::nearbyint(*ticks) < 2 || *ticks > 1000) {
        host().message("Please enter a whole number of ticks from 2 to 1000.", MsgButtons::OK, MsgIcon::Information,
                       "Input");
        return;
    }
    intervals = static_cast<int>(std::nearbyint(*ticks)) - 1;
    Render();
}

void frmChart::SetAxisTitle(bool xAxis) {
    const auto answer =
        host().inputBox({std::string("Please enter the label for ") + (xAxis ? "X" : "Y") + "-axis", "Input",
                         xAxis ? settings_.xTitle : settings_.yTitle});
    (xAxis ? settings_.xTitle : settings_.yTitle) = answer.value_or("");
    Render();
}

QImage frmChart::ChartImage() const {
    QImage image(MSChart1_->size(), QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the white fill has to come before the plot is painted.
    image.fill(Qt::white);
    QCPPainter painter(&image);
    MSChart1_->toPainter(&painter, image.width(), image.height());
    painter.end();
    return image;
}

void frmChart::CopyChart() {
    // Picture and text travel in one QMimeData, so the receiving application can choose either;
    // two separate clipboard calls would leave just the second. The clipboard takes ownership of
    // the object, so it is not deleted here.
    auto* mime = new QMimeData;
    mime->setImageData(ChartImage());
    mime->setText(toQString(FormatGraphTable(data_.z, data_.points(), data_.series(), data_.x, 8, data_.xName,
                                             data_.seriesNames, 15)));
    QApplication::clipboard()->setMimeData(mime);
    host().message(kCopyNotice, MsgButtons::OK, MsgIcon::Information, "Chart Tool");
}

void frmChart::PrintChart() {
    // Printed directly: the user's clipboard is left as it is.
    if (QPrinterInfo::defaultPrinter().isNull()) {
        host().message("No printer is set up on this computer.", MsgButtons::OK, MsgIcon::Exclamation, "Chart Tool");
        return;
    }
    QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    QCPPainter painter;
    if (!painter.begin(&printer)) RaiseError(errnum::DeviceIOError, "ChartPrint");
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QSize size = MSChart1_->size();
    // The smaller ratio is used for both directions, which keeps the proportions and fits the
    // whole chart on the page. A chart of 505 by 363 on a page of 4800 by 6600 gives 9.5 and 18.2,
    // so 9.5 applies. The plot is still laid out at its screen size, and the painter enlarges text
    // and lines with it.
    const double scale = std::min(page.width() / double(size.width()), page.height() / double(size.height()));
    painter.scale(scale, scale);
    MSChart1_->toPainter(&painter, size.width(), size.height());
    painter.end();
}

// Returns to the unzoomed state: starting factors, plot as large as area_, bars empty and hidden.
// It runs from resizeEvent, so resizing the window ends a zoom.
void frmChart::LayoutChart() {
    vZoom_ = 1.2, hZoom_ = 1.5;
    const QSize inner = area_->size();
    MSChart1_->resize(inner);
    MSChart1_->move(0, 0);
    for (QScrollBar* bar : {HScroll1_, VScroll1_}) bar->setRange(0, 0), bar->hide();
}

void frmChart::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    LayoutChart();
}

void frmChart::ZoomHorizontally() {
    const QSize inner = area_->size();
    const int wanted = static_cast<int>(std::lround(width() * hZoom_));
    // The wanted width comes from the dialog's width. At 505 pixels and a factor of 1.5 it is
    // 757.5, rounded to 758; with area_ also 505 wide, the bar gets a range of 0 to 253.
    const int chartWidth = std::min({wanted, kLargestChart, 32767});
    if (chartWidth > inner.width()) {
        MSChart1_->resize(chartWidth, MSChart1_->height());
        // The bar is in no layout, so it is placed by hand along the dialog's bottom edge and
        // raised above area_, which it partly covers.
        HScroll1_->setGeometry(0, height() - HScroll1_->sizeHint().height(), width(), HScroll1_->sizeHint().height());
        HScroll1_->setRange(0, std::min(32767, chartWidth - inner.width()));
        HScroll1_->show();
        HScroll1_->raise();
    } else {
        MSChart1_->resize(inner.width(), MSChart1_->height());
        HScroll1_->setRange(0, 0);
    }
    SetScrollSteps(HScroll1_);
    SetScrollSteps(VScroll1_);
    MSChart1_->replot();
}

void frmChart::ZoomVertically() {
    const QSize inner = area_->size();
    // The height is computed from area_, not from the plot's present height, and the growth comes
    // from vZoom_, which is multiplied by 1.2 after each step. With 340 visible pixels the first
    // step gives 408 and the second 490.
    const int chartHeight = std::min(kLargestChart, static_cast<int>(std::lround(inner.height() * vZoom_)));
    MSChart1_->setGeometry(0, 0, inner.width(), chartHeight);
    if (chartHeight > inner.height()) {
        VScroll1_->setGeometry(width() - VScroll1_->sizeHint().width(), 0, VScroll1_->sizeHint().width(), height());
        VScroll1_->setRange(0, chartHeight - inner.height());
        VScroll1_->show();
        VScroll1_->raise();
    }
    SetScrollSteps(VScroll1_);
    vZoom_ *= 1.2;
    MSChart1_->replot();
}

void frmChart::NormalView() {
    // Without a primary screen a rectangle of 1024 by 768 stands in. The window takes 66 pixels
    // less than the available size, but at least 300 by 200: a screen area of 1920 by 1080 gives
    // 1854 by 1014.
    const QRect screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry()
                                                       : QRect(0, 0, 1024, 768);
    setGeometry(screen.left() + 13, screen.top() + 13, std::max(300, screen.width() - 66),
                std::max(200, screen.height() - 66));
    // Called directly because setGeometry sends no resize event when the size is unchanged, and a
    // zoom would then remain.
    LayoutChart();
    MSChart1_->replot();
}

void frmChart::closeEvent(QCloseEvent* event) {
    vZoom_ = hZoom_ = 1;
    QDialog::closeEvent(event);
}

}  // namespace korvi::stats::charts

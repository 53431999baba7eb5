/*
 * Draws known data in the graph window and checks what comes out: settings, plot items, picture
 * files, clipboard and messages. Most tests use the fixture's own window, which is told not to
 * show itself when it draws; the last one goes through a host request to the shared graph window
 * instead. Menu actions are triggered by object name and take prompts and messages from the
 * scripted host, whose replies must be queued first. The drawing calls replace the window's data
 * and settings, so tests can draw again and compare.
 */
#include "stats/charts/ui/frmGraphics.h"

#include <gtest/gtest.h>

#include <qcustomplot.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QMimeData>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <limits>

#include "foundation/ui/QtHost.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "tree/view/clsEMF.h"
#include "foundation/HostRequests.h"

namespace korvi::stats::charts {
namespace {

using numeric::Matrix;

class GraphWindowTest : public ::testing::Test {
protected:
    GraphWindowTest() {
        window.setShowsWindow(false);
        // Within the test screen (800x600), where the window shows as sized.
        window.resize(700, 500);
    }
    // A missing action ends this helper but not the calling test, so later checks may fail as a
    // result of it.
    void Trigger(const char* name) {
        auto* action = window.findChild<QAction*>(name);
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
    }
    // Three series over 30 points, values of both signs.
    void DrawThree(int type) {
        std::vector<double> x;
        Matrix z(30, 3);
        for (int i = 0; i < 30; ++i) {
            x.push_back(i + 1);
            // Series 0 swings between about -0.5 and 1.5, series 1 between 0.5 and 4.5, series 2
            // between 1.5 and 7.5, so only the first goes below zero.
            for (int j = 0; j < 3; ++j) z(i, j) = (j + 1) * std::sin(i / 4.0) + j * 2 + 0.5;
        }
        window.DrawGraph(x, z, 30, 3, "Site", "Rate", type, nullptr, false, true);
    }
    QApplication& app = test::EnsureQApplication();
    test::ScriptedHost ui;
    test::UseHost use{ui};
    frmGraphics window;
};

// Reads a saved picture back with a reader for its kind, so a file that merely exists does not
// pass. PDF has no reader here; its opening mark and its end mark are looked for, which also
// catches a file cut short.
bool Readable(const std::string& path, PictureKind kind) {
    const std::string bytes = test::ReadWholeFile(path);
    if (bytes.empty()) return false;
    switch (kind) {
        case PictureKind::Png: return !QImage(QString::fromStdString(path)).isNull();
        case PictureKind::Svg: return QSvgRenderer(QString::fromStdString(path)).isValid();
        case PictureKind::Pdf: return bytes.rfind("%PDF-", 0) == 0 && bytes.find("%%EOF") != std::string::npos;
        case PictureKind::Emf: return !tree::ReadEmfRecords(bytes).empty();
        default: return false;
    }
}

TEST_F(GraphWindowTest, EveryGraphTypeDrawsAndExportsReadablePictures) {
    test::TempFolder folder;
    for (int type = kFirstGraphType; type <= kLastGraphType; ++type) {
        DrawThree(type);
        EXPECT_EQ(window.settings().graphType, type);
        // Graph types count from 1 and the combo box from 0, so type 6 is entry 5.
        EXPECT_EQ(window.findChild<QComboBox*>("cboGraphType")->currentIndex(), type - 1);
        EXPECT_EQ(window.findChild<QComboBox*>("cboGraphStyle")->count(),
                  static_cast<int>(GraphStyleNames(type).size()));
        const QImage image = window.PictureImage();
        ASSERT_FALSE(image.isNull());
        // Something besides the white background was drawn.
        bool drawn = false;
        // Looks at every third pixel in both directions and stops at the first one that is not
        // white, which keeps the check quick over all types.
        for (int y = 0; y < image.height() && !drawn; y += 3)
            for (int x = 0; x < image.width() && !drawn; x += 3) drawn = image.pixel(x, y) != qRgb(255, 255, 255);
        EXPECT_TRUE(drawn) << type;
        for (auto [kind, ext] : {std::pair{PictureKind::Png, "png"}, std::pair{PictureKind::Svg, "svg"},
                                 std::pair{PictureKind::Pdf, "pdf"}, std::pair{PictureKind::Emf, "emf"}}) {
            const std::string path = folder / ("graph" + std::to_string(type) + "." + ext);
            window.SavePicture(path, kind);
            EXPECT_TRUE(Readable(path, kind)) << type << " " << ext;
        }
    }
}

TEST_F(GraphWindowTest, EveryStyleOfTheLineGraphDraws) {
    DrawThree(6);
    auto* styles = window.findChild<QComboBox*>("cboGraphStyle");
    for (int s = 0; s < styles->count(); ++s) {
        styles->setCurrentIndex(s);
        // Qt emits activated only for a user's choice, not for setCurrentIndex, so the signal is
        // sent by hand to make the window redraw.
        emit styles->activated(s);
        EXPECT_EQ(window.settings().style, s);
        EXPECT_GT(window.plot()->plottableCount(), 0) << s;
    }
}

TEST_F(GraphWindowTest, DrawingKeepsTheAxesAndNamesTheSeries) {
    DrawThree(6);
    // With a single Y name for several series, the names are that name plus a number from 1.
    EXPECT_EQ(window.data().seriesNames, (std::vector<std::string>{"Rate1", "Rate2", "Rate3"}));
    EXPECT_FALSE(window.settings().legendShown);
    EXPECT_EQ(window.settings().xMin, 0);  // whole X 1..30, negatives not allowed
    EXPECT_EQ(window.plot()->xAxis->range().lower, 0);
    EXPECT_EQ(window.plot()->xAxis->label(), "Site");
    // The lowest value drawn is about -0.4993, at i = 19, so the axis must reach a little past the
    // data.
    EXPECT_LE(window.settings().yMin, -0.5);  // negative values allowed and held
    // Two Y columns with names of their own, unlike the numbered series above, turn the legend on.
    window.GraphY1Y2X({1, 2, 3}, {1, 2, 3}, {1.5, 2, 2.5}, 3, "X", "Observed", "Fitted", "Y", 6, false, false);
    EXPECT_TRUE(window.settings().legendShown);
    EXPECT_EQ(window.settings().legendTexts, (std::vector<std::string>{"Observed", "Fitted"}));
    EXPECT_TRUE(window.plot()->legend->visible());
}

TEST_F(GraphWindowTest, BadInputDrawsAFrameOrAMessageNeverAHang) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::vector<double> x, z;
        int type;
    };
    const Case cases[] = {
        {{}, {}, 6},                         // no points
        {{1}, {4}, 6},                       // one point
        {{1, 2, 3}, {nan, inf, 2}, 6},       // NaN and infinity
        {{1, 2, 3}, {5, 5, 5}, 9},           // all equal
        {{1, 2, 3}, {-1, -5, 0}, 7},         // nothing positive on a log axis
        {{1, 2, 3}, {-1, 10, 100}, 15},      // some negatives on log axes
        {{nan, nan}, {nan, nan}, 3},         // nothing finite at all
    };
    for (const Case& c : cases) {
        // The count comes from the case itself, so the first one passes zero points with empty
        // vectors.
        window.Graph2To3(c.x, c.z, static_cast<long>(c.x.size()), "X", "Y", c.type, false, false);
        EXPECT_FALSE(window.PictureImage().isNull());
        // A comparison with NaN is false, so this also fails if NaN from the data has reached the
        // axis limits.
        EXPECT_LE(window.settings().xMin, window.settings().xMax);
    }
    window.Graph2To3({1, 2, 3}, {-1, -5, 0}, 3, "X", "Y", 7, false, false);
    // The message takes the place of the graph as the plot's only item.
    ASSERT_EQ(window.plot()->itemCount(), 1);
    EXPECT_EQ(qobject_cast<QCPItemText*>(window.plot()->item(0))->text(),
              "No positive values to draw on a logarithmic axis.");
}

TEST_F(GraphWindowTest, TenMillionPointsAreSampledInOrder) {
    const long n = 10'000'000;
    std::vector<double> x(n), y(n);
    // X rises by one per point, so any sampled subset kept in order is sorted; the next checks
    // rely on that.
    for (long i = 0; i < n; ++i) x[i] = i, y[i] = std::sin(i * 1e-5);
    window.Graph2To3(x, y, n, "X", "Y", 6, false, true);
    // The window keeps the sampled points, not the ten million it was given.
    ASSERT_EQ(window.data().points(), kMaxDrawnPoints);
    EXPECT_TRUE(std::is_sorted(window.data().x.begin(), window.data().x.end()));
    EXPECT_FALSE(window.PictureImage().isNull());
}

TEST_F(GraphWindowTest, ThreeDimensionalQuestionOffersTheFlatType) {
    // At 1001 points the 3-D type 21 asks before drawing.
    std::vector<double> x(1001), y(1001, 1.0);
    for (int i = 0; i < 1001; ++i) x[i] = i;
    ui.answerMessage(MsgResult::No);
    window.Graph2To3(x, y, 1001, "X", "Y", 21, false, false);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Warning");
    // Answering No draws the flat type 9 in place of 21.
    EXPECT_EQ(window.settings().graphType, 9);
    window.Graph2To3(x, y, 1001, "X", "Y", 20, false, false);  // the surface never asks
    // Still the one message from the first call.
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(GraphWindowTest, AxisCommandsUseOneParserAndCancelChangesNothing) {
    DrawThree(6);
    ui.answerInput("2.5");
    Trigger("EditMinX");
    EXPECT_EQ(window.settings().xMin, 2.5);
    EXPECT_EQ(window.plot()->xAxis->range().lower, 2.5);
    // No value stands for Cancel; the minimum typed before must stay.
    ui.answerInput(std::nullopt);
    Trigger("EditMinX");
    EXPECT_EQ(window.settings().xMin, 2.5);
    ui.answerInput("abc");
    ui.answerMessage(MsgResult::OK);
    Trigger("EditMaxZ");
    EXPECT_EQ(ui.messages.size(), 1u);  // told, not an error box, and nothing changed
    // Read after the refused "abc", so the later comparison shows that 7.25 really changed the
    // limit.
    const double yMax = window.settings().yMax;
    ui.answerInput("7.25");
    Trigger("EditMaxZ");
    EXPECT_EQ(window.settings().yMax, 7.25);
    EXPECT_NE(yMax, 7.25);
    // The prompts so far are 2.5, the cancelled one, "abc" and 7.25, so index 3 is the last of
    // them.
    ASSERT_EQ(ui.inputs.size(), 4u);
    EXPECT_EQ(ui.inputs[3].prompt, "Enter the maximum value for Y-axis: ");
    EXPECT_EQ(ui.inputs[3].title, "Graph Tool");

    ui.answerInput("3");
    Trigger("EditNumDigitX");
    EXPECT_EQ(window.settings().xFormat, "0.000");
    EXPECT_EQ(window.plot()->xAxis->numberPrecision(), 3);
    // A negative digit count is not taken: the three decimals stay.
    ui.answerInput("-1");
    Trigger("EditNumDigitX");
    EXPECT_EQ(window.settings().xFormat, "0.000");
    ui.answerInput("0");
    Trigger("EditNumDigitZ");
    // No digits still leaves the decimal point in the format.
    EXPECT_EQ(window.settings().yFormat, "0.");

    ui.answerInput(std::nullopt);
    Trigger("EditXLabel");
    EXPECT_EQ(window.settings().xTitle, "Site");  // Cancel keeps the title
    EXPECT_EQ(ui.inputs.back().prompt, "Enter the label for the X axis:");
    ui.answerInput("Position");
    Trigger("EditXLabel");
    EXPECT_EQ(window.plot()->xAxis->label(), "Position");
}

TEST_F(GraphWindowTest, StatisticsLinesAndAxisPosition) {
    DrawThree(6);
    Trigger("StatBestFitSTDMean");
    EXPECT_EQ(window.settings().statLines, 13);
    EXPECT_EQ(window.plot()->itemCount(), 3 * 4);  // per series: mean, two SD lines, the fit
    Trigger("StatNone");
    // The lines are plot items, so clearing the choice must remove all twelve of them.
    EXPECT_EQ(window.plot()->itemCount(), 0);
    Trigger("EditXPosTop");
    EXPECT_TRUE(window.plot()->xAxis2->visible());
    Trigger("EditXPosBottom");
    EXPECT_FALSE(window.plot()->xAxis2->visible());
}

TEST_F(GraphWindowTest, ZoomAndScroll) {
    // Shown explicitly, since drawing does not show this window; the viewport needs a real layout
    // before its width can be measured.
    window.show();
    DrawThree(6);
    QApplication::processEvents();
    auto* frame = window.findChild<QWidget*>("frGraph");
    auto* viewport = window.findChild<QWidget*>("GraphViewport");
    auto* hScroll = window.findChild<QScrollBar*>("HScroll1");
    auto* vScroll = window.findChild<QScrollBar*>("VScroll1");
    const int start = frame->width();
    ASSERT_EQ(start, viewport->width());
    // Each click multiplies the zoom factor by 1.1 and then widens the frame by the new factor, so
    // repeated clicks speed up.
    for (int i = 0; i < 3; ++i) QTest::mouseClick(window.findChild<QToolButton*>("udExpandHorizontalUp"), Qt::LeftButton);
    EXPECT_NEAR(window.horizontalZoom(), 1.331, 1e-12);
    // The factors 1.1, 1.21 and 1.331 multiply to about 1.77 times the first width. The 3 pixels
    // allow for rounding to whole pixels.
    EXPECT_NEAR(frame->width(), start * 1.1 * 1.21 * 1.331, 3);
    // The scroll range is the part of the frame that does not fit in the viewport.
    EXPECT_EQ(hScroll->maximum(), frame->width() - viewport->width());
    hScroll->setValue(hScroll->maximum());
    EXPECT_EQ(frame->x(), -(frame->width() - viewport->width()));  // the far edge shows
    QTest::mouseClick(window.findChild<QToolButton*>("udExpandHorizontalDown"), Qt::LeftButton);
    // Changing direction starts the factor afresh at 0.9 instead of shrinking 1.331 step by step.
    EXPECT_DOUBLE_EQ(window.horizontalZoom(), 0.9);
    QTest::mouseClick(window.findChild<QToolButton*>("udExpandVerticalUp"), Qt::LeftButton);
    EXPECT_GT(vScroll->maximum(), 0);
    vScroll->setValue(10);
    // Scrolling moves the frame the opposite way inside its viewport.
    EXPECT_EQ(frame->y(), -10);
    Trigger("EditFitViewPort");
    EXPECT_EQ(frame->size(), viewport->size());
    // A frame of the viewport's size leaves nothing to scroll, and its position returns to the
    // corner.
    EXPECT_EQ(hScroll->maximum(), 0);
    EXPECT_EQ(frame->pos(), QPoint(0, 0));
    // A new drawing starts the zoom again.
    DrawThree(6);
    EXPECT_EQ(window.horizontalZoom(), 1);
}

TEST_F(GraphWindowTest, CopiesAndThePointReport) {
    window.Graph2To3({1, 2.5}, {0.5, 0.25}, 2, "Site", "seq1", 6, false, false);
    Trigger("EditCopyExcel");
    EXPECT_EQ(QApplication::clipboard()->text(), "Site\tseq1\n1.00000000\t0.50000000\n2.50000000\t0.25000000\n");
    Trigger("EditCopyBMP");
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasImage());
    Trigger("EditCopyWMF");
    // The one command offers the picture in two vector formats, SVG and EMF, and both are checked.
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasFormat("image/svg+xml"));
    EXPECT_FALSE(tree::ReadEmfRecords(QApplication::clipboard()->mimeData()->data("image/x-emf").toStdString()).empty());
    ui.answerMessage(MsgResult::OK);
    // Series and point both count from 1: the first series, second point, is (2.5, 0.25).
    window.ReportPoint(1, 2);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "seq1\r\n(2.5, 0.25000)");
    // The report also replaces the clipboard text with the message just shown.
    EXPECT_EQ(QApplication::clipboard()->text(), "seq1\r\n(2.5, 0.25000)");
}

TEST_F(GraphWindowTest, DataLabelsCanBeTruncated) {
    const std::vector<std::string> labels{"Sample1", "Sample2"};
    window.Graph2To3({1, 2}, {3, 4}, 2, "X", "Y", 9, false, false, &labels);
    EXPECT_TRUE(window.findChild<QAction*>("EditAddDataLabel")->isVisible());
    // One text item for each labelled point.
    EXPECT_EQ(window.plot()->itemCount(), 2);
    ui.answerInput("3");
    Trigger("EditShortenDataLabel");
    // Cutting to three letters may leave equal labels; they are kept as they are.
    EXPECT_EQ(window.settings().dataLabels, (std::vector<std::string>{"Sam", "Sam"}));
    // The labels were on, so this turns them off and takes their items out of the plot.
    Trigger("EditAddDataLabel");
    EXPECT_FALSE(window.settings().dataLabelsShown);
    EXPECT_EQ(window.plot()->itemCount(), 0);
}

TEST_F(GraphWindowTest, ThreeDimensionalScatterAndBoxPlot) {
    Matrix x(50, 2), y(50, 2), z(50, 2);
    for (int e = 0; e < 50; ++e)
        for (int s = 0; s < 2; ++s) x(e, s) = e, y(e, s) = std::sin(e / 5.0) + s, z(e, s) = e % 7;
    // The matrices go in the order X, Z, Y, and so do the limits: e % 7 lies within 0 to 7, and
    // the sine plus s within -1 to 2.
    window.Draw3DScatter(x, z, y, 50, 2, "X", "Depth", "Height", 0, 50, 0, 7, -1, 2, 21, nullptr, nullptr, 0);
    EXPECT_EQ(window.settings().graphType, 21);
    // The window itself is hidden, so isVisible would be false; isVisibleTo asks only about the
    // widget's state within the window.
    EXPECT_TRUE(window.findChild<QWidget*>("Graph3D")->isVisibleTo(&window));
    EXPECT_EQ(window.data().seriesNames, (std::vector<std::string>{"Depth1", "Depth2"}));
    test::TempFolder folder;
    window.SavePicture(folder / "s.svg", PictureKind::Svg);
    EXPECT_TRUE(Readable(folder / "s.svg", PictureKind::Svg));

    // The values come in one list, cut by the group sizes 3, 2 and 1 into {5, 1, 3}, {10, 20} and
    // {7}. The first group is unsorted, so its median of 3 shows that the values are put in order.
    window.DrawBoxPlot({5, 1, 3, 10, 20, 7}, 3, {3, 2, 1}, 0);
    EXPECT_EQ(window.settings().graphType, 17);
    ASSERT_EQ(window.plot()->plottableCount(), 1);
    auto* boxes = qobject_cast<QCPStatisticalBox*>(window.plot()->plottable(0));
    ASSERT_NE(boxes, nullptr);
    EXPECT_EQ(boxes->data()->size(), 3);
    EXPECT_EQ(boxes->data()->at(0)->median, 3);
    // An even group takes the mean of its middle pair: (10 + 20) / 2.
    EXPECT_EQ(boxes->data()->at(1)->median, 15);
}

TEST_F(GraphWindowTest, TheHostsChartRequestOpensTheGraphWindow) {
    QtHost qtHost;
    // Links the host's chart requests to the shared graph window; the fixture's own window has no
    // part in this test.
    RegisterGraphWindow(qtHost);
    GraphWindow().setShowsWindow(false);
    ChartShowRequest request;
    request.graphType = 9;
    request.xName = "x";
    request.yName = "y";
    request.x = {1, 2, 3};
    request.series = {{1, 4, 9}, {1, 2, 3}};
    request.seriesNames = {"square", "line"};
    qtHost.showChart(request);
    EXPECT_EQ(GraphWindow().settings().graphType, 9);
    EXPECT_EQ(GraphWindow().data().seriesNames, request.seriesNames);
    // Three points in each series, although the request holds its values series by series.
    EXPECT_EQ(GraphWindow().data().points(), 3);
}

}  // namespace
}  // namespace korvi::stats::charts

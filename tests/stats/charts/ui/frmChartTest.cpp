/*
 * Drives a chart window through its menu actions and reads the result back from its settings, its
 * QCustomPlot widget and the clipboard. The fixture shows the window and gives it two series over
 * four X values; the tests then trigger actions by object name. Actions that ask something take
 * their replies from the scripted host, so a reply must be queued before the action is triggered.
 */
#include "stats/charts/ui/frmChart.h"

#include <gtest/gtest.h>

#include <qcustomplot.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPrinterInfo>

#include "support/QtApp.h"
#include "support/ScriptedHost.h"

namespace korvi::stats::charts {
namespace {

class ChartWindowTest : public ::testing::Test {
protected:
    ChartWindowTest() {
        window.resize(700, 500);
        window.show();
        // Lets the layout settle before the data arrive, so that the plot has its real size when
        // it is drawn and zoomed.
        QApplication::processEvents();
        window.SetChartData({1, 2, 3, 4}, {{2, 4, 3, 5}, {1, 1, 2, 2}}, {"alpha", "beta"}, "Site", "Rate");
    }
    // The ASSERT leaves only this helper: a missing action is reported and not dereferenced, but
    // the calling test goes on.
    void Trigger(const char* name) {
        auto* action = window.findChild<QAction*>(name);
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
    }
    QApplication& app = test::EnsureQApplication();
    test::ScriptedHost ui;
    test::UseHost use{ui};
    frmChart window;
};

TEST_F(ChartWindowTest, TypesLegendAndLogarithmicAxis) {
    struct Case {
        const char* item;
        int code;
    };
    for (const Case& c : {Case{"Cht3DBar", 0}, Case{"Cht2DBar", 1}, Case{"Cht3DLine", 2}, Case{"Cht2DLine", 3},
                          Case{"Cht2DPie", 14}, Case{"Cht2DXY", 16}}) {
        Trigger(c.item);
        EXPECT_EQ(window.chartType(), c.code);
    }
    Trigger("ChtToggleLogY");
    EXPECT_EQ(window.plot()->yAxis->scaleType(), QCPAxis::stLogarithmic);
    Trigger("ChtToggleLogY");
    EXPECT_EQ(window.plot()->yAxis->scaleType(), QCPAxis::stLinear);
    Trigger("LegendShow");
    EXPECT_TRUE(window.plot()->legend->visible());
    Trigger("LegendHide");
    EXPECT_FALSE(window.plot()->legend->visible());
    // The loop above ended on another chart type, so the line type is chosen again before the pen
    // of the first plottable is read.
    Trigger("Cht2DLine");
    Trigger("ChtLineWid20");
    EXPECT_EQ(window.plot()->plottable(0)->pen().widthF(), 4);
}

TEST_F(ChartWindowTest, PromptsForLimitsTicksAndTitles) {
    ui.answerInput("5");
    Trigger("ChartEditXTicks");
    EXPECT_EQ(window.settings().xTicks, 4);  // five ticks make four divisions
    // No value stands for Cancel. The prompt still offers 5, the four stored divisions turned back
    // into ticks.
    ui.answerInput(std::nullopt);
    Trigger("ChartEditXTicks");
    EXPECT_EQ(ui.inputs.back().defaultText, "5");
    EXPECT_EQ(ui.inputs.back().title, "Input");
    ui.answerInput("12.5");
    Trigger("EditMaxZ");
    EXPECT_EQ(window.settings().yMax, 12.5);
    EXPECT_EQ(window.plot()->yAxis->range().upper, 12.5);
    // "x" is not a number, so a message follows the prompt and needs its own answer.
    ui.answerInput("x");
    ui.answerMessage(MsgResult::OK);
    Trigger("EditMinX");
    EXPECT_EQ(ui.inputs.back().prompt, "Please enter the minimum value for X-axis");
    ui.answerInput("Position");
    Trigger("EditXLabel");
    EXPECT_EQ(window.plot()->xAxis->label(), "Position");
}

TEST_F(ChartWindowTest, CopyPutsPictureAndDataAndPrintLeavesTheClipboard) {
    ui.answerMessage(MsgResult::OK);
    Trigger("ChartCopy");
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    EXPECT_TRUE(mime->hasImage());
    // A header row, then X followed by one value per series, tab-separated with eight decimals.
    EXPECT_TRUE(mime->text().startsWith("Site\talpha\tbeta\n1.00000000\t2.00000000\t1.00000000\n"));
    EXPECT_EQ(ui.messages.size(), 1u);
    // Known text replaces the copied chart, so any use of the clipboard by printing would show.
    QApplication::clipboard()->setText("the user's own text");
    if (QPrinterInfo::defaultPrinter().isNull()) ui.answerMessage(MsgResult::OK);  // no printer: told so
    Trigger("ChartPrint");
    EXPECT_EQ(QApplication::clipboard()->text(), "the user's own text");
}

TEST_F(ChartWindowTest, ZoomAndNormalView) {
    const int start = window.plot()->width();
    Trigger("ChtZoomH");
    EXPECT_GT(window.plot()->width(), start);
    const int once = window.plot()->width();
    Trigger("ChtZoomH");
    // A second press at the same data keeps the width reached by the first.
    EXPECT_EQ(window.plot()->width(), once);  // the factor does not grow
    Trigger("ChtZoomInV");
    EXPECT_NEAR(window.verticalZoom(), 1.44, 1e-12);
    Trigger("ChtNormalView");
    EXPECT_EQ(window.plot()->pos(), QPoint(0, 0));
    // The normal view rests at 1.2, not 1; one zoom step above it is 1.2 * 1.2 = 1.44.
    EXPECT_NEAR(window.verticalZoom(), 1.2, 1e-12);
}

}  // namespace
}  // namespace korvi::stats::charts

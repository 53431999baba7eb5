// Edit > Find All in a long report: it colours the occurrences piece by
// piece, asking whether to stop between pieces; stopped through the Stop on
// screen, it ends as a cancel that leaves the display as it was. It changes
// no text, so it is no road of the stop roads' table, whose check of a
// finished run reads the text shown.

#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressBar>
#include <QTest>
#include <QTextEdit>

#include <string>

#include "app/frmStart.h"
#include "app/ui/stop/StopRoads.h"
#include "foundation/ui/RichTextBox.h"
#include "support/QtApp.h"
#include "support/TempFolder.h"
#include "support/ui/MenuRun.h"

namespace korvi::app {
namespace {

using stop_roads::StopHost;

// Some 20,000 lines of a matrix report, a "1" in almost every number.
QString LongReport() {
    QString text;
    for (int k = 0; k < 20000; ++k)
        text += QStringLiteral("Pt_%1  %2  %3\n").arg(k % 68 + 1).arg(k * 0.1371, 10, 'f', 4).arg(1.0 / (k + 1), 10, 'f', 6);
    return text;
}

class FindAllStop : public ::testing::Test {
protected:
    void SetUp() override {
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        ui.bar.setProgressBar(main.findChild<QProgressBar*>("ProgressBar1"));
    }

    // Find All for "1" in the report, Stop pressed after the k-th poll (0: never).
    void FindAll(int pressAfter) {
        main.RichTextBox1()->setPlainText(LongReport());
        before = RichDocumentOf(*main.RichTextBox1()->document());
        ui.seen = {};
        ui.pressAfter = pressAfter;
        ui.messages.clear();
        ui.answerInput("1");
        ui.runStarts();
        main.runCommand("EditFindAll");
        ui.runEnded();
        ASSERT_TRUE(QTest::qWaitFor([] { return !test::StopButton() || !test::StopButton()->isVisible(); }));
    }

    QApplication& app = test::EnsureQApplication();
    test::LeaseForTest lease{2};  // WorkClock's share of the work, the same on every machine
    StopHost ui;
    test::UseHost use{ui};
    test::TempFolder temp;
    test::OwnSettings settings{temp};
    frmStart main;
    RichDocument before;
};

TEST_F(FindAllStop, AsksOftenAndStoppedLeavesTheDisplayAsItWas) {
    FindAll(0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find(" occurrences of 1 found."), std::string::npos) << ui.messages[0].text;
    EXPECT_FALSE(RichDocumentOf(*main.RichTextBox1()->document()) == before) << "nothing was coloured";
    const stop_roads::RunSeen whole = ui.seen;
    ASSERT_GE(whole.polls, 8) << "a run that asks this seldom cannot be stopped in its middle";
    EXPECT_LT(whole.longestStretch, stop_roads::Promptly(whole)) << "the run went this long without asking whether to stop";

    FindAll(whole.polls / 4);
    const stop_roads::RunSeen& stopped = ui.seen;
    ASSERT_EQ(stopped.stopsShown, 1) << "the Stop never showed, or several did";
    stop_roads::ExpectEndedSoonAfterTheStop(whole, stopped);
    EXPECT_TRUE(RichDocumentOf(*main.RichTextBox1()->document()) == before) << "a stopped run left colours behind";
    EXPECT_TRUE(ui.messages.empty()) << "a stopped run said: " << ui.messages.front().text;
}

}  // namespace
}  // namespace korvi::app

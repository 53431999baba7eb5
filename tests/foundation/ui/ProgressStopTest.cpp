// The Stop of the main window's progress bar: it shows while a long run
// polls, a click on it or Esc stops the run, every other click waits, and
// the next run starts without the old request.

#include <gtest/gtest.h>

#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>
#include <functional>

#include "foundation/CancelRequest.h"
#include "foundation/ui/QtHost.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"

namespace korvi {
namespace {

using Clock = std::chrono::steady_clock;

class ProgressStopTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(other);
        layout->addWidget(bar);
        QObject::connect(other, &QPushButton::clicked, [this] { otherClicked = true; });
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        qtHost.setProgressBar(bar);
    }

    QToolButton* Stop() const { return bar->findChild<QToolButton*>("cmdStop"); }

    // A long run: polls until stopped (true) or until `limit` has passed.
    static bool RunUntilStopped(std::chrono::milliseconds limit) {
        const auto start = Clock::now();
        while (Clock::now() - start < limit)
            if (CancelRequested()) return true;
        return false;
    }

    bool qtReady = (test::EnsureQApplication(), true);
    QWidget window;
    QPushButton* other = new QPushButton("Other", &window);
    QProgressBar* bar = new QProgressBar(&window);
    bool otherClicked = false;
    QtHost qtHost;
    test::UseHost use{qtHost};
};

TEST_F(ProgressStopTest, AClickOnStopEndsTheRunAndOtherClicksWait) {
    ASSERT_NE(Stop(), nullptr);
    EXPECT_FALSE(Stop()->isVisible());
    bool stopWasShown = false;
    // Runs at the first moment the run lets window events through.
    QTimer::singleShot(0, [&] {
        stopWasShown = Stop()->isVisible();
        QTest::mouseClick(other, Qt::LeftButton);
        QTest::mouseClick(Stop(), Qt::LeftButton);
    });
    EXPECT_TRUE(RunUntilStopped(std::chrono::seconds(20)));
    EXPECT_TRUE(stopWasShown);
    EXPECT_FALSE(otherClicked);

    // Once no poll has come for a while the button goes, and the next run
    // starts without the old request.
    QTest::qWait(600);
    EXPECT_FALSE(Stop()->isVisible());
    EXPECT_FALSE(CancelRequested());
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_TRUE(otherClicked);
}

TEST_F(ProgressStopTest, EscEndsTheRun) {
    QTimer::singleShot(0, [&] { QTest::keyClick(&window, Qt::Key_Escape); });
    EXPECT_TRUE(RunUntilStopped(std::chrono::seconds(20)));
}

TEST_F(ProgressStopTest, AShortRunShowsNoStopAndIsNeverStopped) {
    QTimer::singleShot(0, [&] { QTest::keyClick(&window, Qt::Key_Escape); });
    EXPECT_FALSE(RunUntilStopped(std::chrono::milliseconds(100)));
    EXPECT_FALSE(Stop()->isVisible());
    QTest::qWait(50);  // the Esc lands outside any run and is only a key press
}

}  // namespace
}  // namespace korvi

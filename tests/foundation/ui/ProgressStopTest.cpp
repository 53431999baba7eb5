// The Stop of the main window's progress bar: it shows while a long run
// polls, a click on it or Esc stops the run, every other click waits, and
// the next run starts without the old request.

#include <gtest/gtest.h>

#include <QDialog>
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

// Clicks and closes as the window system delivers them: to the window
// first, which is where a real click on Stop was once held off. A button
// named as every window names its Cancel stops the run too, and so does the
// window's close box, which leaves the window open.
TEST_F(ProgressStopTest, StopCancelAndTheCloseBoxEndTheRunAsTheWindowSystemDeliversThem) {
    auto* cancel = new QPushButton("Cancel", &window);
    cancel->setObjectName("cmdCancel");
    window.layout()->addWidget(cancel);
    bool cancelClicked = false;
    QObject::connect(cancel, &QPushButton::clicked, [&] { cancelClicked = true; });
    const auto clickOnScreen = [this](QWidget* control) {
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, control->mapTo(&window, control->rect().center()));
    };
    const struct {
        const char* what;
        std::function<void()> act;
    } ways[] = {
        {"Stop", [&] { clickOnScreen(Stop()); }},
        {"Cancel", [&] { clickOnScreen(cancel); }},
        {"close box", [&] { window.windowHandle()->close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(Stop()->isVisible());
            way.act();
        });
        EXPECT_TRUE(RunUntilStopped(std::chrono::seconds(20)));
        EXPECT_TRUE(window.isVisible());
        EXPECT_FALSE(cancelClicked);  // held off: the run ended instead
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Stop()->isVisible(); }));
    }
}

// A run goes on inside a window that came up over the bar's window while
// the Stop showed: a click on the Stop where it shows, right after the next
// poll, ends the run.
TEST_F(ProgressStopTest, AWindowThatComesUpOverTheBarLeavesTheStopClickable) {
    QToolButton* stop = Stop();
    QDialog over(&window);
    over.setModal(true);
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(stop->isVisible());
        over.show();
    });
    // The window comes up during a poll; the click follows the next one.
    int pollsWithTheWindowUp = 0;
    const auto start = Clock::now();
    while (!CancelRequested() && Clock::now() - start < std::chrono::seconds(20)) {
        if (!over.isVisible() || ++pollsWithTheWindowUp != 2) continue;
        QWidget* shownIn = stop->window();
        QTest::mouseClick(shownIn->windowHandle(), Qt::LeftButton, {}, stop->mapTo(shownIn, stop->rect().center()));
    }
    EXPECT_GE(pollsWithTheWindowUp, 2);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(20)) << "the click on the Stop was lost";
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

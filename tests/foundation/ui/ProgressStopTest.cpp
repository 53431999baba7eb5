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
#include <thread>

#include "foundation/CancelRequest.h"
#include "foundation/ErrHandler.h"
#include "foundation/ui/QtHost.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"

namespace korvi {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A widget that counts how often the window system has it painted.
class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

class ProgressStopTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(other);
        layout->addWidget(canvas);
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
    PaintCounter* canvas = [] {
        auto* counter = new PaintCounter;
        counter->setMinimumSize(60, 20);
        return counter;
    }();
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

    // Once the thread turns to window events outside the run the button
    // goes, and the next run starts without the old request.
    QTest::qWait(50);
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

// However slowly a run polls (a slow step, a loaded machine), its Stop
// shows at the first poll that comes the show delay into the run, the window
// repaints at every poll from then on, and a click on the Stop ends the run
// at the poll after it. A run counts from the command that makes it, or else
// from its first poll. Each poll's time since the start is taken just before
// the poll and the start just after the run's own, so that the run is always
// at least as far in as the test reckons.
TEST_F(ProgressStopTest, AtAnyPaceOfPollsTheStopShowsTheWindowRepaintsAndAClickStops) {
    const struct {
        std::chrono::milliseconds step;
        bool fromCommand;
    } paces[] = {{100ms, true}, {400ms, true}, {800ms, true}, {100ms, false}, {400ms, false}, {800ms, false}};
    for (const auto& pace : paces) {
        SCOPED_TRACE(testing::Message() << pace.step.count() << " ms a step, "
                                        << (pace.fromCommand ? "from a command" : "from its first poll"));
        int dueAt = 0;      // the first poll the show delay into the run
        int shownAt = 0;    // the first poll after which the Stop showed
        int stoppedAt = 0;  // the poll that said stop
        int unpainted = 0;  // polls after the Stop showed with no repaint since the one before
        const auto run = [&] {
            Clock::time_point start = Clock::now();
            for (int k = 1; k <= 60 && stoppedAt == 0; ++k) {
                if (k > 1) std::this_thread::sleep_for(pace.step);
                const int paintsBefore = canvas->paints;
                canvas->update();
                if (dueAt == 0 && k > 1 && Clock::now() - start >= ProgressStop::kShowAfter) dueAt = k;
                if (CancelRequested()) stoppedAt = k;
                if (k == 1 && !pace.fromCommand) start = Clock::now();
                if (shownAt > 0 && canvas->paints == paintsBefore) ++unpainted;
                if (shownAt == 0 && Stop()->isVisible()) shownAt = k;
                if (shownAt > 0 && k == shownAt + 2)
                    QTimer::singleShot(0, [this] {
                        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                                          Stop()->mapTo(&window, Stop()->rect().center()));
                    });
            }
        };
        if (pace.fromCommand)
            GuardCommand(run);
        else
            run();
        EXPECT_GT(dueAt, 0);
        EXPECT_EQ(shownAt, dueAt) << "the Stop did not show at the first poll due";
        EXPECT_EQ(stoppedAt, shownAt + 3) << "the click on the Stop did not end the run at the next poll";
        EXPECT_EQ(unpainted, 0) << "the window did not repaint at every poll";
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Stop()->isVisible(); }));
    }
}

// A question in the middle of a run (the program waits for the user) ends
// the run's Stop; the run after it starts afresh, its Stop hidden and no
// request carried over.
TEST_F(ProgressStopTest, AQuestionInTheMiddleOfARunEndsItsStopAndTheRunGoesOnAfresh) {
    QTimer::singleShot(0, [&] { QTest::keyClick(&window, Qt::Key_Escape); });
    EXPECT_TRUE(RunUntilStopped(20s));
    EXPECT_TRUE(Stop()->isVisible());
    // The user answers once the question has been up a few turns of the
    // window events, or, should the Stop never go, after many.
    QDialog question(&window);
    QTimer answer;
    int turns = 0;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (!Stop()->isVisible() || ++turns == 1000) question.accept();
    });
    answer.start(0);
    question.exec();
    EXPECT_LT(turns, 1000) << "the Stop stayed while the question waited for the user";
    EXPECT_FALSE(CancelRequested());
    EXPECT_FALSE(Stop()->isVisible()) << "the run after the question showed its Stop at once";
}

}  // namespace
}  // namespace korvi

// The Stop of the main window's progress bar: it shows while a long run
// polls, a click on it or Esc stops the run, every other click waits, and
// the next run starts without the old request. A run over leaves the bar
// empty, and a stopped one says so.

#include <gtest/gtest.h>

#include <QDialog>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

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

// Esc stops the run only from the window it runs in: an Esc that closes a
// popup, leaves a menu the run kept from opening, or goes to another window
// is no Stop. What the user does happens at the run's first turn of window
// events; the poll after it tells.
TEST_F(ProgressStopTest, EscStopsOnlyWhenNoMenuPopupOrOtherWindowWouldTakeIt) {
    QToolButton* const stop = Stop();  // it stands in a window of its own over a modal window
    auto* menuBar = new QMenuBar(&window);
    QAction* fileMenu = menuBar->addMenu("&File")->menuAction();
    window.layout()->setMenuBar(menuBar);
    QMenu popup;
    popup.addAction("An item");
    QWidget otherWindow;
    otherWindow.show();
    QDialog over(&window);
    over.setModal(true);
    const auto esc = [](QWidget* to) { QTest::keyClick(to, Qt::Key_Escape); };
    const auto clickMenu = [&] {
        QTest::mouseClick(menuBar, Qt::LeftButton, {}, menuBar->actionGeometry(fileMenu).center());
    };
    const struct {
        const char* what;
        std::function<void()> act;
        bool stops;
    } cases[] = {
        {"Esc in the run's window", [&] { esc(&window); }, true},
        {"Esc after a click on a menu the run kept shut", [&] { clickMenu(); esc(&window); }, false},
        {"Esc after Alt+F, which the run kept from opening its menu",
         [&] {
             QTest::keyClick(&window, Qt::Key_F, Qt::AltModifier);
             esc(&window);
         },
         false},
        {"a second Esc after the menu's", [&] { clickMenu(); esc(&window); esc(&window); }, true},
        {"Esc after a click elsewhere than on the menu", [&] { clickMenu(); QTest::mouseClick(other, Qt::LeftButton); esc(&window); }, true},
        {"Esc to an open popup",
         [&] {
             popup.popup(window.mapToGlobal(QPoint(10, 10)));
             esc(&popup);
         },
         false},
        {"Esc in another window", [&] { esc(&otherWindow); }, false},
        {"Esc in a modal window over the bar, its Cancel",
         [&] {
             over.show();
             esc(&over);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool acted = false;
        QTimer::singleShot(0, [&] {
            c.act();
            acted = true;
        });
        const auto start = Clock::now();
        while (!acted && !CancelRequested() && Clock::now() - start < 20s) {
        }
        ASSERT_TRUE(acted) << "the run never let window events run";
        EXPECT_EQ(CancelRequested(), c.stops);
        EXPECT_FALSE(popup.isVisible()) << "the popup kept the Esc from closing it";
        over.reject();
        ASSERT_TRUE(QTest::qWaitFor([stop] { return !stop->isVisible(); }));
    }
}

// A run over leaves the bar empty; a run that a poll told to stop says so
// until the next run starts.
TEST_F(ProgressStopTest, ARunOverLeavesTheBarEmptyAndAStoppedOneSaysStopped) {
    const auto note = [this] { return bar->findChild<QLabel*>("lblStopped"); };
    for (const bool stopped : {true, false}) {
        SCOPED_TRACE(stopped ? "stopped" : "run to its end");
        GuardCommand([&] {
            ProgressSink& progress = host().progress();
            progress.setRange(0, 10);
            progress.setValue(6);
            if (stopped) {
                QTimer::singleShot(0, [&] { QTest::keyClick(&window, Qt::Key_Escape); });
                EXPECT_TRUE(RunUntilStopped(20s));
            }
            ThrowIfCancelled("ARunOver");
        });
        EXPECT_EQ(bar->value(), bar->minimum()) << "the bar still shows the run's progress";
        ASSERT_NE(note(), nullptr);
        EXPECT_EQ(note()->isVisible(), stopped);
        EXPECT_EQ(note()->text(), "Stopped.");
        EXPECT_TRUE(bar->rect().contains(note()->geometry().center())) << "the note stands beside the bar";
    }
    GuardCommand([&] {
        QTimer::singleShot(0, [&] { QTest::keyClick(&window, Qt::Key_Escape); });
        EXPECT_TRUE(RunUntilStopped(20s));
    });
    ASSERT_TRUE(note()->isVisible());
    GuardCommand([&] { EXPECT_FALSE(note()->isVisible()) << "the next run still said that the last one stopped"; });
    EXPECT_FALSE(note()->isVisible());
    // A stop the run never heard of (a click after its last poll) is no stop.
    GuardCommand([&] {
        EXPECT_FALSE(RunUntilStopped(std::chrono::duration_cast<std::chrono::milliseconds>(ProgressStop::kShowAfter) + 100ms));
        Stop()->click();
    });
    EXPECT_FALSE(note()->isVisible()) << "a run that ended of itself said it was stopped";
}

// The window that holds the bar may close in the middle of a run: the run
// still ends, with nothing left of the bar to empty or to mark.
TEST_F(ProgressStopTest, ARunWhoseBarIsDeletedInTheMiddleEndsQuietly) {
    GuardCommand([&] {
        ProgressSink& progress = host().progress();
        progress.setRange(0, 10);
        progress.setValue(3);
        delete bar;
        bar = nullptr;
    });
    EXPECT_EQ(window.findChild<QProgressBar*>(), nullptr);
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

// A modal window over the bar that goes (hidden, then deleted) between two polls
// leaves the Stop where the run's window shows it again, on the bar, where a
// click as the window system delivers it ends the run.
TEST_F(ProgressStopTest, TheStopComesBackToTheBarWhenTheWindowItStoodOverIsDeletedBetweenPolls) {
    QToolButton* const stop = Stop();
    auto* over = new QDialog(&window);
    over->setModal(true);
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(stop->isVisible());
        over->show();
    });
    bool deletionDue = false;
    int pollsAfterDeletion = 0;
    const auto start = Clock::now();
    while (!CancelRequested() && Clock::now() - start < 20s) {
        if (over && over->isVisible() && stop->window() != &window && !deletionDue) {
            // It goes within one turn of the window events.
            deletionDue = true;
            QTimer::singleShot(0, [&] {
                over->hide();
                delete over;
                over = nullptr;
            });
        }
        if (over || ++pollsAfterDeletion != 2) continue;
        EXPECT_EQ(stop->window(), &window) << "the Stop stayed in a window of its own";
        QTimer::singleShot(0, [&] {
            QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                              bar->mapTo(&window, QPoint(bar->width() - stop->width() / 2, bar->height() / 2)));
        });
    }
    EXPECT_EQ(over, nullptr) << "the modal window never came up";
    EXPECT_GE(pollsAfterDeletion, 2);
    EXPECT_LT(Clock::now() - start, 20s) << "the click on the bar's Stop was lost";
}

// A click on the Stop followed, among the same window events of the run, by a
// command that begins and ends (a click the run lets through, a timer) stops
// the run all the same: a command inside the run's events neither starts nor
// ends a run.
TEST_F(ProgressStopTest, AStopClickFollowedByACommandAmongTheRunsEventsStopsTheRun) {
    const struct {
        const char* what;
        std::function<bool()> turn;  // lets the window events run; true once the run is told to stop
    } turns[] = {
        {"a poll", [] { return CancelRequested(); }},
        // The run starts at its first poll, before the loop's own turn.
        {"a loop's own turn of the window events", [] {
             CancelRequested();
             host().yieldEvents();
             return CancelRequested();
         }},
    };
    for (const auto& t : turns) {
        SCOPED_TRACE(t.what);
        bool commandRan = false;
        QTimer::singleShot(0, [&] {
            Stop()->click();
            GuardCommand([&] { commandRan = true; });
        });
        bool stopped = false;
        const auto start = Clock::now();
        while (!stopped && !commandRan && Clock::now() - start < 20s) stopped = t.turn();
        EXPECT_TRUE(commandRan);
        EXPECT_TRUE(stopped || CancelRequested()) << "the command among the run's events lost the Stop";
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

// A widget that counts the drops it is given.
class DropCounter : public QWidget {
public:
    DropCounter() { setAcceptDrops(true); }
    int drops = 0;

protected:
    void dropEvent(QDropEvent* event) override {
        ++drops;
        event->acceptProposedAction();
    }
};

// During a run the wheel scrolls a scroll area named for it, and so does a
// click on its scroll bar; Ctrl with the wheel (which would change the text's
// size), the wheel over any other area and a drop (which would open what was
// dropped) wait as clicks do.
TEST_F(ProgressStopTest, TheNamedAreaScrollsDuringARunAndDropsWait) {
    QTextEdit named, other;
    DropCounter target;
    for (QTextEdit* edit : {&named, &other}) {
        QString lines;
        for (int k = 0; k < 400; ++k) lines += QString("line %1\n").arg(k);
        edit->setPlainText(lines);
        edit->resize(200, 120);
        edit->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(edit));
    }
    target.show();
    ProgressStop::ScrollsDuringRuns(named);
    const auto wheel = [](QTextEdit& edit, Qt::KeyboardModifiers modifiers) {
        const QPointF at(20, 20);
        QWheelEvent turn(at, edit.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, modifiers,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(edit.viewport(), &turn);
    };
    QMimeData dropped;
    dropped.setText("dropped");
    int scrolledByWheel = 0, scrolledByBar = 0, otherScrolled = 0, zoomedScrolled = 0;
    QTimer::singleShot(0, [&] {
        wheel(named, Qt::ControlModifier);
        zoomedScrolled = named.verticalScrollBar()->value();
        wheel(named, Qt::NoModifier);
        scrolledByWheel = named.verticalScrollBar()->value();
        QScrollBar& bar = *named.verticalScrollBar();
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(bar.width() / 2, bar.height() - 30));
        scrolledByBar = bar.value();
        wheel(other, Qt::NoModifier);
        otherScrolled = other.verticalScrollBar()->value();
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &drop);
        QTest::mouseClick(Stop(), Qt::LeftButton);
    });
    EXPECT_TRUE(RunUntilStopped(std::chrono::seconds(20)));
    EXPECT_EQ(zoomedScrolled, 0) << "Ctrl with the wheel went through";
    EXPECT_GT(scrolledByWheel, 0) << "the wheel did not scroll the named area";
    EXPECT_GT(scrolledByBar, scrolledByWheel) << "a click on the scroll bar did not scroll";
    EXPECT_EQ(otherScrolled, 0) << "another area scrolled during the run";
    EXPECT_EQ(target.drops, 0) << "a drop was taken during the run";
}

}  // namespace
}  // namespace korvi

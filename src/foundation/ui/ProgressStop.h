#pragma once
// The Stop button of the main window's progress bar. Long loops poll it
// between steps; while a run polls, the button sits at the right end of the
// bar, and Esc, a window's Cancel button (cmdCancel) and a window's close box
// stop the run as it does. Qt delivers window events only when asked, so each
// poll lets pending events run now and then: repaints and the ways to stop,
// while every other click, key and window close is held off, so that nothing
// else starts (or closes a window) in the middle of a run. A run started from
// a modal window leaves the bar's window blocked, and Qt drops clicks on a
// blocked window before anyone sees them: the Stop then stands over the bar
// in a small window of its own that belongs to the modal window, so that the
// modal window does not block it.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>

class QProgressBar;
class QToolButton;
class QWidget;

namespace korvi {

class ProgressStop : public QObject {
public:
    explicit ProgressStop(QProgressBar* bar);
    ~ProgressStop() override;

    // Whether Stop (or Esc) has been pressed in the running run. A poll after
    // a pause with the button hidden starts a new run, with no request.
    bool poll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Clock = std::chrono::steady_clock;

    void showButton();
    void placeButton();
    void hideWhenIdle();
    void runPendingEvents();
    bool holdsOff(QObject* watched, QEvent* event);

    QPointer<QProgressBar> bar_;
    QPointer<QToolButton> button_;
    QTimer idleCheck_;
    bool shown_ = false;
    QPointer<QWidget> floatOver_;  // the modal window over which the Stop stands in a window of its own
    bool cancelled_ = false;
    bool gating_ = false;
    Clock::time_point runStart_{};
    Clock::time_point lastPoll_{};
    Clock::time_point lastEvents_{};
};

}  // namespace korvi

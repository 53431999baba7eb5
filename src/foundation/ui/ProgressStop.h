#pragma once
// The Stop button of the main window's progress bar. Long loops poll it
// between steps; while a run polls, the button sits at the right end of the
// bar, and Esc, a window's Cancel button (cmdCancel) and a window's close box
// stop the run as it does. Esc stops only what the user can see running: an
// Esc that a popup, a menu the user tried to open or another window would
// take is no Stop. Qt delivers window events only when asked, so each
// poll lets pending events run now and then: repaints and the ways to stop,
// while every other click, key and window close is held off, so that nothing
// else starts (or closes a window) in the middle of a run. A run started from
// a modal window leaves the bar's window blocked, and Qt drops clicks on a
// blocked window before anyone sees them: the Stop then stands over the bar
// in a small window of its own that belongs to the modal window, so that the
// modal window does not block it.
//
// A run is known by its start, never by a pause between its polls: it starts
// when a command begins, when the bar's range is set, or at its first poll,
// and ends when the command ends or when the window thread turns to window
// events outside the run (the program waits for the user, or asks a
// question). However slowly a run polls, its Stop shows at the first poll
// kShowAfter into it, and every poll after that lets the window events run.
//
// The wheel and the scroll bars of a scroll area named for it (the main
// display, where a long view is laid out) scroll it during a run: scrolling
// starts nothing. Drags and drops wait as clicks do.
//
// A run that ends leaves the bar empty; one that a poll told to stop says
// "Stopped." over it until the next run starts.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <optional>

class QAbstractScrollArea;
class QLabel;
class QProgressBar;
class QToolButton;
class QWidget;

namespace korvi {

class ProgressStop : public QObject {
public:
    using Clock = std::chrono::steady_clock;
    // Short runs finish before the button would be worth showing.
    static constexpr Clock::duration kShowAfter = std::chrono::milliseconds(300);

    explicit ProgressStop(QProgressBar* bar);
    ~ProgressStop() override;

    // A command begins: whatever ran before is over, and a run it makes
    // counts from now.
    void beginRun();
    // The command has ended, and with it its run and any request to stop;
    // the code that called it goes on from here.
    void endRun();
    // The bar's range is set: a run that is not on yet starts now.
    void rangeSet();
    // Whether Stop (or Esc) has been pressed in the running run. The first
    // poll outside a run starts one, with no request.
    bool poll();
    // Lets pending window events run on behalf of the running work (a loop
    // that must stay responsive): they end no run.
    void yieldEvents();
    // The area's wheel and scroll bars scroll it during every run.
    static void ScrollsDuringRuns(QAbstractScrollArea& area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startRun(Clock::time_point start);
    void finishRun();
    void threadTurnedToEvents();
    void runOwnEvents(bool gated);
    void showButton();
    bool placeIsStale() const;
    bool floating() const;
    void standOver(QWidget& blocker);
    void standOnBar();
    void placeButton();
    void sayStopped(bool stopped);
    void runPendingEvents();
    bool holdsOff(QObject* watched, QEvent* event);
    bool escapeStops(QObject* watched) const;
    void noteMenuAsked(QObject* watched, QEvent* event);

    QPointer<QProgressBar> bar_;
    QPointer<QToolButton> button_;
    QPointer<QLabel> stoppedNote_;  // "Stopped." over the emptied bar
    // Fires only while window events run; outside the run's own polls and
    // yields that means the thread has left the run.
    QTimer eventsCheck_;
    int turnsSincePoll_ = 0;
    bool running_ = false;
    bool shown_ = false;
    QPointer<QWidget> floatOver_;  // the modal window over which the Stop stands in a window of its own
    QPointer<QWidget> floatWindow_;  // that window
    bool cancelled_ = false;
    bool told_ = false;  // a poll of the running run answered that it should stop
    // A click or key that would have opened a menu was held off: the next
    // Esc is the user's way out of that menu, not out of the run.
    bool menuAsked_ = false;
    bool gating_ = false;  // this bar's run lets its window events run
    // The window events that some run lets run itself (a window's bar of its
    // own polls beside the main one): none of them ends a run.
    static inline int runsOwnEvents_ = 0;
    Clock::time_point runStart_{};
    // Where a command began or ended: a run that starts before the thread
    // turns to window events counts from here.
    std::optional<Clock::time_point> goesOnFrom_;
    Clock::time_point lastEvents_{};
};

}  // namespace korvi

#pragma once
// Driving windows by their controls' names: find a control, click it as a
// user would, and work a modal window once its modal loop runs.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

namespace korvi::test {

template <class T>
T* Control(QWidget& window, const QString& name) {
    T* control = window.findChild<T*>(name);
    EXPECT_NE(control, nullptr) << name.toStdString();
    return control;
}

// Controls that a choice has just shown or moved get their places first
// (pending layout requests only: timers queued by the test stay queued). An
// option button or a check box takes clicks on its mark and caption only, at
// its left end.
inline void Click(QWidget& window, const QString& name) {
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QAbstractButton* button = Control<QAbstractButton>(window, name);
    const bool option = qobject_cast<QRadioButton*>(button) || qobject_cast<QCheckBox*>(button);
    QTest::mouseClick(button, Qt::LeftButton, {}, option ? QPoint(6, button->height() / 2) : QPoint());
}

// Every driver below waits on a timer that belongs to the running test:
// when the test ends, a driver that never found its window is stopped and
// deleted, and the test fails, so that no driver can work a window of a
// later test. `what` names the window in that failure.
QTimer* TestTimer(const std::string& what);
// The driver is done: its timer leaves the test's list and goes.
void RetireTimer(QTimer* timer);

// Closes a window as its close box does; one that refuses (a box that only
// an answer closes) is hidden, which ends its modal show too.
void Shut(QWidget& window);
// The driver gave up on its window: its timer leaves the test's list of
// waiting drivers but goes on looking, to shut the window should it come
// after all, until the test ends.
void GiveUpTimer(QTimer* timer);

// How often a driver looks for its window, after its first look at the next
// turn of the event loop.
inline constexpr int kLookMs = 5;

// Lets `look` look first when the event loop next handles posted events (as
// a timer of no delay does: a modal show handles them before its first
// paint), then on each tick of `timer` until `look` stops it.
void LookNowAndOnTicks(QTimer* timer, std::function<void()> look);

template <class W>
W* FirstShown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<W*>(w); window && window->isVisible()) return window;
    return nullptr;
}

// Lets `drive` work the window that `find` finds once it is up (`what`
// names it in a failure), and shuts the window when `drive` left it open, so
// that its modal show always ends. It looks at the next turn of the event
// loop, then every few milliseconds: a window that the code shows after a
// moment's work (reading the sets turns the event loop; a loaded machine
// takes its time) is met whenever it comes. After some twelve thousand looks
// (a minute at least, more on a loaded machine, whose turns come slower) the
// test fails, and a window that comes later still is shut unworked, so that
// a failed wait never holds the run.
template <class W>
void WhenFound(const std::string& what, std::function<W*()> find, std::function<void(W&)> drive) {
    constexpr int kLooks = 12000;
    QTimer* timer = TestTimer(what);
    auto looks = std::make_shared<int>(0);
    LookNowAndOnTicks(timer, [timer, looks, what, find, drive] {
        QPointer<W> window = find();
        if (*looks == kLooks) {
            if (window) Shut(*window);
            return;
        }
        if (window) {
            RetireTimer(timer);
            drive(*window);
            if (window && window->isVisible()) Shut(*window);
            return;
        }
        if (++*looks < kLooks) return;
        GiveUpTimer(timer);
        ADD_FAILURE() << "the window " << what << " was not shown";
    });
}

// While it lives, lets `seen` work each window that `find` finds, then
// shuts the window if `seen` left it up: for a window that may come or not,
// or must not come, whose show would otherwise hold the test. It looks as
// the drivers do; no window is no failure.
class WindowWatch {
public:
    WindowWatch(std::function<QWidget*()> find, std::function<void(QWidget&)> seen);

private:
    QTimer timer_;
};

// WhenFound for the first visible window of type W.
template <class W>
void WhenShown(std::function<void(W&)> drive) {
    WhenFound<W>(W::staticMetaObject.className(), FirstShown<W>, std::move(drive));
}

// The modal window in front, when it is of type W.
template <class W = QWidget>
W* ModalShown() {
    return qobject_cast<W*>(QApplication::activeModalWidget());
}

// WhenFound for the modal window in front, when it is of type W: for a
// window whose type the test cannot name, or one that shows while another of
// its type is up.
template <class W = QWidget>
void WhenModal(std::type_identity_t<std::function<void(W&)>> drive) {
    WhenFound<W>(W::staticMetaObject.className(), ModalShown<W>, std::move(drive));
}

// Lets `look` work the modal window of type W, then presses its button named
// `press` if the window is still up; without one, the window is shut as its
// close box does.
template <class W>
void WhenModalThenPress(std::type_identity_t<std::function<void(W&)>> look, const QString& press = {}) {
    WhenModal<W>([look, press](W& window) {
        look(window);
        if (!press.isEmpty() && window.isVisible()) window.template findChild<QAbstractButton*>(press)->click();
    });
}

// The modal window in front, when its object name is `name`, and WhenFound
// for it.
QWidget* ModalNamed(const QString& name);
void WhenModalNamed(const QString& name, std::function<void(QWidget&)> drive);

// Runs `show` (which shows a modal window of type W) and lets `drive` work
// the window while it is up; the window is shut when `drive` did not close it.
template <class W, class R>
R WhileShown(const std::function<R()>& show, const std::function<void(W&)>& drive) {
    WhenShown<W>(drive);
    return show();
}

}  // namespace korvi::test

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
QTimer* TestTimer(const char* what);
// The driver is done: its timer leaves the test's list and goes.
void RetireTimer(QTimer* timer);

// Closes a window as its close box does; one that refuses (a box that only
// an answer closes) is hidden, which ends its modal show too.
void Shut(QWidget& window);
// The driver gave up on its window: its timer leaves the test's list of
// waiting drivers but goes on looking, to shut the window should it come
// after all, until the test ends.
void GiveUpTimer(QTimer* timer);

template <class W>
W* FirstShown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<W*>(w); window && window->isVisible()) return window;
    return nullptr;
}

// Lets `drive` work the first visible window of type W once it is up, and
// shuts the window when `drive` left it open, so that its modal show always
// ends. It looks at the next turn of the event loop, then every few
// milliseconds: a window that the code shows after a moment's work (reading
// the sets turns the event loop; a loaded machine takes its time) is met
// whenever it comes. After some twelve thousand looks (a minute at least,
// more on a loaded machine, whose turns come slower) the test fails, and a
// window that comes later still is shut unworked, so that a failed wait
// never holds the run.
template <class W>
void WhenShown(std::function<void(W&)> drive) {
    constexpr int kLookMs = 5;
    constexpr int kLooks = 12000;
    QTimer* timer = TestTimer(W::staticMetaObject.className());
    auto looks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, looks, drive] {
        timer->setInterval(kLookMs);
        QPointer<W> window = FirstShown<W>();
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
        ADD_FAILURE() << "the window was not shown";
    });
    timer->start(0);
}

// Runs `show` (which shows a modal window of type W) and lets `drive` work
// the window while it is up; the window is shut when `drive` did not close it.
template <class W, class R>
R WhileShown(const std::function<R()>& show, const std::function<void(W&)>& drive) {
    WhenShown<W>(drive);
    return show();
}

}  // namespace korvi::test

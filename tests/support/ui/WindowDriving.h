#pragma once
// Driving windows by their controls' names: find a control, click it as a
// user would, and work a modal window once its modal loop runs.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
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

// Lets `drive` work the first visible window of type W once the event loop
// runs; a window left open is closed by its close box.
template <class W>
void WhenShown(std::function<void(W&)> drive) {
    QTimer* timer = TestTimer(W::staticMetaObject.className());
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, [timer, drive] {
        RetireTimer(timer);
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* window = qobject_cast<W*>(w); window && window->isVisible()) {
                drive(*window);
                if (window->isVisible()) window->close();
                return;
            }
        }
        ADD_FAILURE() << "the window was not shown";
    });
    timer->start(0);
}

// Runs `show` (which shows a modal window of type W) and lets `drive` work
// the window while it is up; the close box ends it when `drive` did not.
template <class W, class R>
R WhileShown(const std::function<R()>& show, const std::function<void(W&)>& drive) {
    WhenShown<W>(drive);
    return show();
}

// Works the window of type W once it is up. Reading the sets turns the event
// loop (its progress), so a single zero-time shot would come too early: this
// looks again every few milliseconds, for a minute at most (only when to give
// up, however long a loaded machine takes to read them). A window
// left open by `drive` is closed, so that its modal show always ends.
template <class W>
void OnceShown(std::function<void(W&)> drive) {
    QTimer* timer = TestTimer(W::staticMetaObject.className());
    auto looks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, looks, drive] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* window = qobject_cast<W*>(w); window && window->isVisible()) {
                RetireTimer(timer);
                drive(*window);
                if (window->isVisible()) window->close();
                return;
            }
        }
        if (++*looks < 12000) return;
        RetireTimer(timer);
        ADD_FAILURE() << "the window was not shown";
    });
    timer->start(5);
}

}  // namespace korvi::test

#pragma once
// Driving a window from a window test: find a control by its object name, and
// work a modal window once the event loop has shown it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace korvi::test {

template <class T>
T* Control(QWidget& window, const QString& name) {
    T* control = window.findChild<T*>(name);
    EXPECT_NE(control, nullptr) << name.toStdString();
    return control;
}

// Lets `drive` work the first visible window of type W once the event loop
// runs; a window left open is closed by its close box.
template <class W>
void WhenShown(std::function<void(W&)> drive) {
    QTimer::singleShot(0, [drive] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* window = qobject_cast<W*>(w); window && window->isVisible()) {
                drive(*window);
                if (window->isVisible()) window->close();
                return;
            }
        }
        ADD_FAILURE() << "the window was not shown";
    });
}

}  // namespace korvi::test

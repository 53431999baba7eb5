#pragma once
// Driving a modal window from a window test: the test starts the call that
// shows the window, and `drive` works the window once it is up.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace korvi::test {

// Runs `show` (which shows a modal window of type W) and lets `drive` work
// the window while it is up; the close box ends it when `drive` did not.
template <class W, class R>
R WhileShown(const std::function<R()>& show, const std::function<void(W&)>& drive) {
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<W*>(w); window && window->isVisible()) {
                drive(*window);
                if (window->isVisible()) window->close();
                return;
            }
        ADD_FAILURE() << "the window was not shown";
    });
    return show();
}

}  // namespace korvi::test

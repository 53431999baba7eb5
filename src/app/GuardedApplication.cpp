/*
 * Wraps Qt's event delivery so that an exception from a handler reaches GuardCommand rather than
 * Qt's event loop.
 */
#include "app/GuardedApplication.h"

#include <exception>

#include "foundation/ErrHandler.h"

namespace korvi::app {

bool DeliverGuarded(const std::function<bool()>& deliver) {
    try {
        return deliver();
    } catch (...) {
        const std::exception_ptr thrown = std::current_exception();
        bool handled = false;
        bool first = true;
        GuardCommand([&] {
            // The first pass rethrows the caught exception for GuardCommand to report; a retry
            // runs the lambda again and delivers anew.
            if (first) {
                first = false;
                std::rethrow_exception(thrown);
            }
            handled = deliver();
        });
        return handled;
    }
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    return DeliverGuarded([&] { return QApplication::notify(receiver, event); });
}

}  // namespace korvi::app

#include "support/QtApp.h"

#include <QApplication>

namespace korvi::test {

QApplication& EnsureQApplication() {
    static int argc = 1;
    static char name[] = "korvi-tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: at exit Qt's own globals (the input-device list that
    // a synthetic mouse event fills) are gone before a static QApplication,
    // and its teardown would crash.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace korvi::test

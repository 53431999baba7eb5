#include "support/QtApp.h"

#include <QApplication>

namespace korvi::test {

QApplication& EnsureQApplication() {
    static int argc = 1;
    static char name[] = "korvi-tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

}  // namespace korvi::test

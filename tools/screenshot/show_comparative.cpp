// Shows the comparative-methods window until it is closed, for
// tools/screenshot-comparative.sh: "continuous" as it opens, "discrete" with
// the discrete frame in front.

#include <QApplication>
#include <QRadioButton>
#include <QTimer>

#include <string>

#include "analysis/comparative/ui/frmCompBiol.h"
#include "foundation/Host.h"
#include "foundation/ui/QtHost.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    korvi::QtHost qtHost;
    korvi::setHost(&qtHost);
    const std::string what = argc > 1 ? argv[1] : "continuous";
    auto* window = new korvi::analysis::comparative::frmCompBiol;
    window->move(20, 20);
    window->show();
    if (what == "discrete")
        QTimer::singleShot(300, [window] { window->findChild<QRadioButton*>("optDiscrete")->click(); });
    return app.exec();
}

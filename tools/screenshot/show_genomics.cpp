// Shows the peptide mass fingerprinting window until it is closed, for
// tools/screenshot-genomics.sh.

#include <QApplication>

#include <string>

#include "analysis/genomics/ui/frmPMF.h"
#include "foundation/Host.h"
#include "foundation/ui/QtHost.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    korvi::QtHost qtHost;
    korvi::setHost(&qtHost);
    auto* window = new korvi::analysis::genomics::frmPMF([](const std::string&) {});
    window->move(20, 20);
    window->show();
    return app.exec();
}

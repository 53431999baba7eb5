// Shows a window of the aligners until it is closed, for
// tools/screenshot-alignment.sh: the pairwise-alignment parameters for
// "pairwise-nucleotide", "pairwise-protein" or "pairwise-codon" data, the ZRT
// multiple-alignment parameters for "zrt-nucleotide" or "zrt-protein", a
// window of the ZRT program family by its name ("frmZRTCDA", ...; protein
// data).

#include <QApplication>

#include <string>

#include "align/pairwise/ui/frmPairwiseAlnParam.h"
#include "align/zrt/ui/frmZRTAlnParam.h"
#include "align/zrt/ui/frmZRTFamily.h"
#include "foundation/Host.h"
#include "foundation/ui/QtHost.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    korvi::QtHost qtHost;
    korvi::setHost(&qtHost);
    const std::string what = argc > 1 ? argv[1] : "pairwise-nucleotide";
    QWidget* window = nullptr;
    if (what.rfind("frmZRT", 0) == 0)
        window = new korvi::align::frmZRTFamily(korvi::align::ZrtWindow(what), false);
    else if (what.rfind("zrt-", 0) == 0)
        window = new korvi::align::frmZRTAlnParam(what == "zrt-nucleotide", false);
    else
        window = new korvi::align::frmPairwiseAlnParam(what == "pairwise-protein" ? 1 : what == "pairwise-codon" ? 2 : 0);
    window->move(20, 20);
    window->show();
    return app.exec();
}

// Shows the pairwise-alignment parameter window until it is closed, for
// tools/screenshot-pairwise-aln.sh: "nucleotide", "protein" or "codon" data.

#include <QApplication>

#include <string>

#include "align/pairwise/ui/frmPairwiseAlnParam.h"
#include "foundation/Host.h"
#include "foundation/ui/QtHost.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    korvi::QtHost qtHost;
    korvi::setHost(&qtHost);
    const std::string what = argc > 1 ? argv[1] : "nucleotide";
    const int kind = what == "protein" ? 1 : what == "codon" ? 2 : 0;
    auto* window = new korvi::align::frmPairwiseAlnParam(kind);
    window->move(20, 20);
    window->show();
    return app.exec();
}

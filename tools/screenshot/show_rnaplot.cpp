// Shows the RNA plot window with a tRNA and a random 1,500-nt sequence, the
// entry given as the first argument (1 or 2) selected, until it is closed, for
// tools/screenshot-rnaplot.sh.

#include <QApplication>
#include <QListWidget>

#include <random>
#include <string>

#include "analysis/structure/ui/RNAPlot.h"
#include "foundation/Host.h"
#include "foundation/ui/QtHost.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    korvi::QtHost qtHost;
    korvi::setHost(&qtHost);
    std::mt19937 rng(1500);
    std::string random;
    for (int k = 0; k < 1500; ++k) random += "ACGU"[rng() % 4];
    using korvi::analysis::structure::RNAPlot;
    RNAPlot::PlotRNA({"GCGGAUUUAGCUCAGUUGGGAGAGCGCCAGACUGAAGAUCUGGAGGUCCUGUGUUCGAUCCACAGAAUUCGCACCA", random},
                     {"yeast tRNA-Phe", "random1500"}, 2);
    RNAPlot::Instance()->move(10, 10);
    if (argc > 1 && std::string(argv[1]) == "2")
        RNAPlot::Instance()->findChild<QListWidget*>("lstSeq")->setCurrentRow(1);
    return app.exec();
}

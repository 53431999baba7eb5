// Shows the least-squares clock window until it is closed, for
// tools/screenshot-clock.sh: "nucleotide", "codon" or "matrix" data, or
// "lrt", the window of the likelihood-ratio test.
#include <QApplication>

#include <string>
#include <vector>

#include "foundation/Host.h"
#include "foundation/ui/QtHost.h"
#include "phylo/clock/ui/frmClockLS.h"
#include "phylo/clock/ui/frmMLClockOptions.h"

int main(int argc, char* argv[]) {
    using namespace korvi::phylo::clock;
    QApplication app(argc, argv);
    korvi::QtHost qtHost;
    korvi::setHost(&qtHost);
    const std::string kind = argc > 1 ? argv[1] : "nucleotide";
    ClockSeqData data;
    data.sSeqName = {"Human", "Chimpanzee", "Gorilla", "Orangutan", "Gibbon", "Macaque"};
    data.lNumSeq = 6;
    data.vSeqByte.assign(6, "AUGGCUAAAGAA");
    data.lSeqLen = 12;
    const ClockDataKind k = kind == "codon" ? ClockDataKind::Codon
                            : kind == "matrix" ? ClockDataKind::Matrices
                                               : ClockDataKind::Nucleotide;
    if (kind == "lrt") {
        ClockLRTData lrt;
        lrt.names = data.sSeqName;
        lrt.n = 6;
        (new frmMLClockOptions(lrt))->show();
    } else {
        (new frmClockLS(k, data, korvi::numeric::Matrix(15, 1, 0.1)))->show();
    }
    return app.exec();
}

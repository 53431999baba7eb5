// Shows a least-squares dating window until it is closed, for
// tools/screenshot-dating.sh: "dating" (sequences), "dating-matrix",
// "tipdating", or "dated-tree" (a dated tree in the tree window).
#include <QApplication>

#include <string>

#include "foundation/Host.h"
#include "foundation/ui/QtHost.h"
#include "phylo/clock/ui/frmDatingLS.h"
#include "phylo/clock/ui/frmTipDatingLS.h"
#include "tree/view/ui/Naryform.h"

int main(int argc, char* argv[]) {
    using namespace korvi::phylo::clock;
    QApplication app(argc, argv);
    korvi::QtHost qtHost;
    korvi::setHost(&qtHost);
    const std::string kind = argc > 1 ? argv[1] : "dating";
    ClockSeqData data;
    data.sSeqName = {"Human", "Chimpanzee", "Gorilla", "Orangutan", "Gibbon", "Macaque"};
    data.lNumSeq = 6;
    data.vSeqByte.assign(6, "AUGGCUAAAGAA");
    data.lSeqLen = 12;
    if (kind == "dated-tree") {
        korvi::tree::Naryform form;
        form.resize(800, 560);
        form.PlotTree(korvi::tree::TreeTypeNH0Dated1MRC2::Dated,
                      "((((Human:6.20000,Chimpanzee:6.20000):[6.200]2.30000,Gorilla:8.50000):[8.500]7.50000,"
                      "Orangutan:16.00000):[16.000]4.00000,(Gibbon:12.00000,Macaque:12.00000):[12.000]8.00000);",
                      false, true, false, nullptr, false);
        form.show();
        return app.exec();
    }
    if (kind == "tipdating")
        (new frmTipDatingLS(ClockDataKind::Nucleotide, data, {}, {1990, 1995, 2000, 2001.5, 1998, 2003}))->show();
    else if (kind == "dating-matrix")
        (new frmDatingLS(ClockDataKind::Matrices, data, korvi::numeric::Matrix(15, 1, 0.1)))->show();
    else
        (new frmDatingLS(ClockDataKind::Nucleotide, data, {}))->show();
    return app.exec();
}

// Shows one of the windows taller than a small screen, fitted on its screen
// as the program fits every window, until it is closed, for
// tools/screenshot-screen.sh: "baseml", "codonml", "gel" (the 2-D gel),
// "hmm" (the HMM window) or "stats" (the statistics window).

#include <QApplication>

#include <string>
#include <vector>

#include "analysis/genomics/ui/frm2DGel.h"
#include "analysis/motifs/hmm/ui/frmHMM.h"
#include "foundation/ui/QtHost.h"
#include "foundation/ui/WinAPI.h"
#include "phylo/external/ui/frmBASEML.h"
#include "phylo/external/ui/frmCodonML.h"
#include "stats/ui/frmStats.h"

using namespace korvi;

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QtHost qtHost;
    setHost(&qtHost);
    KeepWindowsOnScreen();
    const std::string what = argc > 1 ? argv[1] : "baseml";
    const std::vector<std::string> seq(4, std::string("ATGAAACCCGGGTTTACGTGA")), names = {"a", "b", "c", "d"};
    std::string returned;
    if (what == "gel") {
        analysis::genomics::frm2DGel::Plot2DGel({5.2, 6.8, 7.4, 9.1}, {12, 25, 40, 66}, {1, 2, 1, 3},
                                                {"actin", "tubulin", "myosin", "keratin"}, {12, 25, 40, 66}, 4);
    } else if (what == "hmm") {
        motifs::frmHMM window;
        window.exec();
    } else if (what == "stats") {
        stats::frmStats window;
        window.show();
        app.exec();
    } else if (what == "codonml") {
        phylo::external::frmCodonML window;
        window.Initialize(seq, names, 4, static_cast<int>(seq[0].size()), "/usr/lib/paml/bin/", returned);
    } else {
        phylo::external::frmBASEML window;
        window.Initialize(seq, names, 4, static_cast<int>(seq[0].size()), "/usr/lib/paml/bin/", returned);
    }
    setHost(nullptr);
    return 0;
}

// Shows the recombination window for nucleotide, amino-acid or codon data
// ("nuc", "aa", "codon"; "boot" with BootScan chosen) or the graph of a scan
// ("simplot-chart", "bootscan-chart") until it is closed, for
// tools/screenshot-recomb.sh.

#include <QApplication>
#include <QComboBox>

#include <random>
#include <string>

#include "analysis/comparative/ViralRecomb.h"
#include "analysis/comparative/ui/frmViralRecomb.h"
#include "foundation/HostRequests.h"
#include "foundation/ui/QtHost.h"
#include "stats/charts/ui/frmGraphics.h"

using namespace korvi::analysis::comparative;

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    korvi::QtHost qtHost;
    korvi::setHost(&qtHost);
    korvi::stats::charts::RegisterGraphWindow(qtHost);
    const std::string what = argc > 1 ? argv[1] : "nuc";
    const std::string letters = what == "aa" ? "ARNDCQEGHILKMFPSTWYV" : "ACGU";
    // A recombinant query: its first half from v1's lineage, its second from v3's.
    std::mt19937 rng(6);
    std::vector<std::string> seqs(5), names;
    std::string root;
    for (int s = 0; s < 3000; ++s) root += letters[rng() % letters.size()];
    for (int i = 0; i < 4; ++i) {
        seqs[i] = root;
        for (char& c : seqs[i])
            if (rng() % 100 < 8 + 2 * i) c = letters[rng() % letters.size()];
        names.push_back("isolate" + std::to_string(i + 1));
    }
    seqs[4] = seqs[0].substr(0, 1500) + seqs[2].substr(1500);
    for (char& c : seqs[4])
        if (rng() % 100 < 3) c = letters[rng() % letters.size()];
    names.push_back("query");
    if (what == "simplot-chart" || what == "bootscan-chart") {
        RecombScanInput in{seqs, names, 5, 3000, 0, 2, "JC69", 0, 400, 100};
        const RecombScanResult r = what == "simplot-chart" ? Simplot(in, nullptr) : BootScan(in, 1, 100, nullptr);
        qtHost.showChart(ScanChart(r, names, "JC69"));
        return 0;
    }
    auto* window = new frmViralRecomb(seqs, names, 5, 3000, what == "aa" ? 1 : what == "codon" ? 2 : 0);
    if (what == "boot") window->findChild<QComboBox*>("cboMethod")->setCurrentText("BootScan");
    window->move(20, 20);
    window->show();
    return app.exec();
}

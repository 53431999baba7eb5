// Shows a window of the substitution-pattern analyses until it is closed, for
// tools/screenshot-substpattern.sh: the pair chooser in pair and sequence
// mode ("pairs", "seqs"), the amino-acid substitution window ("aadiff"), the
// codon comparison window with its sliding-window frame ("coddiff"), the
// expected-pattern window ("expsub"), and the charts of the index of
// substitution propensity ("isp-chart") and of Ks and Ka along the sequences
// ("li93-chart").

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <random>
#include <string>

#include "analysis/substpattern/AADiff.h"
#include "analysis/substpattern/CodDiff.h"
#include "analysis/substpattern/ui/frmAADiff.h"
#include "analysis/substpattern/ui/frmCodDiff.h"
#include "analysis/substpattern/ui/frmExpSub.h"
#include "analysis/substpattern/ui/frmSeqSelection.h"
#include "foundation/HostRequests.h"
#include "foundation/ui/QtHost.h"
#include "sequence/GenCode.h"
#include "sequence/SeqBuffer.h"
#include "stats/charts/ui/frmGraphics.h"

using namespace korvi::analysis::substpattern;

namespace {

void Load(bool protein) {
    std::mt19937 rng(5);
    const std::string letters = protein ? "ARNDCQEGHILKMFPSTWYV" : "ACGU";
    korvi::sequence::SeqBuffer& b = korvi::sequence::tSeq();
    std::string ancestor;
    for (int s = 0; s < 600; ++s) ancestor += letters[rng() % letters.size()];
    for (int i = 0; i < 12; ++i) {
        std::string s = ancestor;
        for (char& c : s)
            if (rng() % 6 == 0) c = letters[rng() % letters.size()];
        // Stop codons out, so that every window has sense codons.
        if (!protein)
            for (std::size_t k = 0; k + 2 < s.size(); k += 3)
                if (s[k] == 'U' && (s[k + 1] == 'A' || s[k + 1] == 'G')) s[k] = 'C';
        b.sSeq.push_back(s);
        b.sSeqName.push_back("seq" + std::to_string(i + 1));
    }
    b.lNumSeq = 12;
    b.lSeqLen = 600;
    b.bAligned = true;
    b.sSeqType = protein ? "AA" : "Standard";
    b.iReadingFrame = 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    korvi::QtHost qtHost;
    korvi::setHost(&qtHost);
    korvi::stats::charts::RegisterGraphWindow(qtHost);
    const std::string what = argc > 1 ? argv[1] : "pairs";
    Load(what == "aadiff" || what == "isp-chart");
    QWidget* window = nullptr;
    if (what == "pairs" || what == "seqs") {
        auto* chooser = new frmSeqSelection(korvi::sequence::tSeq().sSeqName, 12, what == "pairs");
        QTimer::singleShot(300, [chooser] {
            auto* list = chooser->findChild<QListWidget*>("List1");
            for (int row : {9, 3, 0}) list->item(row)->setSelected(true);
            chooser->findChild<QPushButton*>("cmdShiftRight")->click();
        });
        window = chooser;
    } else if (what == "aadiff") {
        window = new frmAADiff;
    } else if (what == "coddiff") {
        auto* cod = new frmCodDiff(false, 5);
        QTimer::singleShot(300, [cod] { cod->findChild<QCheckBox*>("chkSlideWindow")->click(); });
        window = cod;
    } else if (what == "expsub") {
        window = new frmExpSub;
    } else {
        korvi::ChartShowRequest chart;
        const auto& b = korvi::sequence::tSeq();
        if (what == "isp-chart") {
            std::vector<SeqPair> pairs;
            for (int i = 0; i < 12; ++i)
                for (int j = i + 1; j < 12; ++j) pairs.push_back({i, j});
            chart = ISPChart(AADiffReport(b, pairs, true, false));
        } else {
            const std::vector<std::string> labels{"01..02", "03..07"};
            Li93PairReport r = CodDiffLi93(b, PairsOfLabels(labels), labels, 120, 30);
            chart.graphType = 6;
            chart.x = r.x;
            chart.series = r.series;
            chart.seriesNames = r.legends;
            chart.xName = "Window position";
            chart.yName = "Ks, Ka";
        }
        qtHost.showChart(chart);
        return 0;
    }
    window->move(20, 20);
    window->show();
    return app.exec();
}

// Shows one window of the saturation and signal measures until it is closed,
// for tools/screenshot-saturation.sh: subsatur-nuc (gapped nucleotides of 40
// sequences), subsatur-aa, steel (20 sequences), ssplot, varsubsite,
// phyloinfo (and phyloinfo-f84, the F84 distance chosen), plot-saturation, plot-sitevar, distr (codon data, codon-based
// chosen), invar (a tree to choose) or invar-hastree (reconstructed data).
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QTimer>

#include <random>
#include <string>
#include <vector>

#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/ui/QtHost.h"
#include "phylo/saturation/SiteVar.h"
#include "phylo/saturation/mSSPlot.h"
#include "phylo/saturation/ui/frmDistr.h"
#include "phylo/saturation/ui/frmInvar.h"
#include "phylo/saturation/ui/frmPhyloInfo.h"
#include "phylo/saturation/ui/frmSSPlot.h"
#include "phylo/saturation/ui/frmSteel.h"
#include "phylo/saturation/ui/frmSubSatur.h"
#include "phylo/saturation/ui/frmVarSubSite.h"
#include "sequence/SeqBuffer.h"
#include "stats/charts/ui/frmGraphics.h"

namespace {

std::vector<std::string> Drift(int count, int length, double gaps) {
    std::mt19937 rng(17);
    std::uniform_int_distribution<int> base(0, 3);
    std::uniform_real_distribution<double> unit(0, 1);
    std::string root;
    for (int k = 0; k < length; ++k) root += "ACGU"[base(rng)];
    std::vector<std::string> seqs;
    for (int s = 0; s < count; ++s) {
        std::string seq = root;
        for (char& c : seq) {
            if (unit(rng) < 0.03 * (s % 10 + 1)) c = "ACGU"[base(rng)];
            if (unit(rng) < gaps) c = '-';
        }
        seqs.push_back(seq);
    }
    return seqs;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    korvi::QtHost qtHost;
    korvi::setHost(&qtHost);
    korvi::stats::charts::RegisterGraphWindow(qtHost);
    using namespace korvi::phylo;
    const std::string kind = argc > 1 ? argv[1] : "subsatur-nuc";
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) names.push_back("taxon" + std::to_string(i + 1));
    std::string out, error;
    if (kind == "subsatur-nuc" || kind == "subsatur-aa") {
        const auto seqs = Drift(40, 600, 0.01);
        // The advice on gaps comes first: let it go, so that the window shows.
        QTimer::singleShot(800, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) box->accept();
        });
        frmSubSatur::DoSubSatur(seqs, 40, 600, kind == "subsatur-nuc", kind == "subsatur-aa", out);
    } else if (kind == "steel") {
        SteelData data = SteelData::Nucleotide;
        bool a = false, b = false, c = false, d = false;
        std::int32_t resample = 0;
        frmSteel::GetSteelParam(20, data, a, resample, b, c, d);
    } else if (kind == "ssplot") {
        std::int32_t dist = 3, shared = 20;
        bool codon = true;
        std::int16_t position = 2;
        frmSSPlot::SSPlotParam(dist, codon, position, shared);
    } else if (kind == "varsubsite") {
        std::int32_t minimum = 40, window = 1;
        std::uint8_t code = 1;
        frmVarSubSite::GetSiteVarParam(false, minimum, window, code);
    } else if (kind == "phyloinfo" || kind == "phyloinfo-f84") {
        if (kind == "phyloinfo-f84")
            QTimer::singleShot(300, [] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* list = w->findChild<QComboBox*>("cboNucAADis")) list->setCurrentIndex(list->findText("F84"));
            });
        korvi::tree::Done0Cancel1Error2 outcome{};
        const auto seqs = Drift(10, 300, 0);
        frmPhyloInfo::RunPhyloInfo(0, outcome, names, seqs, 10, 300, out, error);
    } else if (kind == "distr") {
        korvi::sequence::tSeq().sSeqType = "Standard";
        const auto seqs = Drift(10, 300, 0);
        QTimer::singleShot(300, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* button = w->findChild<QAbstractButton*>("optType_1")) button->click();
        });
        frmDistr::DiscreteDistr(seqs, 10, 300, out);
    } else if (kind == "invar" || kind == "invar-hastree") {
        std::uint8_t type = 0;
        bool fit = true;
        frmInvar::GetInvarParam(kind == "invar-hastree", out, type, fit);
    } else if (kind == "plot-saturation") {
        const auto seqs = Drift(40, 800, 0.01);
        SSPlotOptions options;
        korvi::ChartShowRequest chart;
        SSPlotNucBased(seqs, names, 40, 40, 800, options, out, chart, korvi::host().progress(), {15000, 11400});
        korvi::host().showChart(chart);
    } else {
        const auto seqs = Drift(40, 300, 0.01);
        SiteVarOptions options;
        options.lWinSize = 5;
        options.FullyResolved1Gapless2MinResolved3 = 2;
        korvi::host().showChart(SiteVarChart(seqs, 40, 300, false, options, korvi::host().progress()));
    }
    return 0;
}

// Shows one window of the Genomics menu until it is closed, for
// tools/screenshot-genomics.sh: "pmf" (peptide mass fingerprinting), "sage" (SAGE tags), "skew"
// and "zcurve" (the two modes of the skew options), "skew-chart" (the GC
// skew of a random genome with a skewed half in the chart window) or "gel"
// (the 2-D gel of random proteins with a few labels showing).

#include <QApplication>

#include <random>
#include <string>
#include <vector>

#include "analysis/genomics/GenomeSkew.h"
#include "analysis/genomics/TwoDGel.h"
#include "analysis/genomics/ui/frm2DGel.h"
#include "analysis/genomics/ui/frmGCSkew.h"
#include "analysis/genomics/ui/frmPMF.h"
#include "analysis/genomics/ui/frmSAGE.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/ui/QtHost.h"
#include "stats/charts/ui/frmGraphics.h"

namespace {

void ShowSkewChart() {
    std::mt19937 rng(7);
    std::string genome;
    for (int i = 0; i < 200000; ++i) {
        const bool leading = i < 100000;
        const double r = std::uniform_real_distribution<double>(0, 1)(rng);
        genome += r < 0.25 ? 'A' : r < 0.5 ? 'U' : (r < 0.77) == leading ? 'G' : 'C';
    }
    std::vector<double> gc, at;
    std::vector<std::int32_t> pos;
    std::int32_t count = 0;
    std::string report;
    korvi::analysis::genomics::GetSkew(genome, 2000, 1000, gc, at, pos, count, report, true, true,
                                       korvi::host().progress());
    korvi::ChartShowRequest chart;
    chart.graphType = 6;
    chart.xName = "Window mid-point";
    chart.yName = "(G-C)/(G+C)";
    chart.x.assign(pos.begin(), pos.end());
    chart.series = {gc};
    chart.yAllowNegative = true;
    korvi::host().showChart(chart);
}

QWidget* ShowGel() {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<double> pI, D, index, kDa;
    std::vector<std::string> names;
    for (int k = 0; k < 80; ++k) {
        pI.push_back(4 + 7 * unit(rng));
        kDa.push_back(10 + 140 * unit(rng) * unit(rng));
        D.push_back(korvi::analysis::genomics::MigrationDistance(kDa.back()));
        index.push_back(unit(rng) * unit(rng));
        names.push_back("prot" + std::to_string(k + 1));
    }
    auto* gel = new korvi::analysis::genomics::frm2DGel(pI, D, index, names, kDa, 80);
    gel->resize(760, 660);
    gel->show();
    const auto& at = gel->places();
    for (std::size_t k : {3u, 20u, 41u, 66u}) gel->Picture1_MouseDown(at.x[k] + 3, at.y[k] + 3);
    return gel;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    korvi::QtHost qtHost;
    korvi::setHost(&qtHost);
    korvi::stats::charts::RegisterGraphWindow(qtHost);
    const std::string name = argc > 1 ? argv[1] : "pmf";
    using korvi::analysis::genomics::frmGCSkew;
    const std::vector<std::string> names = {"E. coli K-12", "plasmid F", "phage lambda"};
    QWidget* window = nullptr;
    if (name == "skew") window = new frmGCSkew(frmGCSkew::Mode::Skew, 4641652, names, false);
    else if (name == "zcurve") window = new frmGCSkew(frmGCSkew::Mode::ZCurve, 4641652, names, false);
    else if (name == "skew-chart") {
        ShowSkewChart();
        return 0;
    } else if (name == "gel") {
        QWidget* gel = ShowGel();
        gel->move(20, 20);
        return app.exec();
    } else if (name == "sage")
        window = new korvi::analysis::genomics::frmSAGE([](const std::string&) {},
                                                        [](const std::vector<double>&, const std::string&) {});
    else window = new korvi::analysis::genomics::frmPMF([](const std::string&) {});
    window->move(20, 20);
    window->show();
    return app.exec();
}

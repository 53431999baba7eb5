// Shows one window of the Genomics menu until it is closed, for
// tools/screenshot-genomics.sh: "pmf" (peptide mass fingerprinting), "sage" (SAGE tags), "skew"
// and "zcurve" (the two modes of the skew options) or "skew-chart" (the GC
// skew of a random genome with a skewed half in the chart window).

#include <QApplication>

#include <random>
#include <string>
#include <vector>

#include "analysis/genomics/GenomeSkew.h"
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
    } else if (name == "sage")
        window = new korvi::analysis::genomics::frmSAGE([](const std::string&) {},
                                                        [](const std::vector<double>&, const std::string&) {});
    else window = new korvi::analysis::genomics::frmPMF([](const std::string&) {});
    window->move(20, 20);
    window->show();
    return app.exec();
}

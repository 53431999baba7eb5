// Shows the bar chart of the gamma-shape command (the K80-corrected
// substitutions per site from baseml's reconstruction of a simulated
// alignment) in the graph window until it is closed, for
// tools/screenshot-site-rates.sh.

#include <QApplication>
#include <algorithm>
#include <string>
#include <vector>

#include "seqio/formats/ReadSeqFasta.h"
#include "stats/charts/ChartRequest.h"
#include "stats/charts/ui/frmGraphics.h"
#include "tree/build/seq/BasemlAlpha.h"

using namespace korvi;

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    std::vector<std::string> seqs =
        seqio::ReadFASTAFile(argc > 1 ? argv[1] : "tests/data/phylo/siterates8.fas").sSeq;
    for (std::string& s : seqs) std::replace(s.begin(), s.end(), 'T', 'U');
    const auto n = static_cast<std::int32_t>(seqs.size());
    const tree::SiteData data = tree::PrepareSiteData(seqs, n, static_cast<std::int32_t>(seqs.at(0).size()));
    std::vector<double> dist;
    double kappa = 2;
    tree::FitSiteDataF84(data, dist, kappa);
    std::vector<std::int32_t> lNs, lNv;
    {
        tree::BasemlReconstruction baseml;
        if (baseml.RunBasemlReconstruction(data, kappa, tree::SiteDataNJTree(data, dist)) != 0) return 1;
        baseml.ReadSiteChangeCounts(data.lNumSite, lNs, lNv);
    }
    const auto call = stats::charts::GraphCallOfChartRequest(
        tree::GammaShapeChart(tree::CorrectSiteChanges(lNs, lNv, data.lNumSeq)));
    stats::charts::frmGraphics window;
    window.resize(900, 680);
    window.DrawGraph(call.x, call.z, call.count, call.numDV, call.xName, call.zName, call.graphType, nullptr,
                     call.xAllowNegative, call.zAllowNegative, nullptr, 1);
    return 0;
}

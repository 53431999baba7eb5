// The data of the saturation plot (the proportions of transitions and of
// transversions and the F84 distance of every pair) of 1,000 sequences of
// 3,000 sites, timed beside ape::dist.dna computing the same three ("TS",
// "TV" and "F84") on the same alignment in the same run.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ApePeer.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "phylo/saturation/mSSPlot.h"

namespace {
struct NoProgress : korvi::ProgressSink {
    void setRange(double, double) override {}
    void setValue(double) override {}
};
}  // namespace

int main() {
    constexpr int kCount = 1000, kLength = 3000;
    const auto seqs = korvi::bench::DriftFromRoot(kCount, kLength, 3000);
    std::vector<std::string> names;
    for (int i = 0; i < kCount; ++i) names.push_back("s" + std::to_string(i));
    korvi::phylo::SSPlotOptions options;
    options.GenDist = 3;  // F84
    std::string report;
    korvi::ChartShowRequest chart;
    NoProgress progress;
    const auto start = std::chrono::steady_clock::now();
    korvi::phylo::SSPlotNucBased(seqs, names, kCount, kCount, kLength, options, report, chart, progress,
                                 {28800, 21600});
    const double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("korvi saturation plot data, %d x %d: %.2f s (%zu points)\n", kCount, kLength, ours, chart.x.size());

    std::string error;
    const std::string output = korvi::bench::RunApeOnAlignment(
        "ssplot", seqs,
        "t <- system.time({ts <- dist.dna(x, model='TS'); tv <- dist.dna(x, model='TV');"
        " d <- dist.dna(x, model='F84')})[['elapsed']]\n"
        "cat(t, '\\n')\n",
        error);
    double ape = 0;
    if (std::sscanf(output.c_str(), "%lf", &ape) == 1) {
        std::printf("ape::dist.dna TS, TV and F84: %.2f s\n", ape);
        std::printf("ratio korvi / ape: %.3f (target at most 0.2)\n", ours / ape);
    } else {
        std::printf("R did not answer: %s %s\n", error.c_str(), output.c_str());
    }
    return 0;
}

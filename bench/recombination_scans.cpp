// Simplot (F84) and BootScan (100 bootstrap data sets, F84) of 20 sequences
// of 10,000 sites, window 500, step 20, timed beside the R loop of
// ape::dist.dna over the same windows (and as many resampled columns) on the
// same alignment in the same run. Target: at most 0.1 of R's time.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ApePeer.h"
#include "analysis/comparative/ViralRecomb.h"

int main() {
    using namespace korvi::analysis::comparative;
    constexpr int kCount = 20, kLength = 10000, kW = 500, kS = 20, kSets = 100;
    RecombScanInput in;
    in.seqs = korvi::bench::DriftFromRoot(kCount, kLength, 27);
    for (int i = 0; i < kCount; ++i) in.names.push_back("s" + std::to_string(i));
    in.n = kCount;
    in.L = kLength;
    in.distIndex = 5;
    in.distName = "F84";
    in.W = kW;
    in.S = kS;
    const auto seconds = [](auto work) {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    const double simplot = seconds([&] { Simplot(in, nullptr); });
    const double bootscan = seconds([&] { BootScan(in, 1, kSets, nullptr); });
    std::printf("korvi Simplot F84: %.2f s; BootScan F84 x %d: %.2f s (%d windows)\n", simplot, kSets, bootscan,
                NumWindows(kLength, kW, kS));
    std::string error;
    const std::string output = korvi::bench::RunApeOnAlignment(
        "recomb", in.seqs,
        "starts <- seq(1, " + std::to_string(kLength - kW + 1) + ", " + std::to_string(kS) +
            ")\n"
            "t1 <- system.time(for (s in starts) d <- as.matrix(dist.dna(x[, s:(s + " + std::to_string(kW - 1) +
            ")], model = 'F84'))[" + std::to_string(kCount) +
            ", ])[['elapsed']]\n"
            "t2 <- system.time(for (s in starts) { w <- x[, s:(s + " + std::to_string(kW - 1) + ")]; for (k in 1:" +
            std::to_string(kSets) + ") d <- as.matrix(dist.dna(w[, sample(" + std::to_string(kW) +
            ", replace = TRUE)], model = 'F84'))[" + std::to_string(kCount) +
            ", ] })[['elapsed']]\n"
            "cat(t1, t2, '\\n')\n",
        error);
    double rSimplot = 0, rBootScan = 0;
    if (std::sscanf(output.c_str(), "%lf %lf", &rSimplot, &rBootScan) == 2)
        std::printf("ape loop Simplot: %.2f s; BootScan: %.2f s; ratios %.3f and %.3f (target 0.1)\n", rSimplot,
                    rBootScan, simplot / rSimplot, bootscan / rBootScan);
    else
        std::printf("R did not answer: %s %s\n", error.c_str(), output.c_str());
    return 0;
}

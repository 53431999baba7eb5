// Seconds for the independent contrasts of 1,000 traits on a 2,000-tip tree
// and the regressions through the origin of every two traits' contrasts,
// beside R in the same run: apply(X, 2, pic, phy = tree) over all traits plus
// lm(cy ~ cx - 1) on 500 pairs, scaled to all 499,500 pairs (counter
// R_seconds). Target: at most a fifth of R's time.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "RandomNewick.h"
#include "analysis/comparative/ContrastCNT.h"
#include "stats/MeanTests.h"
#include "tree/model/NHTreeRead.h"

namespace {

using korvi::analysis::comparative::ContrastTraits;

constexpr int kTips = 2000;
constexpr int kTraits = 1000;
constexpr int kPeerPairs = 500;

ContrastTraits RandomTraits() {
    std::mt19937 rng(9);
    std::normal_distribution<double> value(0.0, 1.0);
    ContrastTraits t;
    for (int v = 0; v < kTraits; ++v) t.variables.push_back("g" + std::to_string(v));
    for (int i = 0; i < kTips; ++i) {
        t.species.push_back("taxon_" + std::to_string(i));
        std::vector<double> row(kTraits);
        for (double& x : row) x = value(rng);
        t.values.push_back(std::move(row));
    }
    return t;
}

double RSeconds(const std::string& newick, const ContrastTraits& t) {
    const auto dir = std::filesystem::temp_directory_path() / "korvi_bench_pic";
    std::filesystem::create_directories(dir);
    {
        std::ofstream tree(dir / "tree.nwk");
        tree << newick << "\n";
        std::ofstream table(dir / "traits.tsv");
        for (std::size_t i = 0; i < t.species.size(); ++i) {
            table << t.species[i];
            for (double x : t.values[i]) table << "\t" << x;
            table << "\n";
        }
        std::ofstream script(dir / "pic.R");
        script << "suppressMessages(library(ape))\n"
                  "tr <- read.tree(file.path(commandArgs(TRUE)[1], 'tree.nwk'))\n"
                  "X <- as.matrix(read.table(file.path(commandArgs(TRUE)[1], 'traits.tsv'), row.names = 1))\n"
                  "pics <- system.time(C <- apply(X, 2, pic, phy = tr))[['elapsed']]\n"
                  "pairs <- t(combn(ncol(C), 2))[1:"
               << kPeerPairs
               << ", ]\n"
                  "fits <- system.time(for (k in 1:nrow(pairs)) summary(lm(C[, pairs[k, 2]] ~ C[, pairs[k, 1]] - 1)))"
                  "[['elapsed']]\n"
                  "cat(pics + fits * choose(ncol(C), 2) / nrow(pairs), '\\n')\n";
    }
    const std::string out = (dir / "seconds.txt").string();
    const std::string command = "Rscript '" + (dir / "pic.R").string() + "' '" + dir.string() + "' > '" + out +
                                "' 2>/dev/null";
    double seconds = -1.0;
    if (std::system(command.c_str()) == 0) std::ifstream(out) >> seconds;
    std::filesystem::remove_all(dir);
    return seconds;
}

void ContrastsOfThousandTraits(benchmark::State& state) {
    const std::string newick = RandomNewickText(kTips);
    const ContrastTraits traits = RandomTraits();
    for (auto _ : state) {
        std::unique_ptr<korvi::tree::MyNode> root;
        std::string error;
        korvi::tree::ReadNHTree(newick, root, false, error, "");
        korvi::numeric::Matrix contrasts;
        korvi::analysis::comparative::ContrastSubtree(*root, traits, 1, contrasts);
        korvi::numeric::Matrix slope(kTraits, kTraits), p(kTraits, kTraits), r(kTraits, kTraits);
        korvi::stats::OriginRegressionMatrix(contrasts, contrasts.rows(), kTraits, slope, p, r);
        benchmark::DoNotOptimize(p);
    }
    state.counters["R_seconds"] = RSeconds(newick, traits);
}
BENCHMARK(ContrastsOfThousandTraits)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

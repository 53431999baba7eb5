// Seconds for the dependent (eight-rate) and independent (four-rate) fits of
// all 1,225 pairs of 50 binary characters on a 60-tip tree, beside R's
// phytools::fitPagel on 20 of those pairs, timed in the same run and scaled
// to 1,225 pairs (counter fitPagel_seconds_1225). Target: at most a tenth of
// fitPagel's time.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "RandomNewick.h"
#include "analysis/comparative/TreePruning.h"
#include "analysis/comparative/mDiscrete.h"
#include "foundation/Host.h"
#include "foundation/Random.h"
#include "tree/model/NHTreeRead.h"

namespace {

using namespace korvi::analysis::comparative;

constexpr int kTips = 60;
constexpr int kCharacters = 50;
constexpr int kPeerPairs = 20;

// Characters simulated along the tree, each with rates of its own, so that
// they carry the tree's signal as real characters do.
void Simulate(const korvi::tree::MyNode& node, int state, double alpha, double beta, std::mt19937& rng,
              std::vector<std::pair<std::string, int>>& tips) {
    // The recursion ends at a leaf, which records the state it was reached with. Leaves are
    // appended in the order the tree is walked, so every character simulated on the same tree
    // lists its tips in the same order.
    if (node.Children.empty()) {
        tips.emplace_back(node.Caption, state);
        return;
    }
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (const auto& child : node.Children) {
        // The two-state matrix is read row by row, two entries to a row, so state * 2 is the
        // chance of ending the branch in 0. From state 1 that is p[2]; a draw below it gives 0,
        // any other gives 1. Each child draws for itself from its parent's state.
        const Transition<2> p = TwoStateTransition(alpha, beta, child->BranchLen);
        const int next = u(rng) < p[static_cast<std::size_t>(state * 2)] ? 0 : 1;
        Simulate(*child, next, alpha, beta, rng, tips);
    }
}

// Entry i of names and of rows belongs to the same tip, and a row holds one '0' or '1' for each
// character. The root is parsed from newick, the text R also gets, so both sides fit the same
// tree.
struct Data {
    std::string newick;
    std::unique_ptr<korvi::tree::MyNode> root;
    std::vector<std::string> names;
    std::vector<std::string> rows;
};

Data MakeData() {
    Data d;
    d.newick = RandomNewickText(kTips);
    std::string error;
    korvi::tree::ReadNHTree(d.newick, d.root, false, error, "");
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> rate(0.05, 0.6);
    for (int c = 0; c < kCharacters; ++c) {
        std::vector<std::pair<std::string, int>> tips;
        // One draw after the other: a call's arguments come in the
        // compiler's own order.
        const double beta = rate(rng), alpha = rate(rng);
        // The state at the root alternates, so 25 characters start from 0 and 25 from 1.
        Simulate(*d.root, c % 2, alpha, beta, rng, tips);
        // The first character fixes the tip names and makes one empty row per tip; later ones only
        // append, relying on the unchanged tip order.
        if (d.names.empty()) {
            for (const auto& tip : tips) d.names.push_back(tip.first);
            d.rows.assign(tips.size(), "");
        }
        for (std::size_t i = 0; i < tips.size(); ++i) d.rows[i] += static_cast<char>('0' + tips[i].second);
    }
    return d;
}

// Cells are stored tip by tip, and within a tip in the pair order (0,1), (0,2) up to (48,49). The
// column count, 50 * 49 / 2 = 1225, must match what the two inner loops push for each row.
PairMatrix AllPairs(const Data& d) {
    PairMatrix pairs;
    pairs.rows = static_cast<std::int32_t>(d.rows.size());
    for (std::int32_t r = 0; r < pairs.rows; ++r)
        for (int i = 0; i < kCharacters; ++i)
            for (int j = i + 1; j < kCharacters; ++j)
                pairs.cells.push_back(JointStateBits(static_cast<std::uint8_t>(d.rows[r][i] - '0'),
                                                     static_cast<std::uint8_t>(d.rows[r][j] - '0')));
    pairs.cols = kCharacters * (kCharacters - 1) / 2;
    return pairs;
}

// fitPagel on the first kPeerPairs pairs, in seconds for all pairs.
double FitPagelSeconds(const Data& d) {
    const auto dir = std::filesystem::temp_directory_path() / "korvi_bench_pagel";
    std::filesystem::create_directories(dir);
    {
        // This block closes both files at its end, so their text is fully written before Rscript
        // opens them.
        std::ofstream data(dir / "data.R");
        data << "tree <- \"" << d.newick << "\"\nnames <- c(";
        for (std::size_t i = 0; i < d.names.size(); ++i) data << (i ? "," : "") << '"' << d.names[i] << '"';
        data << ")\nrows <- c(";
        for (std::size_t i = 0; i < d.rows.size(); ++i) data << (i ? "," : "") << '"' << d.rows[i] << '"';
        data << ")\n";
        std::ofstream script(dir / "pagel.R");
        // R's combn lists pairs in the same order as AllPairs, so the first 20 are character 1
        // with characters 2 to 21. Loading phytools and reading the tree stay outside system.time.
        script << "suppressMessages(library(phytools))\nsource(commandArgs(TRUE)[1])\n"
                  "tr <- read.tree(text = tree)\nvalue <- function(j) setNames(substr(rows, j, j), names)\n"
                  "pairs <- t(combn("
               << kCharacters << ", 2))[1:" << kPeerPairs
               << ", ]\nseconds <- system.time(for (k in 1:nrow(pairs)) "
                  "fitPagel(tr, value(pairs[k, 1]), value(pairs[k, 2])))[[\"elapsed\"]]\n"
                  "cat(seconds, \"\\n\")\n";
    }
    const std::string out = (dir / "seconds.txt").string();
    const std::string command = "Rscript '" + (dir / "pagel.R").string() + "' '" + (dir / "data.R").string() +
                                "' > '" + out + "' 2>/dev/null";
    // Stays at -1 when Rscript fails, so the counter then shows a negative time.
    double seconds = -1.0;
    if (std::system(command.c_str()) == 0) {
        std::ifstream in(out);
        in >> seconds;
        // The factor is 1225 / 20 = 61.25: 2 seconds measured count as 122.5. The cast keeps the
        // division from dropping the fraction.
        seconds *= static_cast<double>(kCharacters * (kCharacters - 1) / 2) / kPeerPairs;
    }
    std::filesystem::remove_all(dir);
    return seconds;
}

void AllPairsOfFiftyCharacters(benchmark::State& state) {
    const Data d = MakeData();
    const PairMatrix pairs = AllPairs(d);
    korvi::Random::global().seed(1);
    for (auto _ : state) {
        std::vector<PairFit> fits;
        GetLnL8And4ParamByPair(pairs, d.names, *d.root, korvi::silentHost().progress(), fits);
        benchmark::DoNotOptimize(fits);
    }
    // Runs after the timed loop, so R's time is not added to the benchmark's own.
    state.counters["fitPagel_seconds_1225"] = FitPagelSeconds(d);
}
BENCHMARK(AllPairsOfFiftyCharacters)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

// Reading and writing a Newick tree of 100,000 tips; the counters give the
// time per tip.

#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "tree/model/NHTreeRead.h"

namespace {

constexpr int kTips = 100'000;

// A random binary tree with lengths, written by the program's own writer.
std::string RandomTreeText() {
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> length(0.0, 1.0);
    std::vector<std::string> parts;
    for (int i = 0; i < kTips; ++i)
        parts.push_back("taxon_" + std::to_string(i) + ":" + std::to_string(length(rng)));
    while (parts.size() > 1) {
        const std::size_t a = rng() % parts.size();
        std::swap(parts[a], parts.back());
        std::string first = std::move(parts.back());
        parts.pop_back();
        const std::size_t b = rng() % parts.size();
        parts[b] = "(" + first + "," + parts[b] + "):" + std::to_string(length(rng));
    }
    const std::string& all = parts.front();
    return all.substr(0, all.rfind(')') + 1) + ";";
}

const std::string& TreeText() {
    static const std::string text = RandomTreeText();
    return text;
}

void PerTip(benchmark::State& state) {
    state.counters["per_tip"] =
        benchmark::Counter(kTips, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ReadNHTree(benchmark::State& state) {
    const std::string& text = TreeText();
    for (auto _ : state) {
        std::unique_ptr<korvi::tree::MyNode> root;
        std::string error;
        korvi::tree::ReadNHTree(text, root, false, error, "");
        benchmark::DoNotOptimize(root.get());
    }
    PerTip(state);
}
BENCHMARK(BM_ReadNHTree)->Unit(benchmark::kMillisecond);

void BM_TreeToNHString(benchmark::State& state) {
    std::unique_ptr<korvi::tree::MyNode> root;
    std::string error;
    korvi::tree::ReadNHTree(TreeText(), root, false, error, "");
    for (auto _ : state) {
        std::string text;
        double length = 0.0;
        korvi::tree::TreeToNHString(*root, text, length);
        benchmark::DoNotOptimize(text.data());
    }
    PerTip(state);
}
BENCHMARK(BM_TreeToNHString)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

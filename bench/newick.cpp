// Reading and writing a Newick tree of 100,000 tips; the counters give the
// time per tip.

#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "tree/model/NHTreeRead.h"
#include "RandomNewick.h"

namespace {

constexpr int kTips = 100'000;

const std::string& TreeText() {
    static const std::string text = RandomNewickText(kTips);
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

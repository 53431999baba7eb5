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

void PerTip(benchmark::State& state, int tips = kTips) {
    state.counters["per_tip"] =
        benchmark::Counter(tips, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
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

// A caterpillar ((((t0,t1),t2),t3)...) with lengths on every branch: each
// group nested in the one before, the deepest tree of its size. Its time per
// tip stays the same from ten thousand to a million tips.
std::string CaterpillarText(int tips) {
    std::string text(static_cast<std::size_t>(tips - 1), '(');
    text += "t0:0.5";
    for (int i = 1; i < tips; ++i) text += ",t" + std::to_string(i) + ":0.5):0.25";
    return text + ";";
}

void BM_ReadNHTreeCaterpillar(benchmark::State& state) {
    const int tips = static_cast<int>(state.range(0));
    const std::string text = CaterpillarText(tips);
    for (auto _ : state) {
        std::unique_ptr<korvi::tree::MyNode> root;
        std::string error;
        korvi::tree::ReadNHTree(text, root, false, error, "");
        benchmark::DoNotOptimize(root.get());
    }
    PerTip(state, tips);
}
BENCHMARK(BM_ReadNHTreeCaterpillar)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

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

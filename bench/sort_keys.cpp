// Sorting 10^6 random keys with one companion array by the keyed quicksort,
// against std::stable_sort of (key, companion) pairs on the same data, and
// the same on sorted keys, where a quicksort whose pivot is the first key
// would take the square of the time. Then Tools > Align columns on 2.4 MB of
// marked tables whose keys come in order, as numbered rows do: within a
// second on a calm machine. Prints the ratio of the two sorts' times at the
// end of the run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "foundation/KoSortRank.h"
#include "foundation/TableJoin.h"

namespace {

constexpr long kCount = 1000000;

const std::vector<double>& Keys() {
    static const std::vector<double> keys = [] {
        std::mt19937_64 engine(20240611);
        std::uniform_real_distribution<double> uniform(0.0, 1000.0);
        std::vector<double> v(kCount);
        for (double& x : v) x = uniform(engine);
        return v;
    }();
    return keys;
}

void BM_QuickSortKeyed1(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<double> keys = Keys();
        std::vector<long> index(kCount);
        for (long i = 0; i < kCount; ++i) index[i] = i;
        state.ResumeTiming();
        korvi::QuickSortKeyed1(keys, index, 0, kCount - 1);
        benchmark::DoNotOptimize(index.data());
    }
}

void BM_StdStableSort(benchmark::State& state) {
    struct Pair {
        double key;
        long index;
    };
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Pair> pairs(kCount);
        for (long i = 0; i < kCount; ++i) pairs[i] = {Keys()[i], i};
        state.ResumeTiming();
        std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.key < b.key; });
        benchmark::DoNotOptimize(pairs.data());
    }
}

void BM_QuickSortKeyed1Sorted(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<double> keys = Keys();
        std::sort(keys.begin(), keys.end());
        std::vector<long> index(kCount);
        for (long i = 0; i < kCount; ++i) index[i] = i;
        state.ResumeTiming();
        korvi::QuickSortKeyed1(keys, index, 0, kCount - 1);
        benchmark::DoNotOptimize(index.data());
    }
}

// Two tables of numbered rows, 1.2 MB each, joined on their row names.
const std::string& MarkedTables() {
    static const std::string text = [] {
        std::string t = "AlignColumn 1 1\r\n";
        constexpr int kRows = 48000;
        for (int table = 1; table <= 2; ++table) {
            if (table == 2) t += "AlignColumn\r\n";
            for (int r = 0; r < kRows; ++r) {
                char row[64];
                std::snprintf(row, sizeof row, "row%06d %d.%04d %d.%04d\r\n", r, table, r % 9973, r % 7, r % 31);
                t += row;
            }
        }
        return t;
    }();
    return text;
}

void BM_AlignColumnsOfSortedTables(benchmark::State& state) {
    for (auto _ : state) {
        korvi::ColumnJoinTables tables;
        std::string problem, joined;
        if (!korvi::TablesFromMarkedText(MarkedTables(), tables, problem) || !korvi::JoinTables(tables, joined, problem))
            state.SkipWithError(problem.c_str());
        benchmark::DoNotOptimize(joined.data());
    }
    state.counters["MB"] = static_cast<double>(MarkedTables().size()) / 1e6;
}

BENCHMARK(BM_QuickSortKeyed1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickSortKeyed1Sorted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlignColumnsOfSortedTables)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdStableSort)->Unit(benchmark::kMillisecond);

// Shows the usual table and keeps each benchmark's time per iteration.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                seconds[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ours = reporter.seconds.find("BM_QuickSortKeyed1");
    const auto theirs = reporter.seconds.find("BM_StdStableSort");
    if (ours != reporter.seconds.end() && theirs != reporter.seconds.end())
        std::printf("QuickSortKeyed1 / std::stable_sort time ratio on %ld keys: %.2f\n", kCount,
                    ours->second / theirs->second);
    benchmark::Shutdown();
    return 0;
}

// The landmark analysis on generated faces of 68 landmarks: every pair fitted
// with the matched-matrix text off (pairs per second) and on (bytes of report
// text per second). The fit alone, and the text against no text, are timed
// in road_against_r.cpp.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "procrustes/LandmarkAnalysis.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLandmarks = 68;

// A folder of generated faces, removed at the end of the program.
class Faces {
public:
    ~Faces() {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    // n files: one mean shape with a per-face shape change, shift and scale.
    const std::vector<std::string>& files(int n) {
        auto& paths = made_[n];
        if (!paths.empty()) return paths;
        std::mt19937 rng(1234 + n);
        std::normal_distribution<double> noise(0.0, 1.5);
        std::uniform_real_distribution<double> shift(-40.0, 40.0), scale(0.8, 1.2);
        std::vector<double> mean(2 * kLandmarks);
        for (double& v : mean) v = shift(rng) * 3.0;
        fs::create_directories(folder_);
        for (int k = 0; k < n; ++k) {
            char name[32];
            std::snprintf(name, sizeof name, "n%d_face%04d.txt", n, k);
            paths.push_back((folder_ / name).string());
            std::ofstream out(paths.back(), std::ios::binary);
            const double s = scale(rng), dx = shift(rng), dy = shift(rng);
            out << "FeatureID X Y\r\n";
            for (int l = 0; l < kLandmarks; ++l)
                out << "LM" << l << ' ' << s * (mean[2 * l] + noise(rng)) + dx << ' '
                    << s * (mean[2 * l + 1] + noise(rng)) + dy << "\r\n";
        }
        return paths;
    }

private:
    fs::path folder_ = fs::temp_directory_path() / ("korvi_bench_faces_" + std::to_string(std::random_device{}()));
    std::map<int, std::vector<std::string>> made_;
};

Faces& faces() {
    static Faces made;
    return made;
}

void BM_DistancesOnly(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto& files = faces().files(n);
    korvi::procrustes::FaceToolParam options;
    options.bOutMatrix = false;
    const double pairs = n * (n - 1) / 2.0;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto run = korvi::procrustes::RunLandmarkAnalysis(options, files);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!run) state.SkipWithError("the analysis ended early");
        benchmark::DoNotOptimize(run);
    }
    state.counters["pairs/s"] = benchmark::Counter(pairs, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["us/pair"] = seconds * 1e6 / (pairs * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_DistancesOnly)->Arg(100)->Arg(400)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WithMatchedMatrices(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto& files = faces().files(n);
    korvi::procrustes::FaceToolParam options;
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto run = korvi::procrustes::RunLandmarkAnalysis(options, files);
        if (!run) {
            state.SkipWithError("the analysis ended early");
            break;
        }
        bytes = run->matchedText.size();
        benchmark::DoNotOptimize(run);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
    state.counters["MB of text"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_WithMatchedMatrices)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

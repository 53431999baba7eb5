// Robust LOWESS on 10^6 unsorted points (smoothing fraction 0.25, two
// robustness steps, delta = range / 50, as the statistics window runs it),
// timed beside R's stats::lowess on the same points with the same settings
// in the same run. Prints both times in seconds and their ratio (ours / R's),
// and the largest difference between the two fits.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "stats/mLOWESS.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPoints = 1000000;
constexpr double kF = 0.25;
constexpr int kSteps = 2;

const char* const kScript = R"R(
args <- commandArgs(TRUE)
n <- as.integer(args[3])
x <- readBin(args[1], "double", n); y <- readBin(args[2], "double", n)
delta <- diff(range(x)) / 50
t <- system.time(fit <- lowess(x, y, f = 0.25, iter = 2, delta = delta))[["elapsed"]]
cat(t, "\n")
writeBin(fit$y, args[4])
)R";

void WriteDoubles(const fs::path& path, const std::vector<double>& v) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(double));
}

}  // namespace

int main() {
    std::mt19937_64 engine(1000000);
    std::uniform_real_distribution<double> uniform(0, 100);
    std::normal_distribution<double> noise(0, 1);
    std::vector<double> x(kPoints), y(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        x[i] = uniform(engine);
        y[i] = std::sin(x[i] / 8) * 5 + noise(engine) + (i % 101 == 0 ? 20 : 0);
    }
    const fs::path dir = fs::temp_directory_path() / ("korvi-bench-lowess-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    WriteDoubles(dir / "x.bin", x);
    WriteDoubles(dir / "y.bin", y);
    std::ofstream(dir / "lowess.R") << kScript;

    std::vector<double> fitted(kPoints), weights(kPoints), residuals(kPoints);
    std::string report;
    const auto start = std::chrono::steady_clock::now();
    korvi::stats::LowessRobust(x, y, kPoints, fitted, weights, residuals, true, false, kF, kSteps, 4, report);
    const double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const std::string command = "Rscript " + (dir / "lowess.R").string() + " " + (dir / "x.bin").string() + " " +
                                (dir / "y.bin").string() + " " + std::to_string(kPoints) + " " +
                                (dir / "r.bin").string() + " > " + (dir / "r.txt").string();
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "Rscript failed (r-base-core must be installed)\n");
        return 1;
    }
    double theirs = 0;
    std::ifstream(dir / "r.txt") >> theirs;
    // R returns its fit in ascending x; compare point by point in that order.
    std::vector<double> rFit(kPoints);
    std::ifstream(dir / "r.bin", std::ios::binary).read(reinterpret_cast<char*>(rFit.data()), kPoints * sizeof(double));
    std::vector<int> order(kPoints);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return x[a] < x[b]; });
    double largest = 0;
    for (int i = 0; i < kPoints; ++i) largest = std::max(largest, std::fabs(fitted[order[i]] - rFit[i]));
    fs::remove_all(dir);

    std::printf("LOWESS, %d points, F = %.2f, %d robustness steps\n", kPoints, kF, kSteps);
    std::printf("  korvi LowessRobust  %8.3f s\n", ours);
    std::printf("  R stats::lowess     %8.3f s\n", theirs);
    std::printf("  ratio (korvi / R)   %8.3f\n", ours / theirs);
    std::printf("  largest difference of the fits  %.3g\n", largest);
    return 0;
}

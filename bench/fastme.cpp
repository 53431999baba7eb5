// Minimum-evolution trees on random distance matrices of 500, 1,000 and 2,000
// taxa, timed against R's ape::fastme.bal (nni = TRUE, spr = FALSE, tbr =
// FALSE) on the same matrices. ape's times are measured inside R, three runs
// per matrix, so R's start is not counted; the counters give our mean time
// over ape's least and middle time. bench_road_against_r runs both sides in
// turns.
// First, as a user pays for it, on noisy additive matrices of 2,000, 5,000
// and 10,000 taxa (a random tree's path lengths times exp(N(0, 0.1))): this program
// started again with "--fastme MATRIX" reads the matrix, builds the tree (BME
// start, NNI, balanced lengths) and ends, in turn with Rscript reading the
// same matrix and running ape's fastme.bal; the CPU seconds and the peak
// memory of each whole process (targets: at most 400 MB at 5,000 taxa, where
// the distances alone take 100 MB, and 1.6 GB at 10,000 taxa, one round
// there), and the CPU of our first run alone.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "CpuSeconds.h"
#include "MissingPeer.h"
#include "NoisyAdditiveMatrix.h"
#include "WholeProcess.h"
#include "foundation/LargeMemory.h"
#include "tree/build/mktree2.h"

namespace fs = std::filesystem;

namespace {

const int kSizes[] = {500, 1000, 2000};
std::map<int, std::vector<double>> gMatrices;
std::map<int, std::pair<double, double>> gApeSeconds;  // least and middle of three runs

std::vector<double> RandomMatrix(int n, std::mt19937_64& rng)
{
    std::uniform_real_distribution<double> u(0.1, 1.0);
    std::vector<double> out(static_cast<std::size_t>(n) * (n - 1) / 2);
    for (double& x : out)
        x = u(rng);
    return out;
}

const char* kScript = R"R(
suppressMessages(library(ape))
args <- commandArgs(TRUE)
con <- file(args[1], "r")
out <- character(0)
repeat {
  n <- scan(con, what = integer(), n = 1, quiet = TRUE)
  if (length(n) == 0) break
  v <- scan(con, n = n * (n - 1) / 2, quiet = TRUE)
  m <- matrix(0, n, n)
  m[upper.tri(m)] <- v  # row-wise lower triangle = column-wise upper triangle
  m <- m + t(m)
  d <- as.dist(m)
  # ape's times on one matrix vary twofold from run to run: the least and the middle of three
  t <- replicate(3, system.time(fastme.bal(d, nni = TRUE, spr = FALSE, tbr = FALSE))[["elapsed"]])
  out <- c(out, sprintf("%d %.6f %.6f", n, min(t), median(t)))
}
close(con)
writeLines(out, args[2])
)R";

// Runs ape once on every matrix and keeps its times.
void TimeApe()
{
    const fs::path dir = fs::temp_directory_path() / ("korvi_fastme_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        std::ofstream in(dir / "matrices.txt");
        in.precision(17);
        for (const auto& [n, packed] : gMatrices) {
            in << n << '\n';
            for (double x : packed)
                in << x << '\n';
        }
        std::ofstream(dir / "time.R") << kScript;
    }
    const std::string command = "Rscript " + (dir / "time.R").string() + " " + (dir / "matrices.txt").string() +
                                " " + (dir / "times.txt").string();
    if (std::system(command.c_str()) != 0) korvi::bench::PeerDidNotRun("Rscript with ape", "r-cran-ape");
    std::ifstream out(dir / "times.txt");
    int n;
    double least, middle;
    while (out >> n >> least >> middle)
        gApeSeconds[n] = {least, middle};
    fs::remove_all(dir);
}

std::string NameList(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += (i ? " xzxz" : "xzxz") + std::to_string(i);
    return s;
}

// initialTree 2 (BME) as ape's fastme.bal; 1 (GME) is the program's default start.
void BM_FastME(benchmark::State& state, int initialTree)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<double>& packed = gMatrices.at(n);
    const std::string names = NameList(n);
    double total = 0.0;
    for (auto _ : state) {
        std::string msg(2048, ' '), tree(static_cast<std::size_t>(70) * n, ' ');
        double len = 0.0;
        const auto t0 = std::chrono::steady_clock::now();
        const int ok = korvi::tree::fastmeMainDll(names, packed.data(), n, initialTree, "", 0, 1, 1, msg, tree, len);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!ok)
            state.SkipWithError(msg.c_str());
        benchmark::DoNotOptimize(len);
    }
    const double ours = total / static_cast<double>(state.iterations());
    if (gApeSeconds.count(n)) {
        const auto [least, middle] = gApeSeconds[n];
        state.counters["ape_min_s"] = least;
        state.counters["ape_median_s"] = middle;
        state.counters["ratio_to_min"] = ours / least;
        state.counters["ratio_to_median"] = ours / middle;
    }
}

// One tree in a fresh process, as the program makes it.
int FastMEOnce(const std::string& file)
{
    korvi::KeepLargeBlocksForReuse();  // as the program does at start-up
    int n = 0;
    const std::vector<double> packed = korvi::bench::ReadPackedMatrix(file, n);
    if (packed.empty())
        return 1;
    const double start = korvi::bench::SelfCpuSeconds();
    std::string msg(2048, ' '), tree(static_cast<std::size_t>(70) * n, ' ');
    double len = 0.0;
    const int ok = korvi::tree::fastmeMainDll(NameList(n), packed.data(), n, 2, "", 0, 1, 1, msg, tree, len);
    std::printf("first %.4f\n", korvi::bench::SelfCpuSeconds() - start);
    return ok ? 0 : 1;
}

const std::string kApeWholeScript = std::string("suppressMessages(library(ape))") +
                                    korvi::bench::kReadPackedMatrixInR +
                                    "tree <- fastme.bal(as.dist(m), nni = TRUE, spr = FALSE, tbr = FALSE)\n";

// Run before anything else: a process started from this one counts this
// one's peak memory in its own, which must still be that of a fresh one.
void WholeProcessesBesideApe()
{
    const fs::path dir = fs::temp_directory_path() / ("korvi_fastme_whole_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "ape.R") << kApeWholeScript;
    for (const auto& [n, rounds] : {std::pair{2000, 3}, std::pair{5000, 1}, std::pair{10000, 1}}) {
        const std::string matrix = korvi::bench::MatrixWrittenByFreshProcess(n, dir.string());
        const auto result = korvi::bench::WholeProcessesInTurn({korvi::bench::SelfPath(), "--fastme", matrix},
                                                               {"Rscript", "ape.R", matrix}, dir.string(),
                                                               "Rscript with ape", "r-cran-ape", rounds);
        result.print("FastME (BME, NNI, balanced), " + std::to_string(n) + " taxa", "ape fastme.bal", "first", 0);
        if (n == 5000)
            std::printf("  peak memory at 5,000 taxa %.1f MB (target at most 400)\n\n",
                        korvi::bench::SideBySide::peak(result.ours));
        if (n == 10000)
            std::printf("  peak memory at 10,000 taxa %.1f MB (target at most 1,600)\n\n",
                        korvi::bench::SideBySide::peak(result.ours));
        fs::remove(dir / matrix);
    }
    fs::remove_all(dir);
}

}  // namespace

BENCHMARK_CAPTURE(BM_FastME, BME_bNNI, 2)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_FastME, GME_bNNI, 1)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--matrix")
        return korvi::bench::WriteNoisyAdditiveMatrix(std::atoi(argv[2]), argv[3]);
    if (argc == 3 && std::string(argv[1]) == "--fastme")
        return FastMEOnce(argv[2]);
    WholeProcessesBesideApe();
    std::mt19937_64 rng(2000);
    for (int n : kSizes)
        gMatrices[n] = RandomMatrix(n, rng);
    TimeApe();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

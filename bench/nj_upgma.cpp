// Neighbour joining and UPGMA on random matrices of 500, 1,000 and 2,000
// OTUs, each set against R on the same matrix: ape::nj and phangorn::upgma,
// timed inside R (one R run for all of them, three timings per matrix, whose
// middle counts). The counter "vs_R" is our time divided by R's middle time,
// "vs_R_min" by its least.
// First, as a user pays for it, neighbour joining of a noisy additive matrix
// of 10,000 taxa: a fresh process of ours ("--nj MATRIX") reads the matrix
// and builds the tree, in turn with Rscript reading it and running ape's nj;
// the CPU seconds (target: ours below ape's) and peak memory of each whole
// process, one round. Both run on one thread.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>

#include "CpuSeconds.h"
#include "MissingPeer.h"
#include "NoisyAdditiveMatrix.h"
#include "WholeProcess.h"
#include "numeric/DistMatrix.h"
#include "numeric/Matrix.h"
#include "tree/build/MyNJ.h"
#include "tree/build/mUPGMA.h"

namespace {

using korvi::numeric::DistMatrix;
using korvi::numeric::Matrix;
namespace fs = std::filesystem;

constexpr int kSizes[] = {500, 1000, 2000};

Matrix RandomMatrix(int n) {
    std::mt19937_64 engine(static_cast<unsigned>(n));
    std::uniform_real_distribution<double> uniform(0.05, 1.0);
    Matrix d(n, n);
    for (int i = 1; i < n; ++i)
        for (int j = 0; j < i; ++j) d(i, j) = d(j, i) = uniform(engine);
    return d;
}

std::vector<std::string> Names(int n) {
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back("t" + std::to_string(i));
    return names;
}

const char* const kScript = R"R(
suppressPackageStartupMessages({library(ape); library(phangorn)})
args <- commandArgs(TRUE)
con <- file(args[1], "r")
out <- character(0)
repeat {
  n <- as.integer(readLines(con, n = 1))
  if (length(n) == 0 || is.na(n)) break
  d <- as.dist(matrix(scan(con, nlines = n, quiet = TRUE), n, n, byrow = TRUE))
  t_nj <- replicate(3, system.time(nj(d))[["elapsed"]])
  t_upgma <- replicate(3, system.time(upgma(d))[["elapsed"]])
  out <- c(out, sprintf("%d %.6f %.6f %.6f %.6f", n, min(t_nj), median(t_nj), min(t_upgma), median(t_upgma)))
}
writeLines(out, args[2])
)R";

// R's least and middle seconds.
struct RTimes {
    double least = 0, middle = 0;
};

// R's seconds per size: {nj, upgma}.
std::map<int, std::pair<RTimes, RTimes>> TimeInR(const std::map<int, Matrix>& matrices) {
    const fs::path folder = fs::temp_directory_path() / ("korvi-bench-" + std::to_string(std::random_device{}()));
    fs::create_directories(folder);
    std::ofstream(folder / "time.R") << kScript;
    {
        std::ofstream input(folder / "input.txt");
        input.precision(17);
        for (const auto& [n, d] : matrices) {
            input << n << '\n';
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) input << d(i, j) << (j + 1 < n ? ' ' : '\n');
        }
    }
    const std::string command = "cd '" + folder.string() + "' && Rscript --vanilla time.R input.txt output.txt";
    std::map<int, std::pair<RTimes, RTimes>> times;
    if (std::system(command.c_str()) == 0) {
        std::ifstream output(folder / "output.txt");
        int n;
        RTimes nj, upgma;
        while (output >> n >> nj.least >> nj.middle >> upgma.least >> upgma.middle) times[n] = {nj, upgma};
    } else {
        korvi::bench::PeerDidNotRun("R with ape and phangorn", "r-cran-phangorn");
    }
    fs::remove_all(folder);
    return times;
}

template <class Build>
void RunAgainstR(benchmark::State& state, const Build& build, RTimes r) {
    double total = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        build();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double mine = total / static_cast<double>(state.iterations());
    state.counters["R_median_s"] = r.middle;
    state.counters["vs_R"] = r.middle > 0 ? mine / r.middle : 0.0;
    state.counters["vs_R_min"] = r.least > 0 ? mine / r.least : 0.0;
}

}  // namespace

// One neighbour-joining tree in a fresh process.
int NJOnce(const std::string& file) {
    int n = 0;
    std::vector<double> packed = korvi::bench::ReadPackedMatrix(file, n);
    if (packed.empty()) return 1;
    const double start = korvi::bench::SelfCpuSeconds();
    const korvi::numeric::DistMatrix d(Names(n), std::move(packed));
    std::string tree;
    double len = 0;
    korvi::tree::BuildNJTree(d, 0, false, tree, len);
    std::printf("first %.4f\n", korvi::bench::SelfCpuSeconds() - start);
    return tree.empty() ? 1 : 0;
}

const std::string kApeNJScript = std::string("suppressMessages(library(ape))") +
                                 korvi::bench::kReadPackedMatrixInR + "tree <- nj(as.dist(m))\n";

// Run before anything else: a process started from this one counts this
// one's peak memory in its own, which must still be that of a fresh one.
void WholeProcessesBesideApe() {
    const fs::path dir = fs::temp_directory_path() / ("korvi_nj_whole_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "ape.R") << kApeNJScript;
    const int n = 10000;
    const std::string matrix = korvi::bench::MatrixWrittenByFreshProcess(n, dir.string());
    const auto result = korvi::bench::WholeProcessesInTurn({korvi::bench::SelfPath(), "--nj", matrix},
                                                           {"Rscript", "ape.R", matrix}, dir.string(),
                                                           "Rscript with ape", "r-cran-ape", 1);
    result.print("neighbour joining, " + std::to_string(n) + " taxa", "ape nj", "first", 1.0);
    fs::remove_all(dir);
}

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--matrix")
        return korvi::bench::WriteNoisyAdditiveMatrix(std::atoi(argv[2]), argv[3]);
    if (argc == 3 && std::string(argv[1]) == "--nj") return NJOnce(argv[2]);
    WholeProcessesBesideApe();
    benchmark::Initialize(&argc, argv);
    std::map<int, Matrix> matrices;
    for (int n : kSizes) matrices.emplace(n, RandomMatrix(n));
    const auto rTimes = TimeInR(matrices);

    std::map<int, DistMatrix> distances;
    for (const auto& [n, square] : matrices) distances.emplace(n, DistMatrix::FromSquare(Names(n), square));

    for (int n : kSizes) {
        const DistMatrix& d = distances.at(n);
        const auto r = rTimes.count(n) ? rTimes.at(n) : std::pair<RTimes, RTimes>{};
        const int iterations = 3;
        benchmark::RegisterBenchmark(("BuildNJTree/" + std::to_string(n)).c_str(),
                                     [&d, r](benchmark::State& state) {
                                         RunAgainstR(state, [&] {
                                             std::string tree;
                                             double len = 0;
                                             korvi::tree::BuildNJTree(d, 0, false, tree, len);
                                             benchmark::DoNotOptimize(tree);
                                         }, r.first);
                                     })
            ->Iterations(iterations)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BuildUPGMATree/" + std::to_string(n)).c_str(),
                                     [&d, r](benchmark::State& state) {
                                         RunAgainstR(state, [&] {
                                             std::string tree;
                                             double len = 0;
                                             korvi::tree::BuildUPGMATree(d, false, false, tree, len);
                                             benchmark::DoNotOptimize(tree);
                                         }, r.second);
                                     })
            ->Iterations(iterations)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

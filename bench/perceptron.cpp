// Seconds to train the perceptron on 2,000 positive and 20,000 negative
// windows of 30 nt (pairs a step of 1 apart, 200 passes) and to scan 10 Mb of
// targets on both strands, beside an R script of the same algorithm timed in
// the same run (counters R_train_seconds and R_scan_seconds; the script does
// per pass what R can do with whole vectors). Target: at most 0.05 of R's time.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "analysis/motifs/perceptron/PerceptronScan.h"
#include "analysis/motifs/perceptron/PerceptronTrain.h"
#include "foundation/Host.h"

namespace {

using namespace korvi::motifs;

constexpr int kPos = 2000, kNeg = 20000, kLen = 30, kStep = 1, kPasses = 200;
constexpr int kTargets = 10, kTargetLen = 1000000;

// Positives lean to a consensus that the negatives lack, as real sites do,
// yet too weakly for the groups to separate: training runs all passes.
PerceptronWorkspace TrainingData() {
    std::mt19937 rng(75);
    std::uniform_int_distribution<int> base(0, 3), chance(0, 99);
    PerceptronWorkspace ws;
    PerceptronTrainSet& t = ws.train;
    t.sAlphabet = "ACGU-";
    t.lNumSymbol = 5;
    t.lSeqLen = kLen;
    t.lNumPosSeq = kPos;
    t.lNumNegSeq = kNeg;
    const std::string consensus = "UUGACAAUUAAUCAUCGGCUCGUAUAAUGU";
    for (int s = 0; s < kPos + kNeg; ++s) {
        std::string seq(kLen, 'A');
        for (int j = 0; j < kLen; ++j) seq[j] = s < kPos && chance(rng) < 40 ? consensus[j] : "ACGU"[base(rng)];
        (s < kPos ? t.sPosSeq : t.sNegSeq).push_back(seq);
        (s < kPos ? t.sPosName : t.sNegName).push_back("s" + std::to_string(s));
    }
    t.PosCode = CodeWithAlphabet(t.sPosSeq, t.sAlphabet);
    t.NegCode = CodeWithAlphabet(t.sNegSeq, t.sAlphabet);
    return ws;
}

std::vector<std::vector<std::uint8_t>> Targets() {
    std::mt19937 rng(76);
    std::uniform_int_distribution<int> base(0, 3);
    std::vector<std::vector<std::uint8_t>> targets(kTargets, std::vector<std::uint8_t>(kTargetLen));
    for (auto& x : targets)
        for (auto& v : x) v = std::uint8_t(base(rng));
    return targets;
}

const char* kRScript = R"(
a <- commandArgs(TRUE); d <- 5; e <- 1; M <- as.integer(a[4])
X <- as.matrix(read.table(a[1])); nP <- as.integer(a[3]); n <- nrow(X); len <- ncol(X); ns <- len - e
F <- d * X[, 1:ns] + X[, (1 + e):len] + 1
nN <- n - nP; hp <- if (nP < nN) nN / nP else 1; g <- if (nP > nN) nP / nN else 1
# h and g are whole numbers here, so rounding after every addition never
# changes a sum: a score is one vector sum.
W <- matrix(0, d * d, ns); cols <- 1:ns; pos <- c(rep(FALSE, nN), rep(TRUE, nP))
order <- c((nP + 1):n, 1:nP)
train <- system.time({
  for (i in order) W[cbind(F[i, ], cols)] <- W[cbind(F[i, ], cols)] + if (i <= nP) hp else -g
  W <- sign(W); it <- 0
  repeat {
    upd <- FALSE
    for (i in order) {
      at <- cbind(F[i, ], cols); s <- sum(W[at])
      if (i > nP && s >= 0) { W[at] <- W[at] - g; upd <- TRUE }
      if (i <= nP && s < 0) { W[at] <- W[at] + hp; upd <- TRUE }
    }
    it <- it + 1
    if (it > M || !upd) break
  }
  W[, apply(F, 2, function(c) all(c == c[1]))] <- 0
})[["elapsed"]]
x <- scan(a[2], what = integer(), quiet = TRUE); tl <- as.integer(a[5])
scan_time <- system.time({
  hits <- 0
  for (k in seq(1, length(x), tl)) {
    s <- x[k:(k + tl - 1)]; rc <- rev(s); rc[rc < 4] <- 3 - rc[rc < 4]
    for (y in list(s, rc)) {
      last <- length(y) - ns - e + 1; sc <- numeric(last)
      for (j in 1:ns) sc <- sc + W[cbind(d * y[j:(j + last - 1)] + y[(j + e):(j + e + last - 1)] + 1, j)]
      hits <- hits + sum(sc > 0)
    }
  }
})[["elapsed"]]
cat(train, scan_time, it, hits, "\n")
)";

// R's seconds for training and for scanning, or -1 when R could not run.
std::pair<double, double> RSeconds(const PerceptronWorkspace& ws, const std::vector<std::vector<std::uint8_t>>& t) {
    const auto dir = std::filesystem::temp_directory_path() / "korvi_bench_perceptron";
    std::filesystem::create_directories(dir);
    {
        std::ofstream train(dir / "train.txt");
        for (const auto* group : {&ws.train.PosCode, &ws.train.NegCode})
            for (const auto& x : *group) {
                for (auto v : x) train << int(v) << ' ';
                train << '\n';
            }
        std::ofstream targets(dir / "targets.txt");
        for (const auto& x : t)
            for (auto v : x) targets << char('0' + v) << '\n';
        std::ofstream(dir / "script.R") << kRScript;
    }
    const std::string out = (dir / "seconds.txt").string();
    const std::string command = "Rscript '" + (dir / "script.R").string() + "' '" + (dir / "train.txt").string() +
                                "' '" + (dir / "targets.txt").string() + "' " + std::to_string(kPos) + " " +
                                std::to_string(kPasses) + " " + std::to_string(kTargetLen) + " > '" + out +
                                "' 2>/dev/null";
    std::pair<double, double> seconds{-1, -1};
    if (std::system(command.c_str()) == 0) std::ifstream(out) >> seconds.first >> seconds.second;
    std::filesystem::remove_all(dir);
    return seconds;
}

void TrainAndScanBothStrands(benchmark::State& state) {
    const PerceptronWorkspace data = TrainingData();
    const auto targets = Targets();
    PerceptronWorkspace ws;
    double trainSeconds = 0, scanSeconds = 0;
    std::int64_t hits = 0;
    for (auto _ : state) {
        ws = data;
        auto start = std::chrono::steady_clock::now();
        TrainWorkspace(ws, kStep, kPasses, korvi::silentHost().progress());
        auto mid = std::chrono::steady_clock::now();
        for (const auto& x : targets)
            for (const auto& strand : {x, ReverseComplementCode(x)}) {
                std::vector<std::int32_t> starts, scores;
                std::int32_t count = 0;
                ScanTarget(strand.data(), kTargetLen, 5, ws.model.dWeight, ws.model.lNumSite, kStep, 0, starts, scores,
                           count, korvi::silentHost().progress());
                hits += count;
            }
        auto end = std::chrono::steady_clock::now();
        trainSeconds = std::chrono::duration<double>(mid - start).count();
        scanSeconds = std::chrono::duration<double>(end - mid).count();
    }
    const auto [rTrain, rScan] = RSeconds(data, targets);
    state.counters["train_seconds"] = trainSeconds;
    state.counters["scan_seconds"] = scanSeconds;
    state.counters["passes"] = ws.model.lNumIter;
    state.counters["hits"] = double(hits);
    state.counters["R_train_seconds"] = rTrain;
    state.counters["R_scan_seconds"] = rScan;
    state.counters["ratio"] = (trainSeconds + scanSeconds) / (rTrain + rScan);
}
BENCHMARK(TrainAndScanBothStrands)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

// Seconds for least-squares tip dating on 100 bootstrap replicates of 200
// sequences x 2,000 sites (TN93 distances, a rate search and a dated tree per
// replicate and one on the mean matrix), beside R doing the same in the same
// run: resampled columns, ape's dist.dna TN93 and phangorn's tip-dated
// least-squares fit on the same tree. Target: at most half R's time.

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "ApePeer.h"
#include "foundation/Random.h"
#include "phylo/clock/TipDatingLS.h"

namespace {

constexpr int kSeqs = 200;
constexpr int kSites = 2000;
constexpr int kReplicates = 100;

std::string Balanced(const std::vector<std::string>& names, std::size_t lo, std::size_t hi) {
    if (hi - lo == 1) return names[lo];
    const std::size_t mid = (lo + hi) / 2;
    return "(" + Balanced(names, lo, mid) + "," + Balanced(names, mid, hi) + ")";
}

std::vector<std::string> Named(const std::string& prefix) {
    std::vector<std::string> names;
    for (int i = 0; i < kSeqs; ++i) names.push_back(prefix + std::to_string(i));
    return names;
}

// Sampling years 1990 to 1999, one per sequence in turn.
std::vector<double> Dates() {
    std::vector<double> dates;
    for (int i = 0; i < kSeqs; ++i) dates.push_back(1990 + i % 10);
    return dates;
}

void TipDatingOfBootstrapReplicates(benchmark::State& state) {
    using namespace korvi::phylo::clock;
    const std::vector<std::string> seqs = korvi::bench::DriftFromRoot(kSeqs, kSites, 2012);
    const std::vector<std::string> names = Named("s");
    ClockSeqData data{seqs, names, kSeqs, kSites};
    const DistChoice tn93{6, 0.0, 0.5, "TN93"};
    TipDating dating(Balanced(Named("xzxz"), 0, kSeqs) + ";", names, kSeqs, Dates());
    for (auto _ : state) {
        korvi::Random random(1);
        std::string report;
        TipDatingLSMult({1, kReplicates}, dating, tn93, data, ClockDataKind::Nucleotide, report, nullptr, random);
        benchmark::DoNotOptimize(report);
    }
    std::ostringstream r;
    r << "suppressMessages(library(phangorn))\n"
      << "tr <- read.tree(text = '" << Balanced(names, 0, kSeqs) << ";')\n"
      << "dates <- setNames(1990 + (0:" << kSeqs - 1 << ") %% 10, rownames(x))\n"
      << "t0 <- proc.time()[['elapsed']]; set.seed(1); ms <- list()\n"
      << "for (b in 1:" << kReplicates << ") { y <- x[, sample(ncol(x), replace = TRUE)]; "
      << "d <- dist.dna(y, model = 'TN93'); ms[[b]] <- as.matrix(d); "
      << "fit <- nnls.tree(d, tr, method = 'tipdated', tip.dates = dates[tr$tip.label]) }\n"
      << "m <- Reduce('+', ms) / length(ms); fit <- nnls.tree(as.dist(m), tr, method = 'tipdated', "
      << "tip.dates = dates[tr$tip.label])\n"
      << "cat(proc.time()[['elapsed']] - t0, '\\n')\n";
    std::string error;
    const std::string out = korvi::bench::RunApeOnAlignment("tip_dating", seqs, r.str(), error);
    double seconds = -1;
    std::istringstream(out) >> seconds;
    state.counters["r_seconds"] = seconds;
}
BENCHMARK(TipDatingOfBootstrapReplicates)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

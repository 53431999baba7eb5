// All pairwise differences of 2,000 aligned sequences of 10,000 sites (with
// gaps), timed beside ape::dist.dna(model = "N", pairwise.deletion = TRUE)
// on the same alignment in the same run; then the whole pooled report of the
// nucleotide-difference window over every pair of the same data.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ApePeer.h"
#include "foundation/Host.h"
#include "sequence/composition/NucDiff.h"
#include "sequence/composition/reports/NucDiffReport.h"

namespace {

struct NoProgress : korvi::ProgressSink {
    void setRange(double, double) override {}
    void setValue(double) override {}
};

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    constexpr int kCount = 2000, kLength = 10000;
    const auto seqs = korvi::bench::DriftFromRoot(kCount, kLength, 10000, 0.02);
    using korvi::sequence::NucPairCounter;

    auto start = std::chrono::steady_clock::now();
    const auto ambig = korvi::sequence::GetAmbigBaseProb({0.25, 0.25, 0.25, 0.25});
    const NucPairCounter counter(seqs, kCount, kLength, ambig);
    std::vector<std::int32_t> differences;
    differences.reserve(static_cast<std::size_t>(kCount) * (kCount - 1) / 2);
    for (int i = 1; i < kCount; ++i)
        for (int j = 0; j < i; ++j) {
            std::int32_t L = 0;
            differences.push_back(counter.CountDiff(static_cast<std::size_t>(i), static_cast<std::size_t>(j), L));
        }
    const double ours = Seconds(start);
    std::printf("korvi pairwise differences, %d x %d: %.2f s (%zu pairs, first %d)\n", kCount, kLength, ours,
                differences.size(), differences[0]);

    korvi::sequence::NucDiffInput in;
    in.seqs = seqs;
    for (int s = 0; s < kCount; ++s) in.names.push_back("s" + std::to_string(s));
    in.lSeqLen = kLength;
    in.dist = korvi::sequence::NucDiffDist::P;
    in.bSiteWise = false;
    in.bPooledOnly = true;
    NoProgress progress;
    start = std::chrono::steady_clock::now();
    const std::string report = korvi::sequence::CompareAllPairs(in, progress);
    const double whole = Seconds(start);
    std::printf("korvi all-pairs report (counts, p-distances, pooled table): %.2f s (%zu characters)\n", whole,
                report.size());

    std::string error;
    const std::string output = korvi::bench::RunApeOnAlignment(
        "pairdiff", seqs,
        "t <- system.time(d <- dist.dna(x, model='N', pairwise.deletion=TRUE))[['elapsed']]\ncat(t, d[1], '\\n')\n",
        error);
    double ape = 0, first = 0;
    if (std::sscanf(output.c_str(), "%lf %lf", &ape, &first) == 2) {
        std::printf("ape::dist.dna model N, pairwise deletion: %.2f s (first %.0f)\n", ape, first);
        std::printf("ratio korvi / ape: differences %.3f; whole report %.3f\n", ours / ape, whole / ape);
    } else {
        std::printf("R did not answer: %s %s\n", error.c_str(), output.c_str());
    }
    return 0;
}

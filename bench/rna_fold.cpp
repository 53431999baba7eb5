// Seconds to fold random RNA of 300 to 3,000 nt and to build the
// structure-distance matrix of 100 sequences of 120 nt. No folding program is
// packaged for Debian, so there is no peer to time against; the targets are
// 1,000 nt in under 0.5 s, growth from 1,000 to 3,000 nt no steeper than
// cubic, and the matrix in under 10 s.

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "analysis/structure/RnaFold.h"
#include "analysis/structure/SecondaryStruct.h"

namespace {

std::string RandomRNA(std::mt19937& rng, int length) {
    std::string s;
    for (int k = 0; k < length; ++k) s += "ACGU"[rng() % 4];
    return s;
}

void FoldRandom(benchmark::State& state) {
    std::mt19937 rng(1);
    const std::string seq = RandomRNA(rng, static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(korvi::analysis::structure::FoldMFE(seq, {}, 37));
}
BENCHMARK(FoldRandom)->Arg(300)->Arg(500)->Arg(1000)->Arg(2000)->Arg(3000)->Unit(benchmark::kSecond)->Iterations(1);

void StructureDistanceMatrix(benchmark::State& state) {
    std::mt19937 rng(2);
    std::vector<std::string> seqs;
    for (int k = 0; k < 100; ++k) seqs.push_back(RandomRNA(rng, 120));
    std::vector<double> D;
    for (auto _ : state) benchmark::DoNotOptimize(korvi::analysis::structure::GetStructDistMat({}, 37, seqs, 100, D, false));
}
BENCHMARK(StructureDistanceMatrix)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

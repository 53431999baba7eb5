// Seconds for CAI with detailed output (a 64-codon table per gene) on 20,000
// random genes of 1,000 codons, beside codonw's CAI on the same genes written
// as FASTA, timed in the same run. Target: at most half codonw's time.

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "CodonGenes.h"
#include "analysis/codonusage/CodSeqUtil.h"
#include "foundation/Host.h"

namespace {

constexpr int kGenes = 20000;

void CAIOfRandomGenes(benchmark::State& state) {
    const std::vector<std::string> genes = korvi::bench::RandomSenseGenes(kGenes, 1000, 11);
    const std::vector<std::string> names(kGenes, "gene");
    korvi::analysis::codonusage::CodonValues w{};
    std::mt19937 rng(3);
    for (double& v : w) v = 0.05 + 0.95 * static_cast<double>(rng() % 1000) / 1000.0;
    for (auto _ : state) {
        std::string out;
        std::vector<double> CAI;
        korvi::analysis::codonusage::ReportCAI(genes, names, kGenes, w, true, out, CAI,
                                               korvi::silentHost().progress());
        benchmark::DoNotOptimize(out);
    }
    state.counters["codonw_seconds"] = korvi::bench::PeerSeconds(genes, "codonw genes.fa -cai -nomenu -silent");
}
BENCHMARK(CAIOfRandomGenes)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

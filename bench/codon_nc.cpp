// Seconds for the effective number of codons (default options) on 20,000
// random genes of 1,000 codons, beside codonw's Nc on the same genes written
// as FASTA, timed in the same run. Target: at most half codonw's time.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "CodonGenes.h"
#include "analysis/codonusage/mGPR.h"
#include "foundation/Host.h"

namespace {

constexpr int kGenes = 20000;

void NcOfRandomGenes(benchmark::State& state) {
    const std::vector<std::string> genes = korvi::bench::RandomSenseGenes(kGenes, 1000, 7);
    const std::vector<std::string> names(kGenes, "gene");
    for (auto _ : state) {
        std::string out;
        korvi::analysis::codonusage::ComputeNc(genes, names, kGenes, false, 1, true, true, out,
                                               korvi::silentHost().progress());
        benchmark::DoNotOptimize(out);
    }
    state.counters["codonw_seconds"] = korvi::bench::PeerSeconds(genes, "codonw genes.fa -enc -nomenu -silent");
}
BENCHMARK(NcOfRandomGenes)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

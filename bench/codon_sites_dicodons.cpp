// Seconds for the pooled composition by codon site plus the di-codon table
// (column output with the tests) on 20,000 random genes of 1,000 codons,
// beside EMBOSS compseq counting codons (-word 3) and codon pairs (-word 6)
// on the same genes written as FASTA, timed in the same run. Target: at most
// half the two compseq runs together.

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "CodonGenes.h"
#include "analysis/codonusage/mGPR.h"
#include "foundation/Host.h"
#include "sequence/GenCode.h"

namespace {

constexpr int kGenes = 20000;

void CodonSitesAndDiCodons(benchmark::State& state) {
    const std::vector<std::string> genes = korvi::bench::RandomSenseGenes(kGenes, 1000, 11);
    const std::vector<std::string> names(kGenes, "gene");
    for (auto _ : state) {
        std::string sites, pairs;
        std::array<char, 64> letters = korvi::sequence::tGenCode().AAByCodon;
        korvi::analysis::codonusage::NucFreqByCodonSite(genes, names, kGenes, letters, sites, false);
        korvi::analysis::codonusage::DiCodonFreq(genes, kGenes, false, true, pairs, korvi::silentHost().progress());
        benchmark::DoNotOptimize(sites);
        benchmark::DoNotOptimize(pairs);
    }
    state.counters["compseq_word3_seconds"] =
        korvi::bench::PeerSeconds(genes, "compseq -sequence genes.fa -word 3 -frame 1 -outfile w3.comp");
    state.counters["compseq_word6_seconds"] =
        korvi::bench::PeerSeconds(genes, "compseq -sequence genes.fa -word 6 -frame 1 -outfile w6.comp");
}
BENCHMARK(CodonSitesAndDiCodons)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

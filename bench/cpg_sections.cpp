// Seconds for the three CpG sections (relative abundance of one strand, the
// flanking test and the codon section) on 20,000 random coding sequences of
// 1,500 nt, beside EMBOSS cusp followed by compseq -word 2 on the same
// sequences written as FASTA, timed in the same run. Target: at most the
// time of the two programs together.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "CodonGenes.h"
#include "analysis/motifs/cpg/CpGSections.h"
#include "foundation/Host.h"

namespace {

constexpr int kSequences = 20000;

void CpGSectionsOnCodingSequences(benchmark::State& state) {
    const std::vector<std::string> seqs = korvi::bench::RandomSenseGenes(kSequences, 500, 73);
    const std::vector<std::string> names(kSequences, "seq");
    for (auto _ : state) {
        std::string ra = korvi::motifs::GetRelAbundance(seqs, names, kSequences, false);
        std::string flanking, codon;
        korvi::motifs::GetFlanking(seqs, kSequences, flanking);
        korvi::motifs::GetMethyEffect(seqs, kSequences, "Standard", codon, korvi::silentHost().progress());
        benchmark::DoNotOptimize(ra);
        benchmark::DoNotOptimize(codon);
    }
    state.counters["cusp_plus_compseq_seconds"] = korvi::bench::PeerSeconds(
        seqs, "cusp -sequence genes.fa -outfile genes.cusp && compseq -sequence genes.fa -word 2 -outfile genes.comp");
}
BENCHMARK(CpGSectionsOnCodingSequences)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

// Seconds for the codon comparison by codon and by difference pattern, and
// for the amino-acid substitution pattern of the translations, over all
// pairs of 300 sequences of 1,000 codons, beside a Biopython script that
// counts the same in the same run. Target: at most 0.05 of its time.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "SecondsReporter.h"
#include "analysis/substpattern/AADiff.h"
#include "analysis/substpattern/CodDiff.h"
#include "sequence/GenCode.h"
#include "sequence/Translate.h"

namespace {

using namespace korvi::analysis::substpattern;

// Times three pairwise reports on sequences generated in memory, then has Python count the same
// sequences and prints the ratio of the times. Nothing is shared between the benchmarks: each
// rebuilds its data from a fixed seed, so they and the file written for Python hold the same
// genes. The reporter collects the seconds during the run, and main looks them up afterwards by
// benchmark name. Python's three numbers are matched to those names by position alone.
constexpr int kSeqs = 300, kCodons = 1000;

// The peer: the same counts in Python with Biopython's code table.
constexpr const char* kPeerScript = R"PY("""The counts of the codon comparison (codon by codon, by difference
pattern) and of the amino-acid substitution pattern over all pairs of the
sequences in argv[1] (one RNA sequence a line), with Biopython's standard
code; prints the seconds of each."""
import itertools
import sys
import time

from Bio.Data import CodonTable

table = CodonTable.unambiguous_rna_by_id[1]
aa = dict(table.forward_table)
for stop in table.stop_codons:
    aa[stop] = "*"
seqs = [line.strip() for line in open(sys.argv[1]) if line.strip()]
codons = [[s[k:k + 3] for k in range(0, len(s) - len(s) % 3, 3)] for s in seqs]

start = time.perf_counter()
pair_counts = {}
for a, b in itertools.combinations(codons, 2):
    for x, y in zip(a, b):
        if x == y:
            continue
        p, q = aa.get(x, "?"), aa.get(y, "?")
        if p in "?*" or q in "?*" or p == q:
            continue
        key = (p, q) if p > q else (q, p)
        pair_counts[key] = pair_counts.get(key, 0) + 1
by_codon = time.perf_counter() - start

start = time.perf_counter()
patterns = {}
for a, b in itertools.combinations(codons, 2):
    for x, y in zip(a, b):
        if x == y:
            continue
        p, q = aa.get(x, "?"), aa.get(y, "?")
        if p in "?*" or q in "?*":
            continue
        key = ("".join("1" if x[k] != y[k] else "0" for k in range(3)), p == q)
        patterns[key] = patterns.get(key, 0) + 1
by_pattern = time.perf_counter() - start

proteins = ["".join(aa.get(c, "X") for c in cs) for cs in codons]
start = time.perf_counter()
aa_pairs = {}
for a, b in itertools.combinations(proteins, 2):
    for x, y in zip(a, b):
        if x in "*X" or y in "*X":
            continue
        aa_pairs[(x, y)] = aa_pairs.get((x, y), 0) + 1
aa_pattern = time.perf_counter() - start
print(by_codon, by_pattern, aa_pattern)
)PY";

// Sequences drifting from one ancestor: about one codon in eight differs
// between two of them, the way related genes do.
korvi::sequence::SeqBuffer Genes(bool protein) {
    // The fixed seed makes every call draw the same genes. Translation takes nothing from this
    // generator, so the protein buffer holds the translations of exactly the coding sequences.
    std::mt19937 rng(11);
    const auto& code = korvi::sequence::tGenCode();
    std::vector<std::string> sense;
    // One index serves both tables, so a codon and its amino acid stay paired; stop codons are
    // left out and can enter neither the ancestor nor a replacement.
    for (int x = 0; x < 64; ++x)
        if (code.AAByCodon[x] != '*') sense.push_back(korvi::sequence::CodonTexts()[x]);
    std::vector<std::string> ancestor(kCodons);
    for (auto& c : ancestor) c = sense[rng() % sense.size()];
    korvi::sequence::SeqBuffer b;
    for (int i = 0; i < kSeqs; ++i) {
        std::string s;
        // Each codon is redrawn with chance 1/16, so two sequences both keep the ancestor's codon
        // with chance (15/16)^2, about 0.88, which leaves roughly 0.12 differing.
        for (const auto& c : ancestor) s += rng() % 16 == 0 ? sense[rng() % sense.size()] : c;
        b.sSeq.push_back(protein ? korvi::sequence::TranslateSeq(s, 1, code.AAByCodon) : s);
        b.sSeqName.push_back("g" + std::to_string(i));
    }
    b.lNumSeq = kSeqs;
    // Measured on the finished string because the unit depends on the type: 1,000 codons are 3,000
    // letters as bases, but fewer once translated.
    b.lSeqLen = static_cast<std::int32_t>(b.sSeq[0].size());
    b.bAligned = true;
    b.sSeqType = protein ? "AA" : "Standard";
    return b;
}

// Each unordered pair once, with i < j, as the script's itertools.combinations does: 300 * 299 / 2
// = 44,850 pairs.
std::vector<SeqPair> AllPairs() {
    std::vector<SeqPair> pairs;
    for (int i = 0; i < kSeqs; ++i)
        for (int j = i + 1; j < kSeqs; ++j) pairs.push_back({i, j});
    return pairs;
}

void CodonByCodon(benchmark::State& state) {
    const auto b = Genes(false);
    const auto pairs = AllPairs();
    std::size_t size = 0;
    // The data and the pairs are made before the loop, so only the report is timed. Its size is
    // used in the counter below.
    for (auto _ : state) size = CodDiffByCodonReport({b, "genes"}, pairs).size();
    state.counters["report_MB"] = static_cast<double>(size) / 1e6;
}
// Iterations(1) also adds "/iterations:1" to the benchmark's name, which main relies on to find
// the seconds; change both together.
BENCHMARK(CodonByCodon)->Unit(benchmark::kSecond)->Iterations(1);

void ByDifferencePattern(benchmark::State& state) {
    const auto b = Genes(false);
    const auto pairs = AllPairs();
    for (auto _ : state) benchmark::DoNotOptimize(CodDiffPatternReport({b, "genes"}, pairs));
}
BENCHMARK(ByDifferencePattern)->Unit(benchmark::kSecond)->Iterations(1);

void AminoAcidPattern(benchmark::State& state) {
    const auto b = Genes(true);
    const auto pairs = AllPairs();
    // The same pairs as for the codons, but compared over translated sequences; translation
    // happens before the timed loop, as it does in the script.
    for (auto _ : state) benchmark::DoNotOptimize(AADiffReport(b, pairs, true, false).text);
}
BENCHMARK(AminoAcidPattern)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    SecondsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto file = std::filesystem::temp_directory_path() / "korvi_bench_substpattern.txt";
    const auto script = std::filesystem::temp_directory_path() / "korvi_bench_substpattern.py";
    {
        // The inner block closes the sequence file, flushing it before Python opens it. The
        // script's stream is a temporary, closed at the end of its own statement.
        std::ofstream out(file);
        for (const auto& s : Genes(false).sSeq) out << s << "\n";
        std::ofstream(script) << kPeerScript;
    }
    const std::string command = "/usr/bin/python3 '" + script.string() + "' '" + file.string() + "'";
    // -1 marks a time that was not read. If fewer than three numbers arrive, the first is reset
    // too, since it may already have been filled.
    double peer[3] = {-1, -1, -1};
    if (FILE* pipe = popen(command.c_str(), "r")) {
        if (std::fscanf(pipe, "%lf %lf %lf", &peer[0], &peer[1], &peer[2]) != 3) peer[0] = -1;
        // Waits for Python to finish, so the two files can be removed afterwards.
        pclose(pipe);
    }
    std::filesystem::remove(file);
    std::filesystem::remove(script);
    // The order must follow the script's final print: by codon, by pattern, amino acids.
    const char* names[3] = {"CodonByCodon", "ByDifferencePattern", "AminoAcidPattern"};
    for (int k = 0; k < 3; ++k) {
        const double ours = reporter.seconds[std::string(names[k]) + "/iterations:1"];
        // A ratio of -1 means there is no peer time to divide by; otherwise 0.5 s against 20 s
        // would print 0.0250. The target is only printed and does not affect the exit status.
        std::printf("%-20s ours %.3f s, Biopython %.3f s, ratio %.4f (target 0.05)\n", names[k], ours, peer[k],
                    peer[k] > 0 ? ours / peer[k] : -1.0);
    }
    return 0;
}

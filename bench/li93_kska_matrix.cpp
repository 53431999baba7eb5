// Seconds for the Li (1993) Ks/Ka matrix of 200 coding sequences of 1,000
// codons, beside R's ape::dnds and PAML's yn00 on the same alignment, timed
// in the same run. Targets: at most a tenth of ape's time and half of yn00's
// (which computes several methods at once).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ApePeer.h"
#include "analysis/substpattern/MatDisLi.h"
#include "sequence/GenCode.h"

namespace {

constexpr int kSeqs = 200;
constexpr int kCodons = 1000;

// Sense codons drifting from one random root, each sequence at its own rate.
std::vector<std::string> DriftingGenes() {
    std::mt19937 rng(1993);
    const auto& code = korvi::sequence::tGenCode();
    std::vector<std::string> sense;
    for (int x = 0; x < 64; ++x)
        if (code.AAByCodon[x] != '*') sense.push_back(korvi::sequence::CodonTexts()[x]);
    std::vector<std::string> root(kCodons);
    for (auto& c : root) c = sense[rng() % sense.size()];
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::string> genes(kSeqs);
    for (auto& g : genes) {
        const double rate = 0.02 + 0.25 * unit(rng);
        for (const std::string& codon : root) {
            std::string c = codon;
            if (unit(rng) < rate) {
                std::string m = c;
                m[rng() % 3] = "UCAG"[rng() % 4];
                if (code.AAByCodon[korvi::sequence::CodonIndex(m[0], m[1], m[2])] != '*') c = m;
            }
            g += c;
        }
    }
    return genes;
}

void Li93MatrixOf200Genes(benchmark::State& state) {
    using namespace korvi::analysis::substpattern;
    const std::vector<std::string> genes = DriftingGenes();
    for (auto _ : state) {
        auto tables = std::make_unique<Li93Tables>();
        InitLi93CodonTables(1, tables->FoldClass, tables->PairSubst);
        std::vector<std::string> bytes = genes;
        korvi::numeric::Matrix mat;
        bool undefined = false;
        GetLi93KsKaMat(bytes, kSeqs, 3 * kCodons, tables->FoldClass, tables->PairSubst, mat, undefined);
        benchmark::DoNotOptimize(mat);
    }
    const auto dir = std::filesystem::temp_directory_path() / "korvi_bench_li93";
    std::filesystem::create_directories(dir);
    {
        std::ofstream fasta(dir / "a.fa"), phylip(dir / "seq.nuc");
        phylip << kSeqs << " " << 3 * kCodons << "\n";
        for (int i = 0; i < kSeqs; ++i) {
            std::string g = genes[i];
            for (char& ch : g)
                if (ch == 'U') ch = 'T';
            fasta << ">s" << i << "\n" << g << "\n";
            phylip << "s" << i << "  " << g << "\n";
        }
        std::ofstream(dir / "dnds.R") << "suppressMessages(library(ape)); x <- read.dna('a.fa', format='fasta')\n"
                                         "r <- dnds(x, quiet=TRUE)\n";
        std::ofstream(dir / "yn00.ctl") << "seqfile = seq.nuc\noutfile = yn\nverbose = 0\nicode = 0\n"
                                           "weighting = 0\ncommonf3x4 = 0\nndata = 1\n";
    }
    const std::string cd = "cd '" + dir.string() + "' && ";
    state.counters["ape_dnds_seconds"] = korvi::bench::SecondsOfCommand(cd + "Rscript dnds.R >/dev/null 2>&1");
    state.counters["yn00_seconds"] = korvi::bench::SecondsOfCommand(cd + "/usr/lib/paml/bin/yn00 yn00.ctl >/dev/null 2>&1");
    std::filesystem::remove_all(dir);
}
BENCHMARK(Li93MatrixOf200Genes)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

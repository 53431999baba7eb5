// Searching sequences, each beside a peer on the same files, with the ratio
// of the two times printed at the end:
//   - the k-tuple table search (FASta1toN, K = 4) of 20 queries against 5,000
//     targets of 1,000 nt, beside fasta36 (ktup 4, one thread);
//   - exact matching of a motif with two {..} sets in a 100 MB buffer
//     (SearchExactMotif), beside seqkit locate with the same degenerate motif.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "SecondsReporter.h"
#include "align/search/FastaRun.h"
#include "align/search/mNucAAExactMatch.h"
#include "foundation/DOSOutput.h"

namespace {

struct Files {
    std::filesystem::path dir, queries, targets, genome;
    std::vector<std::string> targetSeqs, targetNames, genomeSeqs, genomeNames;
};

std::string RandomNuc(std::mt19937& rng, std::size_t n) {
    static const char letters[] = "ACGT";
    std::string s(n, ' ');
    for (char& c : s) c = letters[rng() % 4];
    return s;
}

const Files& files() {
    static const Files made = [] {
        Files f;
        f.dir = std::filesystem::temp_directory_path() / "korvi_bench_search";
        std::filesystem::create_directories(f.dir);
        f.queries = f.dir / "queries.fa";
        f.targets = f.dir / "targets.fa";
        f.genome = f.dir / "genome.fa";
        std::mt19937 rng(7);
        std::ofstream q(f.queries), t(f.targets), g(f.genome);
        for (int k = 0; k < 20; ++k) q << ">q" << k << "\n" << RandomNuc(rng, 1000) << "\n";
        for (int k = 0; k < 5000; ++k) {
            f.targetNames.push_back("t" + std::to_string(k));
            f.targetSeqs.push_back(RandomNuc(rng, 1000));
            t << ">" << f.targetNames.back() << "\n" << f.targetSeqs.back() << "\n";
        }
        for (int k = 0; k < 100; ++k) {
            f.genomeNames.push_back("c" + std::to_string(k));
            f.genomeSeqs.push_back(RandomNuc(rng, 1'000'000));
            g << ">" << f.genomeNames.back() << "\n" << f.genomeSeqs.back() << "\n";
        }
        return f;
    }();
    return made;
}

void RunPeer(benchmark::State& state, const std::vector<std::string>& args) {
    korvi::ConsoleCommand command{args, files().dir.string()};
    std::string error, output;
    for (auto _ : state) {
        korvi::DOSOutput dos;
        if (!dos.ExecuteCommand(command, error, true, output) || dos.lastRun().exitCode != 0)
            state.SkipWithError(("peer failed: " + error + output.substr(0, 200)).c_str());
    }
}

void KTupleTable(benchmark::State& state) {
    const Files& f = files();
    korvi::align::FastaParam p;
    p.iBetweenTwo0OneToN1File2 = 2;
    p.iWordLen = 4;
    p.sFileName = f.queries.string();
    p.SeqIndOrAll = static_cast<std::int32_t>(f.targetSeqs.size());
    for (auto _ : state) {
        std::string report;
        korvi::align::RunFastaSearch(p, f.targetSeqs, f.targetNames, static_cast<std::int32_t>(f.targetSeqs.size()),
                                     report);
        benchmark::DoNotOptimize(report);
    }
}

void Fasta36Ktup4(benchmark::State& state) {
    RunPeer(state, {"fasta36", "-q", "-n", "-b", "5000", "-d", "0", "-E", "10", "-T", "1", files().queries.string(),
                    files().targets.string(), "4"});
}

void ExactMotifIn100MB(benchmark::State& state) {
    const Files& f = files();
    for (auto _ : state) {
        std::vector<std::int32_t> counts;
        std::string report;
        korvi::align::SearchExactMotif(f.genomeSeqs, f.genomeNames, static_cast<std::int32_t>(f.genomeSeqs.size()),
                                       "GA{AT}TC{CG}A", 2, 0, counts, report);
        benchmark::DoNotOptimize(report);
    }
}

void SeqkitLocateIn100MB(benchmark::State& state) {
    RunPeer(state, {"seqkit", "locate", "-P", "-d", "-p", "GAWTCSA", "-j", "1", "-o",
                    (files().dir / "locate.tsv").string(), files().genome.string()});
}

}  // namespace

int main(int argc, char** argv) {
    using Run = void (*)(benchmark::State&);
    const std::pair<const char*, Run> runs[] = {{"KTupleTable", KTupleTable},
                                                {"Fasta36Ktup4", Fasta36Ktup4},
                                                {"ExactMotifIn100MB", ExactMotifIn100MB},
                                                {"SeqkitLocateIn100MB", SeqkitLocateIn100MB}};
    for (const auto& [name, fn] : runs)
        benchmark::RegisterBenchmark(name, fn)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    files();
    SecondsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ratio = [&](const char* ours, const char* peer, const char* what) {
        const auto a = reporter.seconds.find(std::string(ours) + "/iterations:2/real_time");
        const auto b = reporter.seconds.find(std::string(peer) + "/iterations:2/real_time");
        if (a != reporter.seconds.end() && b != reporter.seconds.end() && b->second > 0)
            std::printf("%s: %.3f\n", what, a->second / b->second);
    };
    ratio("KTupleTable", "Fasta36Ktup4", "FASta1toN time / fasta36 time");
    ratio("ExactMotifIn100MB", "SeqkitLocateIn100MB", "SearchExactMotif time / seqkit locate time");
    std::filesystem::remove_all(files().dir);
    return 0;
}

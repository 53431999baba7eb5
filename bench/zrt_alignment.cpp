// Seconds for the ZRT multiple aligner beside clustalw on the same sets in
// the same run, with the sum-of-pairs score of both alignments under the ZRT
// scoring (match 1, mismatch -2, gap open 5, extension 2, constant cost from
// 24): 1,000 sequences of 12 nt and 200 sequences of 300 nt, each drifting
// from one root. Target: at most 0.5 of clustalw's time, a sum of pairs no
// lower than clustalw's.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "align/zrt/mapMainDll.h"
#include "foundation/DOSOutput.h"
#include "foundation/Host.h"

namespace {

using korvi::align::ZrtScoring;

std::vector<std::string> Family(int n, int length, std::uint32_t seed) {
    const std::string bases = "ACGT";
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> base(0, 3);
    std::uniform_real_distribution<double> u(0, 1);
    std::string root;
    for (int k = 0; k < length; ++k) root += bases[static_cast<std::size_t>(base(rng))];
    std::vector<std::string> out;
    for (int s = 0; s < n; ++s) {
        std::string x;
        for (char c : root) {
            const double r = u(rng);
            if (r < 0.02) continue;
            if (r < 0.04) x += bases[static_cast<std::size_t>(base(rng))];
            x += r < 0.15 ? bases[static_cast<std::size_t>(base(rng))] : c;
        }
        out.push_back(x.empty() ? "A" : x);
    }
    return out;
}

ZrtScoring Scoring() {
    ZrtScoring s;
    s.lMinLenForConstPenalty = 24;
    s.lGapOpen = 5;
    s.lGapExtend = 2;
    s.lMatch = 1;
    s.lMismatch = -2;
    return s;
}

void AlignFamily(benchmark::State& state, int n, int length) {
    korvi::setHost(&korvi::silentHost());
    const std::vector<std::string> seqs = Family(n, length, static_cast<std::uint32_t>(n));
    const ZrtScoring s = Scoring();
    std::string names, joined;
    for (std::size_t k = 0; k < seqs.size(); ++k) {
        names += (k ? " xzxz" : "xzxz") + std::to_string(k);
        joined += (k ? " " : "") + seqs[k];
    }
    std::vector<std::string> rows;
    for (auto _ : state) {
        std::string error, out;
        std::vector<std::int32_t> order;
        if (korvi::align::mapMainDll(names, 0, joined, 0, n, s.lMinLenForConstPenalty, s.lMismatch, s.lMatch,
                                     s.lGapOpen, s.lGapExtend, 0, "", 0, nullptr, error, out, order) != 1) {
            state.SkipWithError(error.c_str());
            return;
        }
        rows = korvi::align::ZrtRows(out);
    }
    state.counters["zrt_sum_of_pairs"] = korvi::align::ZrtSumOfPairs(rows, s);
    const auto dir = std::filesystem::temp_directory_path() / "korvi_bench_zrt";
    std::filesystem::create_directories(dir);
    {
        std::ofstream fasta(dir / "in.fa");
        for (std::size_t k = 0; k < seqs.size(); ++k) fasta << ">s" << k << "\n" << seqs[k] << "\n";
    }
    korvi::DOSOutput dos;
    std::string err, log;
    const auto start = std::chrono::steady_clock::now();
    const bool ran = dos.ExecuteCommand({{"clustalw", "-INFILE=" + (dir / "in.fa").string(),
                                          "-OUTFILE=" + (dir / "out.fa").string(), "-OUTPUT=FASTA", "-TYPE=DNA",
                                          "-QUIET"},
                                         ""},
                                        err, true, log);
    state.counters["clustalw_seconds"] =
        ran ? std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() : -1;
    std::ifstream in(dir / "out.fa");
    std::vector<std::string> theirs;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] == '>')
            theirs.emplace_back();
        else if (!theirs.empty())
            theirs.back() += line;
    state.counters["clustalw_sum_of_pairs"] = korvi::align::ZrtSumOfPairs(theirs, s);
    std::filesystem::remove_all(dir);
}

void ThousandOf12(benchmark::State& state) { AlignFamily(state, 1000, 12); }
void TwoHundredOf300(benchmark::State& state) { AlignFamily(state, 200, 300); }
BENCHMARK(ThousandOf12)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(TwoHundredOf300)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

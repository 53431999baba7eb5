// Seconds for pairwise alignment of unaligned sequences beside EMBOSS, timed
// in the same run on the same pairs with the same scoring (+5/-4 over ACGT,
// end gaps penalised like internal ones):
//   - AllPairsOf50: the 1,225 pairs of 50 sequences of about 1,000 nt, every
//     pair in full, beside needleall; every score must be needle's. Target:
//     at most 0.2 of needleall's time.
//   - AnchoredPairsOf10: BLAST+ anchors and the 45 pairs of 10 sequences of
//     about 10,000 nt, beside stretcher (linear space, for long pairs). Every
//     score of a pair below 20 % divergence within 1 % of stretcher's; never
//     above it. Target: at most 0.3 of stretcher's time.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "align/pairwise/AffineFunc.h"
#include "align/pairwise/mBlastAnchoredPairwiseAlign.h"
#include "distance/mGenDistAligned.h"
#include "foundation/DOSOutput.h"
#include "foundation/Host.h"

namespace {

using korvi::align::CodedSeq;
using korvi::align::ScoreTable;

constexpr int kOpen = 20, kExtend = 2;
const std::string kBases = "ACGT";

ScoreTable Table() {
    ScoreTable t(4);
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b) t.at(a, b) = a == b ? 5 : -4;
    return t;
}

// Each sequence differs from a common root by its own rate of substitutions
// and a few short indels; rates give pair divergences of about 2 to 26 %.
std::vector<std::string> Family(int n, std::size_t length, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> base(0, 3);
    std::uniform_real_distribution<double> u(0, 1);
    std::string root;
    for (std::size_t k = 0; k < length; ++k) root += kBases[static_cast<std::size_t>(base(rng))];
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
        const double rate = 0.01 + 0.12 * i / std::max(1, n - 1);
        std::string s;
        for (char c : root) {
            const double r = u(rng);
            if (r < rate * 0.02) continue;
            if (r < rate * 0.04) s += kBases[static_cast<std::size_t>(base(rng))];
            s += r < rate ? kBases[static_cast<std::size_t>(base(rng))] : c;
        }
        out.push_back(s);
    }
    return out;
}

CodedSeq Coded(const std::string& s) {
    CodedSeq out;
    for (char c : s) out.push_back(static_cast<std::uint8_t>(kBases.find(c)));
    return out;
}

std::string Run(const std::vector<std::string>& arguments) {
    korvi::DOSOutput dos;
    std::string err, out;
    if (!dos.ExecuteCommand({arguments}, err, true, out)) return "";
    return out;
}

// The score of every "a b length (score)" line, by the two names.
std::vector<double> Scores(const std::string& text) {
    std::vector<double> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const auto open = line.rfind('('), close = line.rfind(')');
        if (open != std::string::npos && close > open) out.push_back(std::stod(line.substr(open + 1, close - open - 1)));
    }
    return out;
}

struct Files {
    std::filesystem::path dir;
    explicit Files(const std::string& name) : dir(std::filesystem::temp_directory_path() / name) {
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "M") << "   A  C  G  T\nA 5 -4 -4 -4\nC -4 5 -4 -4\nG -4 -4 5 -4\nT -4 -4 -4 5\n";
    }
    ~Files() { std::filesystem::remove_all(dir); }
    std::string write(const std::string& name, const std::vector<std::string>& seqs, std::size_t from, std::size_t to) {
        const auto path = dir / name;
        std::ofstream f(path);
        for (std::size_t k = from; k < to; ++k) f << ">s" << k << "\n" << seqs[k] << "\n";
        return path.string();
    }
    std::vector<std::string> emboss(const char* program, const std::string& a, const std::string& b) const {
        std::vector<std::string> args{program, "-asequence", a, "-bsequence", b, "-gapopen", std::to_string(kOpen),
                                      "-gapextend", std::to_string(kExtend), "-datafile", (dir / "M").string(),
                                      "-aformat", "score", "-outfile", "stdout", "-auto", "-snucleotide1",
                                      "-snucleotide2"};
        if (std::string(program) == "needleall")
            for (const char* extra : {"-endweight", "Y", "-endopen", "20", "-endextend", "2", "-minscore", "-10",
                                      "-errfile", "/dev/null"})
                args.push_back(extra);
        return args;
    }
};

void AllPairsOf50(benchmark::State& state) {
    korvi::setHost(&korvi::silentHost());
    const std::vector<std::string> seqs = Family(50, 1000, 50);
    const ScoreTable table = Table();
    std::vector<std::vector<std::uint8_t>> coded;
    for (const std::string& s : seqs) coded.push_back(Coded(s));
    std::vector<std::int32_t> ours(seqs.size() * (seqs.size() - 1) / 2);
    for (auto _ : state) {
        korvi::distance::ForEachPairAligned(50, 1000, [&](std::size_t k, std::size_t i, std::size_t j) {
            CodedSeq a = coded[i], b = coded[j];
            std::int32_t len = 0;
            korvi::align::AffineAlignPair(a, b, static_cast<std::int32_t>(a.size()), static_cast<std::int32_t>(b.size()),
                                          kOpen, kExtend, table, true, true, len, ours[k], '-');
        });
    }
    Files files("korvi_bench_needleall");
    // needleall aligns every a with every b: sequence i against 0..i-1 gives
    // the packed pair order.
    std::vector<double> needle;
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 1; i < seqs.size(); ++i) {
        const std::string a = files.write("a.fa", seqs, i, i + 1), b = files.write("b.fa", seqs, 0, i);
        for (double s : Scores(Run(files.emboss("needleall", a, b)))) needle.push_back(s);
    }
    state.counters["needleall_seconds"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    int differing = needle.size() == ours.size() ? 0 : -1;
    for (std::size_t k = 0; differing >= 0 && k < ours.size(); ++k) differing += needle[k] != ours[k];
    state.counters["scores_differing_from_needle"] = differing;
}
BENCHMARK(AllPairsOf50)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void AnchoredPairsOf10(benchmark::State& state) {
    korvi::setHost(&korvi::silentHost());
    const std::vector<std::string> seqs = Family(10, 10000, 10);
    std::vector<std::string> rna = seqs;
    for (std::string& s : rna)
        for (char& c : s)
            if (c == 'T') c = 'U';
    const ScoreTable table = Table();
    std::vector<std::int32_t> ours(45);
    for (auto _ : state) {
        korvi::align::BlastAnchors anchors;
        if (!korvi::align::BlastAllPairs(0, rna, std::vector<std::string>(10, "x"), 10, anchors)) {
            state.SkipWithError("BLAST+ failed");
            return;
        }
        korvi::distance::ForEachPairAligned(10, 1000, [&](std::size_t k, std::size_t i, std::size_t j) {
            CodedSeq a = Coded(seqs[i]), b = Coded(seqs[j]);
            std::int32_t len = 0;
            korvi::align::AnchoredPairwiseAlign(a, b, static_cast<std::int32_t>(a.size()),
                                                static_cast<std::int32_t>(b.size()), kOpen, kExtend, table, true, true,
                                                len, ours[k], static_cast<std::int32_t>(k), '-', anchors);
        });
    }
    Files files("korvi_bench_stretcher");
    std::vector<double> peer;
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 1; i < seqs.size(); ++i)
        for (std::size_t j = 0; j < i; ++j) {
            const std::string a = files.write("a.fa", seqs, i, i + 1), b = files.write("b.fa", seqs, j, j + 1);
            const std::vector<double> s = Scores(Run(files.emboss("stretcher", a, b)));
            peer.push_back(s.empty() ? NAN : s.front());
        }
    state.counters["stretcher_seconds"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Divergence of a pair: the sum of the two sequences' substitution rates.
    int close = 0, within = 0, above = 0;
    for (std::size_t i = 1, k = 0; i < seqs.size(); ++i)
        for (std::size_t j = 0; j < i; ++j, ++k) {
            above += ours[k] > peer[k];
            if (0.02 + 0.12 * static_cast<double>(i + j) / 9 >= 0.2) continue;
            ++close;
            within += std::fabs(ours[k] - peer[k]) <= 0.01 * std::fabs(peer[k]);
        }
    state.counters["pairs_below_20pct"] = close;
    state.counters["of_them_within_1pct"] = within;
    state.counters["scores_above_stretcher"] = above;
}
BENCHMARK(AnchoredPairsOf10)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

// The Gibbs site sampler (W = 12, up to 100 initiations, up to the finished
// report) on 100 sequences of 1,000 nucleotides, each holding a planted
// 12-mer with at most two letters changed, beside Debian's glam2 run on the
// same file in the same run with its columns fixed at 12 and gaps made all
// but impossible. Prints both times, the ratio (target: at most 0.5) and how
// many planted sites each found; glam2's alignment is checked to have no gap.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "MissingPeer.h"
#include "SecondsReporter.h"
#include "analysis/motifs/gibbs/GibbsReport.h"
#include "analysis/motifs/gibbs/GibbsSampler.h"
#include "foundation/DOSOutput.h"
#include "foundation/Host.h"

namespace {

using namespace korvi;
using namespace korvi::motifs;

constexpr int kSeqs = 100, kLength = 1000, kWidth = 12;

struct Data {
    std::vector<std::string> seqs, names;
    std::vector<std::int64_t> planted;
};

const Data& Planted() {
    static const Data data = [] {
        std::mt19937 rng(1213);
        const auto draw = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        std::string motif;
        for (int i = 0; i < kWidth; ++i) motif += "ACGU"[draw(0, 3)];
        Data d;
        for (int k = 0; k < kSeqs; ++k) {
            std::string s;
            for (int t = 0; t < kLength; ++t) s += "ACGU"[draw(0, 3)];
            std::string site = motif;
            for (int changes = draw(0, 2); changes > 0; --changes) {
                char& c = site[static_cast<std::size_t>(draw(0, kWidth - 1))];
                c = "ACGU"[(std::string("ACGU").find(c) + static_cast<std::size_t>(draw(1, 3))) % 4];
            }
            const int start = draw(0, kLength - kWidth);
            s.replace(static_cast<std::size_t>(start), kWidth, site);
            d.seqs.push_back(s);
            d.names.push_back("s" + std::to_string(k));
            d.planted.push_back(start);
        }
        return d;
    }();
    return data;
}

struct Quiet : ProgressSink {
    void setRange(double, double) override {}
    void setValue(double) override {}
};

// The sites at their planted start, or (off > 0) up to `off` letters away.
int Found(const std::vector<std::int64_t>& starts, int off = 0) {
    int found = 0;
    for (std::size_t k = 0; k < starts.size(); ++k) found += std::abs(starts[k] - Planted().planted[k]) <= off;
    return found;
}

int gSamplerFound = 0;

void GibbsSampler100x1000(benchmark::State& state) {
    GibbsOptions options;
    options.lMotifWidth = kWidth;
    options.lMaxGlobalIter = 100;
    options.seed = 7;
    Quiet progress;
    for (auto _ : state) {
        const GibbsResult result = RunGibbsSampler(Planted().seqs, kSeqs, options, progress);
        const std::string report = GibbsReport(result, Planted().seqs, Planted().names);
        benchmark::DoNotOptimize(report.size());
        gSamplerFound = Found(result.best.x);
    }
    state.counters["planted_found"] = gSamplerFound;
}

struct Peer {
    double seconds = 0;
    int found = 0, near = 0;
    bool gapped = false;
};

// glam2 on the same sequences (T for U), timed around the program; its first
// alignment gives the starts (1-based) and shows any gap as "." in a site or
// a column not starred.
Peer Glam2() {
    const auto file = std::filesystem::temp_directory_path() / "korvi_bench_gibbs.fa";
    {
        std::ofstream out(file);
        for (int k = 0; k < kSeqs; ++k) {
            std::string s = Planted().seqs[static_cast<std::size_t>(k)];
            for (char& c : s)
                if (c == 'U') c = 'T';
            out << '>' << Planted().names[static_cast<std::size_t>(k)] << '\n' << s << '\n';
        }
    }
    DOSOutput dos;
    std::string error, output;
    const auto start = std::chrono::steady_clock::now();
    const bool ran = dos.ExecuteCommand({{"glam2", "-a", "12", "-b", "12", "-w", "12", "-D", "1e-9", "-I", "1e-9",
                                          "-s", "7", "n", file.string()},
                                         ""},
                                        error, true, output);
    Peer peer;
    peer.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::filesystem::remove(file);
    if (!ran) korvi::bench::PeerDidNotRun("glam2", "glam2", error);
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line) && line.rfind("Score:", 0) != 0) {
    }
    std::getline(lines, line);
    std::getline(lines, line);
    peer.gapped = line.find_first_not_of(" *") != std::string::npos;
    std::vector<std::int64_t> starts(kSeqs, -1);
    while (std::getline(lines, line) && !line.empty()) {
        std::istringstream row(line);
        std::string name, site;
        std::int64_t first = 0;
        row >> name >> first >> site;
        peer.gapped = peer.gapped || site.find('.') != std::string::npos;
        const int k = std::stoi(name.substr(1));
        if (k >= 0 && k < kSeqs) starts[static_cast<std::size_t>(k)] = first - 1;
    }
    peer.found = Found(starts);
    peer.near = Found(starts, 3);
    return peer;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("GibbsSampler100x1000", GibbsSampler100x1000)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    Planted();
    SecondsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const Peer peer = Glam2();
    std::printf("glam2 on the same file: %.2f s, %d of %d planted sites (%d within 3 letters), %s\n", peer.seconds,
                peer.found, kSeqs, peer.near, peer.gapped ? "GAPPED alignment" : "no gap");
    for (const auto& [name, seconds] : reporter.seconds)
        if (peer.seconds > 0)
            std::printf("%s: %.3f s, %d of %d planted sites, ratio to glam2 %.3f (target at most 0.5)\n", name.c_str(),
                        seconds, gSamplerFound, kSeqs, seconds / peer.seconds);
    benchmark::Shutdown();
    return 0;
}

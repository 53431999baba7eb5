// The parsimony search (10 jumbled addition orders, the program's random
// generator seeded 17) on 200, 400 and 800 taxa x 1,000 sites, simulated by R
// phangorn (HKY, kappa 4, on random trees of realistic branch lengths), timed
// beside phangorn's pratchet (its defaults, set.seed(1)) on the same files,
// the two taking turns. Times are CPU seconds of the search alone (pratchet's
// measured inside R, so R's start is not counted); both run on one thread.
// The counters give the median of each, their ratio (target: at most 0.12 at
// 800 taxa), both best lengths, our first run in this process and the
// machine's load average at the end; at the end the growth of each from 200
// to 800 taxa is printed as an exponent of the taxa (target: ours no steeper
// than pratchet's).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "AlternatingPeer.h"
#include "CpuSeconds.h"
#include "MissingPeer.h"
#include "foundation/Random.h"
#include "tree/build/DNAParsDLL.h"
#include "tree/build/MPBlocks.h"

namespace fs = std::filesystem;

namespace {

constexpr int kJumbles = 10;
const fs::path gFolder = fs::temp_directory_path() / ("korvi_parsimony_bench_" + std::to_string(::getpid()));
std::map<int, double> gOurMedian, gPeerMedian;

const char* const kSimulate = R"(
suppressMessages(library(phangorn))
out <- commandArgs(TRUE)[1]
for (n in c(200, 400, 800)) { set.seed(8000 + n)
  tr <- rtree(n, tip.label = sprintf("s%d", 0:(n - 1)), br = runif, min = 0.005, max = 0.08)
  x <- toupper(as.character(simSeq(tr, l = 1000, bf = c(0.3, 0.2, 0.2, 0.3), Q = c(1, 4, 1, 1, 4, 1))))
  writeLines(c(sprintf("%d %d", n, 1000), sprintf("%-10s %s", rownames(x), apply(x, 1, paste, collapse = ""))),
             file.path(out, sprintf("ml%d.phy", n))) }
)";

const char* const kPratchet = R"(
suppressMessages(library(phangorn))
a <- commandArgs(TRUE)
x <- read.phyDat(a[1], format = "sequential", type = "DNA"); set.seed(1)
st <- system.time(tr <- pratchet(x, trace = 0, all = FALSE))
writeLines(sprintf("%.3f %d", st[["user.self"]] + st[["sys.self"]], parsimony(tr, x)), a[2])
)";

std::string Phylip(int n) { return (gFolder / ("ml" + std::to_string(n) + ".phy")).string(); }

struct Alignment {
    std::vector<std::string> rows;
    int length = 0;
};

Alignment ReadPhylip(const std::string& path) {
    std::ifstream in(path);
    int n = 0;
    Alignment a;
    in >> n >> a.length;
    a.rows.resize(static_cast<std::size_t>(n));
    for (std::string& row : a.rows) {
        std::string name;
        in >> name >> row;
    }
    return a;
}

// CPU seconds and best length of one search.
std::pair<double, double> OurSearch(const Alignment& a) {
    const int n = static_cast<int>(a.rows.size());
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back("xzxz" + std::to_string(i));
    std::string block = korvi::tree::MakeSeqBlock(a.rows, n, a.length);
    const std::string nameBlock = korvi::tree::MakeNameBlock(names, n, 20);
    double length = 0;
    std::int32_t trees = 0, chars = 0;
    korvi::Random::global().seed(17);
    const double start = korvi::bench::SelfCpuSeconds();
    korvi::tree::DNAParsDLLWithProgress(0, 1, 1, kJumbles, block, nameBlock, n, a.length, 0, "", {}, {}, {}, {}, 0,
                                        {}, length, trees, chars, 0);
    return {korvi::bench::SelfCpuSeconds() - start, length};
}

std::pair<double, double> Pratchet(int n) {
    const fs::path result = gFolder / "pratchet.txt";
    const std::string command = "Rscript " + (gFolder / "pratchet.R").string() + " " + Phylip(n) + " " +
                                result.string() + " > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0) korvi::bench::PeerDidNotRun("R phangorn's pratchet", "r-cran-phangorn");
    std::ifstream in(result);
    double seconds = -1, length = -1;
    in >> seconds >> length;
    if (seconds < 0) korvi::bench::PeerDidNotRun("R phangorn's pratchet", "r-cran-phangorn", "no time printed");
    return {seconds, length};
}

void BM_ParsimonySearchBesidePratchet(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Alignment a = ReadPhylip(Phylip(n));
    std::vector<double> ours, theirs;
    double ourLength = 0, theirLength = 0;
    for (auto _ : state) {
        // In turns, each going first every other time, so that both see the same load.
        const bool peerFirst = ours.size() % 2 == 1;
        std::pair<double, double> peer;
        if (peerFirst) peer = Pratchet(n);
        const auto [seconds, length] = OurSearch(a);
        if (!peerFirst) peer = Pratchet(n);
        ours.push_back(seconds);
        theirs.push_back(peer.first);
        ourLength = length;
        theirLength = peer.second;
        state.SetIterationTime(seconds);
    }
    gOurMedian[n] = korvi::bench::MedianOf(ours);
    gPeerMedian[n] = korvi::bench::MedianOf(theirs);
    state.counters["first_cpu_s"] = ours.front();
    state.counters["cpu_s"] = gOurMedian[n];
    state.counters["pratchet_cpu_s"] = gPeerMedian[n];
    state.counters["ratio"] = gOurMedian[n] / gPeerMedian[n];
    state.counters["length"] = ourLength;
    state.counters["pratchet_length"] = theirLength;
    state.counters["threads"] = 1;  // the search and pratchet each run on one
    state.counters["load"] = korvi::bench::LoadAverage();
}

}  // namespace

BENCHMARK(BM_ParsimonySearchBesidePratchet)
    ->Arg(200)
    ->Arg(400)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(3);
// One turn each at 800 taxa, where pratchet alone takes minutes.
BENCHMARK(BM_ParsimonySearchBesidePratchet)->Arg(800)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv) {
    fs::create_directories(gFolder);
    std::ofstream(gFolder / "simulate.R") << kSimulate;
    std::ofstream(gFolder / "pratchet.R") << kPratchet;
    const std::string simulate = "Rscript " + (gFolder / "simulate.R").string() + " " + gFolder.string();
    if (std::system(simulate.c_str()) != 0) korvi::bench::PeerDidNotRun("R phangorn's simSeq", "r-cran-phangorn");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gOurMedian.count(200) && gOurMedian.count(800)) {
        const auto growth = [](const std::map<int, double>& t) { return std::log(t.at(800) / t.at(200)) / std::log(4.0); };
        std::printf("growth from 200 to 800 taxa: ours n^%.2f, pratchet n^%.2f (target: ours no steeper)\n",
                    growth(gOurMedian), growth(gPeerMedian));
    }
    fs::remove_all(gFolder);
    return 0;
}

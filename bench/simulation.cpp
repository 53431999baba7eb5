// Three timings of the sequence simulation, each side taking turns with its
// peer, the least and the middle time printed:
//   1. 100 amino-acid sets of 50 x 1,000 through ESimulateAASets beside
//      Debian's evolver alone on the same control file (wall time; target:
//      at most 1.1);
//   2. one nucleotide set of 10,000 sites on a random tree of 1,000 tips
//      (HKY85, kappa 5, gamma 0.5 with 4 categories) through the whole road
//      of the simulation window, SimulateBaseSets (the control file, evolver,
//      the sequences read back), beside evolver alone on the same control
//      file, in CPU seconds: ours with evolver's, against evolver's own
//      (target: at most 1.15);
//   3. trees of 1,000 nucleotide sets of 50 x 1,000 (K80, neighbour joining,
//      majority-rule consensus) beside an R loop of nj(dist.dna(x, "K80"))
//      and ape's consensus(p = 0.5) on the same sets (target: at most 0.2);
//   4. (first) the road of 2. as a user pays for it, on random trees of 300
//      tips x 30,000 sites, 2,000 x 5,000 and 1,000 x 10,000: this program
//      started again with "--road TREEFILE TIPS SITES" runs SimulateBaseSets
//      once and ends, in turn with evolver alone on the same control file
//      (CPU seconds of each whole process, evolver's included, and the CPU
//      of our first run alone, evolver's excluded; target: at most 1.15).
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <utility>
#include <random>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CpuSeconds.h"
#include "WholeProcess.h"
#include "analysis/simulation/EvolverCalls.h"
#include "analysis/simulation/SetTrees.h"
#include "foundation/DOSOutput.h"
#include "foundation/LargeMemory.h"
#include "foundation/StrUtil.h"

namespace {

using namespace korvi::analysis::simulation;
namespace fs = std::filesystem;

constexpr int kRuns = 3;

struct Seconds {
    std::vector<double> seconds;
    double least() const { return *std::min_element(seconds.begin(), seconds.end()); }
    double median() const {
        std::vector<double> v = seconds;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    void print(const char* who) const { std::printf("%-36s least %8.2f s  median %8.2f s\n", who, least(), median()); }
};

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A balanced tree on leaves 1..n with branches of 0.05.
std::string Balanced(int from, int to) {
    if (from == to) return std::to_string(from) + ":0.05";
    const int mid = (from + to) / 2;
    return "(" + Balanced(from, mid) + "," + Balanced(mid + 1, to) + "):0.05";
}
std::string BalancedTree(int n) { return "(" + Balanced(1, n / 2) + "," + Balanced(n / 2 + 1, n) + ");"; }

// A random tree on leaves 1..n, its branch lengths drawn from U(0, 0.1).
std::string RandomTree(int n) {
    std::mt19937 rng(1000);
    std::uniform_real_distribution<double> length(0.0, 0.1);
    std::vector<std::string> parts;
    for (int i = 1; i <= n; ++i) parts.push_back(std::to_string(i));
    while (parts.size() > 2) {
        const std::size_t a = rng() % parts.size();
        std::swap(parts[a], parts.back());
        const std::string first = std::move(parts.back());
        parts.pop_back();
        std::string& second = parts[rng() % parts.size()];
        second = "(" + first + ":" + std::to_string(length(rng)) + "," + second + ":" + std::to_string(length(rng)) +
                 ")";
    }
    return "(" + parts[0] + ":" + std::to_string(length(rng)) + "," + parts[1] + ":" + std::to_string(length(rng)) +
           ");";
}

StateFreq Equal(int n) {
    StateFreq f{};
    for (int i = 0; i < n; ++i) f[i] = 1.0 / n;
    return f;
}

bool AminoAcidSets() {
    const std::string ctl =
        AAControlText(50, 1000, 100, 2, BalancedTree(50), AAModel::Empirical, 0.5, 4, Equal(20), 12345);
    const std::string matrix = AAMatrixText(AAMatrix::WAG);
    // The peer's folder holds what our call hands evolver: the control file
    // with its rate file named, and the rate file.
    const fs::path folder = fs::temp_directory_path() / "korvi_bench_evolver";
    fs::create_directories(folder);
    std::vector<std::string> lines = korvi::SplitAt(ctl, "\n");
    lines.at(8) += " aarates.dat";
    {
        std::ofstream file(folder / "MCaa.dat");
        for (const auto& line : lines) file << line << "\n";
        std::ofstream(folder / "aarates.dat") << matrix;
    }
    Seconds ours, peer;
    // Short runs: more of them, the side going first changing every run.
    for (int run = 0; run < 2 * kRuns + 1; ++run) {
        for (int side = 0; side < 2; ++side) {
            std::string out, error;
            const auto start = std::chrono::steady_clock::now();
            if ((side + run) % 2 == 0) {
                if (!ESimulateAASets(ctl, matrix, out, error)) {
                    std::printf("korvi failed: %s\n", error.c_str());
                    return false;
                }
                ours.seconds.push_back(Since(start));
            } else {
                korvi::DOSOutput dos;
                dos.ExecuteCommand({{EvolverProgramPath(), "7", "MCaa.dat"}, folder.string()}, error, false, out);
                peer.seconds.push_back(Since(start));
            }
        }
    }
    fs::remove_all(folder);
    std::printf("100 amino-acid sets of 50 x 1,000 (WAG + gamma), %d runs each\n", 2 * kRuns + 1);
    ours.print("korvi ESimulateAASets");
    peer.print("evolver alone");
    std::printf("ratio korvi / evolver: least %.3f  median %.3f (target at most 1.1)\n\n", ours.least() / peer.least(),
                ours.median() / peer.median());
    return true;
}

StateFreq RoadFreq() {
    StateFreq freq{};
    freq[0] = 0.3, freq[1] = 0.2, freq[2] = 0.2, freq[3] = 0.3;
    return freq;
}

// The peer's control file is ours as our call hands it to evolver: the tree
// ends in ";".
void WriteEvolverControl(const fs::path& folder, const std::string& tree, int tips, int sites) {
    std::vector<std::string> lines = korvi::SplitAt(
        BaseControlText(tips, sites, 1, -1, tree, BaseModel::HKY85, 5, 0.5, 4, RoadFreq(), 12345), "\n");
    lines.at(4) += ";";
    std::ofstream file(folder / "MCbase.dat");
    for (const auto& line : lines) file << line << "\n";
}

// One run of the road in a fresh process, as the simulation window makes it.
int RoadOnce(const std::string& treeFile, int tips, int sites) {
    korvi::KeepLargeBlocksForReuse();  // as the program does at start-up
    std::ifstream in(treeFile);
    std::string tree;
    std::getline(in, tree);
    const double start = korvi::bench::SelfCpuSeconds();
    std::vector<std::string> seqs;
    const bool ok = SimulateBaseSets(seqs, tips, sites, -1, tree, BaseModel::HKY85, 5, 0.5, 4, RoadFreq());
    std::printf("first %.4f\n", korvi::bench::SelfCpuSeconds() - start);
    return ok && seqs.size() == static_cast<std::size_t>(tips) && seqs.back().size() == static_cast<std::size_t>(sites)
               ? 0
               : 1;
}

// Run before anything else: a process started from this one counts this
// one's peak memory in its own, which must still be that of a fresh one.
void WholeRoadsAgainstEvolver() {
    const fs::path folder = fs::temp_directory_path() / "korvi_bench_evolver_whole";
    for (const auto& [tips, sites] : {std::pair{300, 30000}, std::pair{2000, 5000}, std::pair{1000, 10000}}) {
        fs::create_directories(folder);
        const std::string tree = RandomTree(tips);
        std::ofstream(folder / "tree.nwk") << tree << "\n";
        WriteEvolverControl(folder, tree, tips, sites);
        const auto result = korvi::bench::WholeProcessesInTurn(
            {korvi::bench::SelfPath(), "--road", "tree.nwk", std::to_string(tips), std::to_string(sites)},
            {EvolverProgramPath(), "5", "MCbase.dat"}, folder.string(), "evolver", "paml", 7);
        fs::remove_all(folder);
        result.print("SimulateBaseSets, " + std::to_string(tips) + " tips x " + std::to_string(sites) + " sites",
                     "evolver alone", "first", 1.15);
    }
}

bool BaseSetRoadAgainstEvolver() {
    constexpr int kTips = 1000, kSites = 10000;
    const std::string tree = RandomTree(kTips);
    const StateFreq freq = RoadFreq();
    const fs::path folder = fs::temp_directory_path() / "korvi_bench_evolver_base";
    fs::create_directories(folder);
    WriteEvolverControl(folder, tree, kTips, kSites);
    Seconds ours, own, peer;
    for (int run = 0; run < 2 * kRuns + 1; ++run) {
        for (int side = 0; side < 2; ++side) {
            const double self = korvi::bench::SelfCpuSeconds(), children = korvi::bench::ChildrenCpuSeconds();
            if ((side + run) % 2 == 0) {
                std::vector<std::string> seqs;
                if (!SimulateBaseSets(seqs, kTips, kSites, -1, tree, BaseModel::HKY85, 5, 0.5, 4, freq) ||
                    seqs.size() != kTips) {
                    std::printf("korvi failed\n");
                    return false;
                }
                own.seconds.push_back(korvi::bench::SelfCpuSeconds() - self);
                ours.seconds.push_back(own.seconds.back() + korvi::bench::ChildrenCpuSeconds() - children);
            } else {
                std::string out, error;
                korvi::DOSOutput dos;
                dos.ExecuteCommand({{EvolverProgramPath(), "5", "MCbase.dat"}, folder.string()}, error, true, out);
                if (!fs::exists(folder / "mc.paml")) {
                    std::printf("evolver failed: %s\n", error.c_str());
                    return false;
                }
                fs::remove(folder / "mc.paml");
                peer.seconds.push_back(korvi::bench::ChildrenCpuSeconds() - children);
            }
        }
    }
    fs::remove_all(folder);
    std::printf("one nucleotide set of %d sites on a random tree of %d tips (HKY85 + gamma), CPU seconds, %d runs "
                "each\n",
                kSites, kTips, 2 * kRuns + 1);
    ours.print("korvi SimulateBaseSets (with evolver)");
    own.print("  of which korvi's own");
    peer.print("evolver alone");
    std::printf("ratio korvi / evolver: least %.3f  median %.3f (target at most 1.15)\n\n",
                ours.least() / peer.least(), ours.median() / peer.median());
    return true;
}

bool SetTreesAgainstApe() {
    constexpr int kSets = 1000, kSeqs = 50, kSites = 1000;
    std::string out, error;
    if (!ESimulateBaseSets(BaseControlText(kSeqs, kSites, kSets, 1.5, BalancedTree(kSeqs), BaseModel::K80, 4, 0, 0,
                                           Equal(4), 777),
                           out, error)) {
        std::printf("evolver failed: %s\n", error.c_str());
        return false;
    }
    const std::vector<std::string> lines = korvi::SplitAt(korvi::TrimWhiteSpace(out), "\n");
    korvi::seqio::MultSetData data;
    for (int s = 0; s < kSets; ++s)
        data.vSeqSet.emplace_back(std::vector<std::string>(lines.begin() + s * kSeqs, lines.begin() + (s + 1) * kSeqs));
    for (int i = 0; i < kSeqs; ++i) data.sSeqName.push_back("t" + std::to_string(i + 1));
    data.lNumSeqPerSet = kSeqs;
    data.lSetSeqLen.assign(kSets, kSites);
    data.lNumSet = kSets;
    data.bAligned = true;

    const fs::path folder = fs::temp_directory_path() / "korvi_bench_settrees";
    fs::create_directories(folder);
    {
        std::ofstream fasta(folder / "sets.fa");
        for (std::size_t k = 0; k < lines.size(); ++k) fasta << ">t" << k % kSeqs + 1 << "\n" << lines[k] << "\n";
        std::ofstream(folder / "t.R")
            << "suppressMessages(library(ape)); x <- read.dna('sets.fa', format='fasta')\n"
               "t <- system.time({trees <- lapply(0:" << kSets - 1 << ", function(s) nj(dist.dna(x[s*" << kSeqs
            << " + 1:" << kSeqs << ",], model='K80'))); class(trees) <- 'multiPhylo'; ct <- consensus(trees, p=0.5)})\n"
               "cat(t[['elapsed']], '\\n')\n";
    }
    TreeBuildOpt nj;
    nj.iMethod = 0;
    const GenDistOpt k80{3, 0, 0.5, "K80"};
    Seconds ours, ape;
    for (int run = 0; run < kRuns; ++run) {
        auto start = std::chrono::steady_clock::now();
        if (!BuildSetTrees(nj, k80, korvi::tree::DistInputKind::Nucleotide, {}, data, out, error, nullptr, false,
                           nullptr)) {
            std::printf("korvi failed: %s\n", error.c_str());
            return false;
        }
        ours.seconds.push_back(Since(start));
        korvi::DOSOutput dos;
        std::string printed;
        dos.ExecuteCommand({{"/usr/bin/Rscript", "t.R"}, folder.string()}, error, true, printed);
        double wall = 0;
        if (std::sscanf(printed.c_str(), "%lf", &wall) != 1) {
            std::printf("R did not answer: %s %s\n", error.c_str(), printed.c_str());
            return false;
        }
        ape.seconds.push_back(wall);
    }
    fs::remove_all(folder);
    std::printf("%d nucleotide sets of %d x %d: K80, NJ, majority-rule consensus, %d runs each\n", kSets, kSeqs, kSites,
                kRuns);
    ours.print("korvi BuildSetTrees");
    ape.print("ape nj(dist.dna) loop + consensus");
    std::printf("ratio korvi / ape: least %.3f  median %.3f (target at most 0.2)\n", ours.least() / ape.least(),
                ours.median() / ape.median());
    return true;
}

}  // namespace

// An argument (whole, aa, base or trees) runs that timing alone.
int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--road") return RoadOnce(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    const std::string only = argc > 1 ? argv[1] : "";
    const auto wanted = [&only](const char* name) { return only.empty() || only == name; };
    if (wanted("whole")) WholeRoadsAgainstEvolver();
    korvi::KeepLargeBlocksForReuse();  // as the program does at start-up
    const bool done = (!wanted("aa") || AminoAcidSets()) && (!wanted("base") || BaseSetRoadAgainstEvolver()) &&
                      (!wanted("trees") || SetTreesAgainstApe());
    return done ? 0 : 1;
}

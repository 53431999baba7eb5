// Two timings of the sequence simulation, each side taking turns with its
// peer, three runs each, the least and the middle wall time printed:
//   1. 100 amino-acid sets of 50 x 1,000 through ESimulateAASets beside
//      Debian's evolver alone on the same control file (target: at most 1.1);
//   2. trees of 1,000 nucleotide sets of 50 x 1,000 (K80, neighbour joining,
//      majority-rule consensus) beside an R loop of nj(dist.dna(x, "K80"))
//      and ape's consensus(p = 0.5) on the same sets (target: at most 0.2).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/simulation/EvolverCalls.h"
#include "analysis/simulation/SetTrees.h"
#include "foundation/DOSOutput.h"
#include "foundation/StrUtil.h"

namespace {

using namespace korvi::analysis::simulation;
namespace fs = std::filesystem;

constexpr int kRuns = 3;

struct Seconds {
    std::vector<double> wall;
    double least() const { return *std::min_element(wall.begin(), wall.end()); }
    double median() const {
        std::vector<double> v = wall;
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
                ours.wall.push_back(Since(start));
            } else {
                korvi::DOSOutput dos;
                dos.ExecuteCommand({{EvolverProgramPath(), "7", "MCaa.dat"}, folder.string()}, error, false, out);
                peer.wall.push_back(Since(start));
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
        ours.wall.push_back(Since(start));
        korvi::DOSOutput dos;
        std::string printed;
        dos.ExecuteCommand({{"/usr/bin/Rscript", "t.R"}, folder.string()}, error, true, printed);
        double wall = 0;
        if (std::sscanf(printed.c_str(), "%lf", &wall) != 1) {
            std::printf("R did not answer: %s %s\n", error.c_str(), printed.c_str());
            return false;
        }
        ape.wall.push_back(wall);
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

int main() { return AminoAcidSets() && SetTreesAgainstApe() ? 0 : 1; }

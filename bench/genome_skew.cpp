// Seconds for the GC and AT skews of a random 10-Mb sequence in windows of
// 100 bases moved by 10, beside seqkit's sliding windows and base counts on
// the same sequence (seqkit seq --rna2dna | seqkit sliding | seqkit fx2tab),
// alternating five times in one run; min and median of each. Target: at most
// 0.2 of seqkit's time.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "MissingPeer.h"
#include "analysis/genomics/GenomeSkew.h"
#include "foundation/Host.h"
#include "foundation/LargeMemory.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

}  // namespace

int main() {
    korvi::KeepLargeBlocksForReuse();  // as the program does at start-up
    std::mt19937 rng(10);
    std::string genome(10'000'000, 'A');
    for (char& c : genome) c = "ACGU"[rng() % 4];
    const auto dir = std::filesystem::temp_directory_path() / "korvi_bench_genome_skew";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "genome.fa") << ">genome\n" << genome << "\n";
    const std::string peer = "seqkit seq --rna2dna '" + (dir / "genome.fa").string() +
                             "' | seqkit sliding -W 100 -s 10 | seqkit fx2tab -n -C G -C C -C A -C T > /dev/null";
    std::vector<double> ours, theirs;
    for (int round = 0; round < 5; ++round) {
        std::vector<double> gc, at;
        std::vector<std::int32_t> pos;
        std::int32_t count = 0;
        std::string report;
        auto start = std::chrono::steady_clock::now();
        korvi::analysis::genomics::GetSkew(genome, 100, 10, gc, at, pos, count, report, false, false,
                                           korvi::silentHost().progress());
        ours.push_back(Seconds(start));
        start = std::chrono::steady_clock::now();
        if (std::system(peer.c_str()) != 0) korvi::bench::PeerDidNotRun("seqkit", "seqkit");
        theirs.push_back(Seconds(start));
    }
    std::filesystem::remove_all(dir);
    std::printf("KORVI   min %.3f s  median %.3f s\n", *std::min_element(ours.begin(), ours.end()), Median(ours));
    std::printf("seqkit  min %.3f s  median %.3f s\n", *std::min_element(theirs.begin(), theirs.end()),
                Median(theirs));
    std::printf("ratio of medians %.3f\n", Median(ours) / Median(theirs));
    return 0;
}

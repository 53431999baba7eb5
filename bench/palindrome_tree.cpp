// The palindrome profiles and distances (default options, no resampling) of
// 50 sequences of 20,000 nucleotides, timed beside EMBOSS palindrome
// (-minpallen 5 -maxpallen 15 -gaplimit 7 -overlap) on the same file in the
// same run.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ApePeer.h"
#include "MissingPeer.h"
#include "analysis/motifs/Palindrome.h"
#include "foundation/Host.h"

namespace {
struct NoBar : korvi::ProgressSink {
    void setRange(double, double) override {}
    void setValue(double) override {}
};
}  // namespace

int main() {
    constexpr int kCount = 50, kLength = 20000;
    const auto seqs = korvi::bench::DriftFromRoot(kCount, kLength, 170);
    NoBar bar;
    std::string table;
    const auto start = std::chrono::steady_clock::now();
    const auto matrices = korvi::motifs::PalindromeTree(seqs, kCount, {}, bar, table);
    const double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("korvi PalindromeTree, %d x %d: %.2f s (%zu pairs)\n", kCount, kLength, ours, matrices.rows());

    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "korvi_bench_palindrome";
    std::filesystem::create_directories(folder);
    {
        std::ofstream fa(folder / "a.fa");
        for (int s = 0; s < kCount; ++s) {
            std::string dna = seqs[s];
            for (char& c : dna)
                if (c == 'U') c = 'T';
            fa << ">s" << s << "\n" << dna << "\n";
        }
    }
    const double emboss = korvi::bench::SecondsOfCommand(
        "palindrome -sequence " + (folder / "a.fa").string() + " -minpallen 5 -maxpallen 15 -gaplimit 7 -overlap " +
        "-nummismatches 0 -outfile " + (folder / "p.txt").string() + " -auto > /dev/null 2>&1");
    std::filesystem::remove_all(folder);
    if (emboss < 0) korvi::bench::PeerDidNotRun("EMBOSS palindrome", "emboss");
    std::printf("EMBOSS palindrome: %.2f s; ratio korvi / palindrome: %.3f (target at most 1.0)\n", emboss,
                ours / emboss);
    return 0;
}

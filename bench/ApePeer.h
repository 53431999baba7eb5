#pragma once
// The benchmarks that time R's ape beside this program hand it the same
// alignment: written as DNA FASTA into a temporary folder, read there into
// `x` by ape, then the benchmark's own lines of R run and print their timings.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "foundation/DOSOutput.h"

namespace korvi::bench {

// Sequences that drift from one random root (RNA letters), each at a rate of
// its own between 2 and 32 %; a share `gapShare` of the changes are gaps.
inline std::vector<std::string> DriftFromRoot(int count, int length, unsigned seed, double gapShare = 0.0) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> base(0, 3);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    static const char bases[] = "AGCU";
    std::string root;
    for (int k = 0; k < length; ++k) root += bases[base(rng)];
    std::vector<std::string> seqs;
    for (int s = 0; s < count; ++s) {
        std::string seq = root;
        const double rate = 0.02 + 0.3 * unit(rng);
        for (char& c : seq)
            if (unit(rng) < rate) c = gapShare > 0 && unit(rng) < gapShare ? '-' : bases[base(rng)];
        seqs.push_back(seq);
    }
    return seqs;
}

// What the R lines printed; empty (with the reason in `error`) when R did
// not run. The sequences may hold U for T.
inline std::string RunApeOnAlignment(const std::string& tag, const std::vector<std::string>& seqs,
                                     const std::string& rLines, std::string& error) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("korvi_bench_" + tag);
    std::filesystem::create_directories(folder);
    const std::string fasta = (folder / "a.fa").string();
    {
        std::ofstream fa(fasta);
        for (std::size_t s = 0; s < seqs.size(); ++s) {
            std::string dna = seqs[s];
            for (char& c : dna)
                if (c == 'U') c = 'T';
            fa << ">s" << s << "\n" << dna << "\n";
        }
    }
    std::ofstream(folder / "t.R") << "suppressMessages(library(ape)); x <- read.dna('" << fasta
                                  << "', format='fasta')\n"
                                  << rLines;
    DOSOutput dos;
    std::string output;
    dos.ExecuteCommand({{"/usr/bin/Rscript", (folder / "t.R").string()}, folder.string()}, error, true, output);
    std::filesystem::remove_all(folder);
    return output;
}

// The seconds a shell command takes, or -1 when it fails.
inline double SecondsOfCommand(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return status == 0 ? seconds : -1;
}

}  // namespace korvi::bench

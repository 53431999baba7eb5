#pragma once
// Random genes for the codon-usage benchmarks and the seconds a peer program
// takes on them, written as a FASTA file in T.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "sequence/GenCode.h"

namespace korvi::bench {

// `count` genes of `codons` sense codons of the standard code, drawn evenly.
inline std::vector<std::string> RandomSenseGenes(int count, int codons, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::string> sense;
    for (int x = 0; x < 64; ++x)
        if (sequence::tGenCode().AAByCodon[x] != '*') sense.push_back(sequence::CodonTexts()[x]);
    std::vector<std::string> genes(static_cast<std::size_t>(count));
    for (std::string& g : genes) {
        g.reserve(3 * static_cast<std::size_t>(codons));
        for (int c = 0; c < codons; ++c) g += sense[rng() % sense.size()];
    }
    return genes;
}

// Seconds of `command` run in a fresh folder holding the genes as
// "genes.fa"; -1 when it failed.
inline double PeerSeconds(const std::vector<std::string>& genes, const std::string& command) {
    const auto dir = std::filesystem::temp_directory_path() / "korvi_bench_codons";
    std::filesystem::create_directories(dir);
    {
        std::ofstream fasta(dir / "genes.fa");
        for (std::size_t i = 0; i < genes.size(); ++i) {
            std::string g = genes[i];
            for (char& ch : g)
                if (ch == 'U') ch = 'T';
            fasta << ">g" << i << "\n" << g << "\n";
        }
    }
    const std::string line = "cd '" + dir.string() + "' && " + command + " >/dev/null 2>&1";
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(line.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::filesystem::remove_all(dir);
    return status == 0 ? seconds : -1;
}

}  // namespace korvi::bench

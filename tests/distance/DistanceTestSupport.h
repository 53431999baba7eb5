#pragma once
// Small helpers of the distance tests: pair counts made by hand, sequences
// made from pair lists, and runs of the oracle programs.

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/DOSOutput.h"
#include "sequence/composition/NucDiff.h"

namespace korvi::distance::testing {

// The 100-site pair of the worked example: 80 identical sites (20 of each
// base), 10 A-G, 5 C-U, 2 A-C and one each of A-U, G-C, G-U (order A, G, C, U).
inline sequence::PairCounts HundredSiteN() {
    sequence::PairCounts N{};
    for (int i = 0; i < 4; ++i) N[i][i] = 20;
    N[1][0] = 10;
    N[3][2] = 5;
    N[2][0] = 2;
    N[3][0] = 1;
    N[2][1] = 1;
    N[3][1] = 1;
    return N;
}

inline sequence::PairCounts SumsOf(const sequence::PairCounts& N) {
    sequence::PairCounts S{};
    sequence::FillPairSums(N, S);
    return S;
}

// Two sequences holding the ordered pairs of N (bases A, G, C, U), in the
// order of the cells.
inline std::pair<std::string, std::string> SequencesOf(const sequence::PairCounts& N) {
    static const char bases[] = "AGCU";
    std::string a, b;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < static_cast<int>(N[i][j]); ++k) {
                a += bases[i];
                b += bases[j];
            }
    return {a, b};
}

// Sequences that drift from one root drawn with the base weights (order A,
// G, C, U), each at a rate of its own in [lowest, lowest + spread); a change
// is a transition with probability `transitions`, else one of the two
// transversions.
inline std::vector<std::string> DriftFromRoot(std::mt19937& rng, int count, int length, double lowest, double spread,
                                              double transitions, const std::vector<double>& weights) {
    static const std::string bases = "AGCU";
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::discrete_distribution<int> baseOf(weights.begin(), weights.end());
    std::string root;
    for (int k = 0; k < length; ++k) root += bases[baseOf(rng)];
    std::vector<std::string> seqs;
    for (int s = 0; s < count; ++s) {
        std::string seq = root;
        const double rate = lowest + spread * unit(rng);
        for (char& c : seq) {
            if (unit(rng) >= rate) continue;
            const int b = static_cast<int>(bases.find(c));
            c = unit(rng) < transitions ? bases[b ^ 1] : bases[(b + 2 + (unit(rng) < 0.5)) % 4];
        }
        seqs.push_back(seq);
    }
    return seqs;
}

// Standard output of a program run to its end with exit code 0.
inline std::string RunProgram(const std::vector<std::string>& arguments, const std::string& folder = "") {
    DOSOutput dos;
    std::string error, output;
    EXPECT_TRUE(dos.ExecuteCommand({arguments, folder}, error, true, output)) << arguments[0] << ": " << error;
    EXPECT_EQ(dos.lastRun().exitCode, 0) << arguments[0] << ": " << output;
    return output;
}

// The sequences s0, s1, ... of an evolver run's mc.paml, joined over their
// blocks; `count` sequences.
inline std::vector<std::string> ReadEvolverSeqs(const std::string& file, int count) {
    std::vector<std::string> seqs(static_cast<std::size_t>(count));
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string name, chunk;
        if (!(fields >> name) || name[0] != 's') continue;
        std::string& seq = seqs.at(std::stoul(name.substr(1)));
        while (fields >> chunk) seq += chunk;
    }
    return seqs;
}

}  // namespace korvi::distance::testing

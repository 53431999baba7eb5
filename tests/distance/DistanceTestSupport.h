#pragma once
// Small helpers of the distance tests: pair counts made by hand, sequences
// made from pair lists, and runs of the oracle programs.

#include <gtest/gtest.h>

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

// Standard output of a program run to its end with exit code 0.
inline std::string RunProgram(const std::vector<std::string>& arguments, const std::string& folder = "") {
    DOSOutput dos;
    std::string error, output;
    EXPECT_TRUE(dos.ExecuteCommand({arguments, folder}, error, true, output)) << arguments[0] << ": " << error;
    EXPECT_EQ(dos.lastRun().exitCode, 0) << arguments[0] << ": " << output;
    return output;
}

}  // namespace korvi::distance::testing

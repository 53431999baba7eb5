// The folding engine against the minimum free energies and structures that
// the 1.x Vienna RNA package (1.8.2, Turner 1999, dangles on both sides of
// every helix) gives for random and hand-made sequences at 37, 25 and 50 °C,
// and against its energies of given structures.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/structure/RnaFoldLib.h"

namespace korvi::analysis::structure {
namespace {

// The rows of a tab-separated reference file, comment lines left out.
std::vector<std::vector<std::string>> ReadReference(const std::string& name) {
    std::ifstream in(std::string(KORVI_TEST_DATA) + "/structure/" + name);
    EXPECT_TRUE(in) << name;
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
        rows.push_back(fields);
    }
    return rows;
}

constexpr double kTolerance = 0.01 + 1e-9;

// Columns: name, temperature, sequence, energy, structure, number of optimal
// structures (37 °C only). Where the optimum is unique the fold must find it;
// the reference structure, optimal in any case, must evaluate to the minimum.
TEST(RnaFoldReference, MinimumFreeEnergiesAndUniqueOptimaAgreeAt37_25And50Degrees) {
    const auto rows = ReadReference("rnafold-reference-dev.tsv");
    ASSERT_EQ(rows.size(), 3u * 66u);
    int agreeing = 0;
    for (const auto& r : rows) {
        ASSERT_EQ(r.size(), 6u);
        const std::string& seq = r[2];
        const double celsius = std::stod(r[1]), energy = std::stod(r[3]);
        std::string structure;
        double folded = 0, ofReference = 0;
        ASSERT_EQ(fold1(0, 0, 0, seq, static_cast<std::int32_t>(seq.size()), celsius, structure, folded), 1) << r[0];
        ASSERT_EQ(EnergyOfStruct(seq, celsius, r[4], ofReference), 1) << r[0];
        const bool sameEnergy = std::fabs(folded - energy) <= kTolerance;
        const bool sameStructure = r[5] != "1" || structure == r[4];
        EXPECT_TRUE(sameEnergy && sameStructure && std::fabs(ofReference - energy) <= kTolerance)
            << r[0] << " at " << r[1] << " C: " << folded << " against " << energy
            << "; the reference structure evaluates to " << ofReference << "\n  " << structure << "\n  " << r[4];
        agreeing += sameEnergy && sameStructure;
    }
    EXPECT_EQ(agreeing, static_cast<int>(rows.size()));
}

TEST(RnaFoldReference, EnergiesOfGivenStructuresAgree) {
    const auto rows = ReadReference("rnaeval-reference-dev.tsv");
    ASSERT_FALSE(rows.empty());
    for (const auto& r : rows) {
        ASSERT_EQ(r.size(), 3u);
        double energy = 0;
        ASSERT_EQ(EnergyOfStruct(r[0], 37, r[1], energy), 1) << r[0];
        EXPECT_NEAR(energy, std::stod(r[2]), kTolerance) << r[0] << " " << r[1];
    }
}

}  // namespace
}  // namespace korvi::analysis::structure

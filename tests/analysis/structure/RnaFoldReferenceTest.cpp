// The folding engine against the minimum free energies and structures that
// the 1.x Vienna RNA package (1.8.2, Turner 1999, dangles on both sides of
// every helix) gives for random and hand-made sequences at 37, 25 and 50 °C,
// and against its energies of given structures; also with the folding
// switches and with sequences holding N (at 37 °C) and for the tandem G·U
// mismatch loops at 0 to 50 °C.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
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

struct Switches {
    std::int32_t noGU = 0, noGUClosing = 0, noLonelyPairs = 0;
};

// The library's command-line switches as the fold's three.
Switches SwitchesOf(const std::string& options) {
    Switches sw;
    std::istringstream words(options);
    for (std::string w; words >> w;) {
        if (w == "-noGU") sw.noGU = 1;
        else if (w == "-noCloseGU") sw.noGUClosing = 1;
        else if (w == "-noLP") sw.noLonelyPairs = 1;
        else EXPECT_EQ(w, "-d2") << "unknown option";
    }
    return sw;
}

// Whether `structure` is among the optimal structures of the last fold.
bool AmongOptima(const std::string& seq, double celsius, const std::string& structure) {
    constexpr std::int32_t kMaxOptima = 1000;
    const auto length = static_cast<std::int32_t>(seq.size());
    std::string best, joined;
    std::int32_t count = 0;
    std::vector<double> energies;
    if (getSubOpt(seq, best, 0, length, celsius, kMaxOptima, count, energies, joined) != 1) return false;
    for (std::int32_t k = 0; k < count; ++k)
        if (joined.compare(static_cast<std::size_t>(k) * length, length, structure) == 0) return true;
    return false;
}

// The fold against one reference row: the same minimum, the reference
// structure evaluates to it, and the fold finds that structure — or, where
// `mustBeUnique` is false, it is at least one of the fold's optima. Empty
// when they agree, else what differs.
std::string Disagreement(const std::string& seq, double celsius, const Switches& sw, double energy,
                         const std::string& reference, bool mustBeUnique) {
    std::string structure;
    double folded = 0, ofReference = 0;
    const auto length = static_cast<std::int32_t>(seq.size());
    if (fold1(sw.noGU, sw.noGUClosing, sw.noLonelyPairs, seq, length, celsius, structure, folded) != 1)
        return "no fold";
    if (EnergyOfStruct(seq, celsius, reference, ofReference) != 1) return "the reference structure is not evaluated";
    const bool sameStructure = structure == reference || (!mustBeUnique && AmongOptima(seq, celsius, reference));
    if (std::fabs(folded - energy) <= kTolerance && std::fabs(ofReference - energy) <= kTolerance && sameStructure)
        return {};
    std::ostringstream out;
    out << folded << " against " << energy << "; the reference structure evaluates to " << ofReference
        << (sameStructure ? "" : ", and is not an optimum of the fold") << "\n  " << structure << "\n  " << reference;
    return out.str();
}

// Columns: name, temperature, sequence, energy, structure, number of optimal
// structures (37 °C only). Where the optimum is unique the fold must find it;
// the reference structure, optimal in any case, must evaluate to the minimum.
TEST(RnaFoldReference, MinimumFreeEnergiesAndUniqueOptimaAgreeAt37_25And50Degrees) {
    const auto rows = ReadReference("rnafold-reference-dev.tsv");
    ASSERT_EQ(rows.size(), 3u * 66u);
    int agreeing = 0;
    for (const auto& r : rows) {
        ASSERT_EQ(r.size(), 6u);
        const std::string why = Disagreement(r[2], std::stod(r[1]), {}, std::stod(r[3]), r[4], r[5] == "1");
        EXPECT_TRUE(why.empty()) << r[0] << " at " << r[1] << " C: " << why;
        agreeing += why.empty();
    }
    EXPECT_EQ(agreeing, static_cast<int>(rows.size()));
}

// Columns: name, temperature, the library's options, sequence, energy, one
// optimal structure. The fold with the same switches must reach the energy
// and count the reference structure among its optima.
TEST(RnaFoldReference, SwitchesSequencesWithNAndTandemWobbleLoopsAgree) {
    const auto rows = ReadReference("rnafold-reference-dev2.tsv");
    ASSERT_EQ(rows.size(), 194u);
    std::map<std::string, int> failing;
    for (const auto& r : rows) {
        ASSERT_EQ(r.size(), 6u);
        const std::string why =
            Disagreement(r[3], std::stod(r[1]), SwitchesOf(r[2]), std::stod(r[4]), r[5], false);
        EXPECT_TRUE(why.empty()) << r[0] << " at " << r[1] << " C, " << r[2] << ": " << why;
        if (!why.empty()) ++failing[r[0].substr(0, r[0].find('_'))];
    }
    for (const auto& [group, count] : failing) ADD_FAILURE() << group << ": " << count << " rows differ";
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

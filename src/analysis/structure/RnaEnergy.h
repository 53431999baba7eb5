#pragma once
// The nearest-neighbour free-energy model of RNA secondary structure (the
// Turner 1999 rules, as the 1.x Vienna RNA library applies and scales them,
// whose energies users compare ours with) that folding, evaluation and
// suboptimal enumeration share. Energies are whole numbers of 0.01 kcal/mol, so that sums are exact
// and the fold's minimum is the evaluated energy of its structure to the digit.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvi::analysis::structure {

inline constexpr int kInfEnergy = 10'000'000;
// Hairpins need at least this many unpaired bases.
inline constexpr int kMinHairpin = 3;
// Interior loops and bulges of more unpaired bases are not considered by
// the fold (they are still evaluated when a given structure holds one).
inline constexpr int kMaxInteriorLoop = 30;

// Bases as codes: A 0, C 1, G 2, U 3 (T read as U), anything else 4 (N),
// which never pairs and has entries of its own in the loop tables.
std::vector<std::uint8_t> EncodeBases(std::string_view seq);

// Pair types: 0 none, then CG, GC, GU, UG, AU, UA.
inline int PairType(std::uint8_t a, std::uint8_t b) {
    static constexpr int table[5][5] = {
        {0, 0, 0, 5, 0}, {0, 0, 1, 0, 0}, {0, 2, 0, 3, 0}, {6, 0, 4, 0, 0}, {0, 0, 0, 0, 0}};
    return table[a][b];
}
inline bool IsWobble(int type) { return type == 3 || type == 4; }
// A·U and G·U pairs pay the terminal penalty where a helix ends.
inline bool IsWeakPair(int type) { return type >= 3; }

// The parameter set at one folding temperature (degrees Celsius).
struct RnaEnergyParams {
    double celsius = 37.0;
    // [outer pair (i, j)][inner pair read from the loop (q, p)].
    int stack[7][7]{};
    // [pair][base]: a base 5' of the pair's first base, or 3' of its second
    // base; a helix (i, j) takes dangle5[(i, j)][i - 1] and dangle3[(i, j)][j + 1].
    int dangle5[7][5]{};
    int dangle3[7][5]{};
    // Initiation by the number of unpaired bases; longer loops are extrapolated.
    std::array<int, kMaxInteriorLoop + 1> hairpinInit{};
    std::array<int, kMaxInteriorLoop + 1> bulgeInit{};
    std::array<int, kMaxInteriorLoop + 1> interiorInit{};
    double loopExtrapolation = 0;  // per ln(n / 30) beyond the tables
    int terminalAU = 0;            // an A·U or G·U pair at a helix end
    int ninioPerBase = 0, ninioMax = 0;
    // The tabulated loops: one unpaired base on each side [outer][inner][x][y],
    // one and two [outer][inner][x][y][z], two and two
    // [outer][inner][x1][y1][x2][y2], with the pair types of (i, j) and (p, q)
    // and x the bases 5' to 3' from i, y those 3' to 5' from j (z the one next
    // to q). With a base that is not A, C, G or U a one-by-one loop takes one
    // value, a two-by-two loop kInfEnergy, a one-by-two loop the general rule.
    int int11[7][7][5][5]{};
    int int21[7][7][5][5][5]{};
    int int22[7][7][5][5][5][5]{};
    // The first mismatch (i + 1, j - 1) on a closing pair (i, j), seen from
    // inside a hairpin or a generic interior loop.
    int hairpinMismatch[7][5][5]{};
    int interiorMismatch[7][5][5]{};
    int multiClosing = 0, multiBranch = 0, multiUnpaired = 0;
    std::vector<std::pair<std::string, int>> tetraloops;  // closing pair and loop, 6 letters

    int hairpinInitiation(int n) const;
    int bulgeInitiation(int n) const;
    int interiorInitiation(int n) const;
};

// The parameters at `celsius`: every term scaled from 37 °C through its
// enthalpy as G(T) = H - (H - G37) T / T37 (a term without enthalpy is purely
// entropic), keeping whole hundredths of kcal/mol by dropping the fraction.
const RnaEnergyParams& EnergyParamsAt(double celsius);

// ---- loop energies; positions are 0-based into the coded sequence ---------

// The hairpin closed by (i, j).
int HairpinEnergy(const RnaEnergyParams& P, const std::uint8_t* s, int i, int j);
// The stack, bulge or interior loop closed by (i, j) outside and (p, q) inside.
int InteriorEnergy(const RnaEnergyParams& P, const std::uint8_t* s, int i, int j, int p, int q);
// The parts of a generic interior loop (neither a bulge nor a tabulated
// one): the first-mismatch term of one closing pair (i, j) seen from the
// loop, and the loop made of the terms of both pairs. (Inline: the fold sums
// millions of them.)
inline int InteriorMismatch(const RnaEnergyParams& P, const std::uint8_t* s, int i, int j) {
    return P.interiorMismatch[PairType(s[i], s[j])][s[i + 1]][s[j - 1]];
}
inline int GenericInteriorEnergy(const RnaEnergyParams& P, int n1, int n2, int outerSide, int innerSide) {
    const int n = n1 + n2;
    const int asymmetry = P.ninioPerBase * (n1 > n2 ? n1 - n2 : n2 - n1);
    return (n <= kMaxInteriorLoop ? P.interiorInit[n] : P.interiorInitiation(n)) +
           (asymmetry < P.ninioMax ? asymmetry : P.ninioMax) + outerSide + innerSide;
}
// A helix (i, j) that leaves the exterior loop or a multiloop: its end
// penalty and the dangles of its neighbours (-1 for none).
int BranchEnergy(const RnaEnergyParams& P, const std::uint8_t* s, int i, int j, int before, int after);
// The pair (i, j) closing a multiloop, seen from inside: the loop's
// initiation, the pair's branch term, end penalty and inner dangles.
int MultiClosingEnergy(const RnaEnergyParams& P, const std::uint8_t* s, int i, int j);

}  // namespace korvi::analysis::structure

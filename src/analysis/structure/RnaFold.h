#pragma once
// Minimum-free-energy folding, evaluation of a given structure and
// suboptimal structures, all over one grammar of secondary structures so
// that the three always agree on the energy of a structure.
//
// Every helix end facing the exterior loop or a multiloop takes the dangles
// of both its neighbours, paired or not (where the sequence has them).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvi::analysis::structure {

struct FoldSwitches {
    bool noGU = false;          // G·U pairs are not formed at all
    bool noGUClosure = false;   // no G·U pair closes a hairpin, bulge, interior or multiloop
    bool noLonelyPairs = false; // every pair stacks on a neighbouring pair
};

struct FoldResult {
    std::string structure;  // dot-bracket
    double energy = 0;      // kcal/mol
};

struct SuboptStructure {
    std::string structure;
    double energy = 0;
};

// The minimum-free-energy structure at `celsius`. Letters other than A, C,
// G, U and T are never paired. `poll`, when given, is called now and then
// while the fold runs (to show progress or leave through an exception).
FoldResult FoldMFE(std::string_view seq, const FoldSwitches& sw, double celsius,
                   void (*poll)(void*) = nullptr, void* pollData = nullptr);

// The pair table of a dot-bracket structure: partner of every base or -1.
// Nothing when the structure holds another character or is unbalanced.
std::optional<std::vector<int>> ParseDotBracket(std::string_view structure);

// The free energy of the structure (kcal/mol), or nothing when it is not a
// valid structure of the sequence: a length that differs, unbalanced brackets,
// a pair of bases that cannot pair, a hairpin of fewer than three bases, a
// two-by-two interior loop holding a letter other than A, C, G, U and T (a
// loop the fold never forms).
std::optional<double> EvalStructure(std::string_view seq, std::string_view structure, double celsius);

// Every structure whose energy is within `rangeKcal` of the minimum, sorted by
// energy (then by text), at most `maxCount` of them.
std::vector<SuboptStructure> SuboptStructures(std::string_view seq, const FoldSwitches& sw, double celsius,
                                              double rangeKcal, std::size_t maxCount);

}  // namespace korvi::analysis::structure

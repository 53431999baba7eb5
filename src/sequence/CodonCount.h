#pragma once
// Codon counts and codon comparisons shared by the codon-usage, codon-distance
// and substitution-pattern analyses. Sequences are read in frame 1 from site 0,
// whole codons only; a clean codon has only the bases A, C, G, U.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "numeric/Matrix.h"

namespace korvi::sequence {

// Adds 1 per clean whole codon to counts[codon index]; with add false the
// counts start from 0. Other codons are skipped.
void AddCodonCounts(std::string_view sequence, std::array<double, 64>& counts, bool add);

// The clean whole codons of sequences 0..count-1 together, by codon index.
void CountCodons(const std::vector<std::string>& sequences, std::int32_t count,
                 std::array<std::int64_t, 64>& counts);

// 64 x 64 counts of aligned codons: cell (x, y) counts codon x of the first
// sequence against codon y of the second. A letter other than A, C, G, U
// counts as A (callers pass sequences cut to clean codons). Both sequences
// must have one length, a multiple of 3; otherwise error 9 and `pairs` stays
// as it was.
void GetCodonPairCounts(std::string_view first, std::string_view second, numeric::Matrix& pairs);

// "1" where the two codons differ, "0" where they agree: "001" when only the
// third letters differ.
std::string GetCodonDiffPattern(std::string_view first, std::string_view second);

// True when the two base codes (A 0, C 1, G 2, U 3) form a transition.
bool IsTransitionCode(int a, int b);

// When the codons (base codes) differ at exactly one position: that position
// (0..2), kind 0 for a transition and 1 for a transversion, and true.
// Otherwise false, with position and kind unchanged.
bool GetSingleDiffCodonSite(const std::array<int, 3>& first, const std::array<int, 3>& second,
                            std::int16_t& position, std::int16_t& kind);

// Transitions and transversions between the two sequences at codon positions
// 1, 2, 3 (entries 0..2) and in all (entry 3) over the whole codons of the
// first `length` sites, each divided by `length`. Length 0 raises error 11;
// a sequence shorter than those codons raises error 9.
void CountTsTvByCodonPos(std::string_view first, std::string_view second, std::int32_t length,
                         std::array<double, 4>& transitions, std::array<double, 4>& transversions);

}  // namespace korvi::sequence

#pragma once
// The amino-acid code of the program: the class number 0..21 of every residue
// code, by which composition counts, pair matrices and the codons-per-amino-
// acid counts of the genetic codes index their arrays.

#include <array>
#include <cstdint>

namespace korvi::sequence {

// The 20 amino acids in class order; the stop sign "*" is class 20.
inline constexpr char kAAClassOrder[] = "ARNDCQEGHILKMFPSTWYV*";

// Class per character code 0..90: the letters of "ARNDCQEGHILKMFPSTWYV" give
// 0..19, "*" gives 20, every other code (B, Z, X, "-", "?", digits ...) 21.
// Lower-case letters lie above 90, outside the table.
std::array<std::uint8_t, 91> BuildAAIndexTable();

}  // namespace korvi::sequence

#pragma once
// The amino-acid code of the program: the class number 0..21 of every residue
// code, by which composition counts, pair matrices and the codons-per-amino-
// acid counts of the genetic codes index their arrays, and the two residue
// orders in which per-residue values are kept.

#include <array>
#include <cstddef>
#include <cstdint>

#include "foundation/RaiseError.h"

namespace korvi::sequence {

// The 20 amino acids in class order; the stop sign "*" is class 20. The
// per-residue tables of cost, volume, mass and charge follow this order.
inline constexpr char kAAClassOrder[] = "ARNDCQEGHILKMFPSTWYV*";
inline constexpr char kAAIndexOrder[] = "ARNDCQEGHILKMFPSTWYV";
// The one-letter codes in alphabetical order, the order of the adaptation
// index and its reference values.
inline constexpr char kAAAlphabetical[] = "ACDEFGHIKLMNPQRSTVWY";
inline constexpr int kNumAA = 20;

// Class per character code 0..90: the letters of "ARNDCQEGHILKMFPSTWYV" give
// 0..19, "*" gives 20, every other code (B, Z, X, "-", "?", digits ...) 21.
// Lower-case letters lie above 90, outside the table.
std::array<std::uint8_t, 91> BuildAAIndexTable();

// Refuses a character of the user's sequences that no code table holds
// (a "~" or "{", say: loading upper-cases the letters), naming it.
[[noreturn]] void RefuseCodeByte(char code, const char* source);

// The entry of a per-code table for one character. Lookup tables cover only
// the upper-case codes (0..90, or 0..89 for the nucleotide tables); a code
// past the table is refused (error 9 from `source`).
template <std::size_t N>
inline std::uint8_t ClassOfCode(const std::array<std::uint8_t, N>& table, char code, const char* source) {
    const auto c = static_cast<unsigned char>(code);
    if (c >= N) RefuseCodeByte(code, source);
    return table[c];
}

// A per-code table with every entry `other` and entry letters[k] = k (a
// letter given twice keeps its last position). A letter past the table
// raises error 9.
template <std::size_t N>
inline std::array<std::uint8_t, N> LetterIndexTable(const char* letters, std::uint8_t other) {
    std::array<std::uint8_t, N> table;
    table.fill(other);
    for (std::size_t k = 0; letters[k] != '\0'; ++k) {
        const auto code = static_cast<unsigned char>(letters[k]);
        if (code >= N) RaiseError(errnum::SubscriptOutOfRange, "LetterIndexTable");
        table[code] = static_cast<std::uint8_t>(k);
    }
    return table;
}

}  // namespace korvi::sequence

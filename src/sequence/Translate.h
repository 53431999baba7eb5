#pragma once
// Translation of protein-coding nucleotides (RNA alphabet: A, C, G, U; T is
// not a base) under a genetic code: one codon text, one sequence in one
// reading frame, one sequence in its best frame, and a whole set of aligned
// sequences in their common frame.
//
// A translation holds one letter per whole codon: the amino acid, "*" for a
// stop, "-" for the gap codon "---", and "X" for every codon that does not
// name one amino acid (a gap among bases, T, lower case, an ambiguity code
// that is not resolved). Ambiguity is resolved at the third position only.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvi::sequence {

// The letter of a codon text under tGenCode: "-" for "---", "?" for any text
// that is not one of the 64 upper-case codons.
char TranslateCodon(std::string_view codon);

// The translation of the whole codons of reading frame 1..3 (codons start at
// the 0-based sites frame-1, frame+2, ...). A sequence without a whole codon
// in the frame raises error 9; a frame outside 1..3 raises error 5.
std::string TranslateSeq(std::string_view sequence, int frame, const std::array<char, 64>& AAByCodon);

// The translation in the first of frames 1, 2, 3 without a stop before its
// last amino acid. When every frame has one, the frame with the fewest such
// stops (the earlier frame on ties).
std::string TranslateBestFrame(std::string_view sequence, const std::array<char, 64>& AAByCodon);

}  // namespace korvi::sequence

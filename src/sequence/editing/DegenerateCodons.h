#pragma once
// Codons rewritten as degenerate IUPAC codons that stand for their
// synonymous neighbours under a genetic code (CUA, CUC, CUG, CUU become CUN;
// UUA, UUG become YUR): a degenerate codon never takes in a codon of another
// amino acid, and two of one amino acid share a codon.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sequence/GenCode.h"

namespace korvi::sequence {

// The help text of the operation.
const std::string& DegenerateCodonsHelp();

// The degenerate codon of every codon, by codon index (16 x first + 4 x
// second + third; A 0, C 1, G 2, U 3), in the letters "-ACMGRSVUWYHKDBN"
// of the position masks A 1, C 2, G 4, U 8.
std::array<std::string, 64> DegenerateCodonTable(const GenCodeTable& code);

// Every whole codon of every sequence, counted from site 1 up to lSeqLen,
// that is written in A, C, G and U becomes its degenerate codon; other
// codons and a partial codon at the end stay.
void DegenerateCodSeq(std::vector<std::string>& sSeq, std::int32_t lNumSeq, std::int32_t lSeqLen,
                      const GenCodeTable& code);

}  // namespace korvi::sequence

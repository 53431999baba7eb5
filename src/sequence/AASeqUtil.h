#pragma once
// Amino-acid utilities shared by the composition, distance, saturation,
// codon-difference and alignment analyses: residue, pair and dipeptide
// counts, amino acids encoded by codon sequences, removal of unresolved
// sites, codons placed under an aligned protein, the protein test, and the
// amino-acid adaptation index.
//
// Byte-coded sequences are strings of upper-case one-letter codes; lookup
// tables cover the codes 0..90, and a code past them (lower case) raises
// error 9.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Host.h"
#include "numeric/Matrix.h"

namespace korvi::sequence {

// The nucleotides of `nucleotides` placed under the aligned protein: "---"
// under every gap, the next codon of the reading frame (SeqAlignNuc2AA, whose
// note on frames 2 and 3 is appended to `message`) under every residue.
// Returns 3 x length letters. No matching frame raises error 1; nucleotides
// that run out before the residues do raise error 9.
std::string AlignCodonsToAA(std::string_view nucleotides, const std::string& name, std::string_view aminoAcids,
                            std::int32_t length, std::string& message, const std::array<char, 64>& AAByCodon);

// Adds to counts[class] the codons of sequences 0..n-1 that encode each of the
// 20 amino acids (tGenCode), over as many whole codons as sequence 0 has.
void CountAAFromCodons(const std::vector<std::string>& sequences, std::int32_t n,
                       std::array<std::int32_t, 20>& counts);

// Adds every residue of sites 0..numSites-1 of sequences 0..m-1 to its class
// (the 20 amino acids 0..19, everything else 20). A sequence shorter than
// numSites raises error 9 before anything is added.
void CountAATotals(const std::vector<std::string>& sequences, std::int32_t m, std::int32_t numSites,
                   std::array<double, 21>& counts);

// Removes the unresolved codes "-", "?", "B", "X", "Z": whole columns when
// aligned (length becomes the columns kept), else within each sequence
// (length becomes the longest result). Nothing left gives empty sequences and
// length 0. An aligned sequence shorter than length raises error 9 and
// changes nothing.
void DeleteUnresolvedAASites(std::vector<std::string>& sequences, std::int32_t& length, std::int32_t n,
                             bool aligned);

// Clears `pairs` and counts the sites of the first sequence: cell (class in
// the first, class in the second) through the index table. With only20 only
// pairs of two amino acids count (pairs at least 20 x 20), else every pair
// (at least 22 x 22). A second sequence shorter than the first, or a matrix
// too small, raises error 9 with `pairs` unchanged.
void CountAAPairs(std::string_view first, std::string_view second, const std::array<std::uint8_t, 91>& table,
                  numeric::Matrix& pairs, bool only20);

// counts[i] (or counts[i] += with add) = occurrences of codes[i] in the
// sequence, for every slot of counts; codes needs as many entries.
void CountResidueCodes(std::string_view sequence, std::vector<std::int32_t>& counts, std::string_view codes,
                       bool add);

// Single counts by class (0..20, 21 for every other code) and dipeptide
// counts (first residue as row; the stop sign takes part, a class-21 code
// breaks the pair on both sides). Without add both arrays are cleared first.
void CountAAAndDipeptides(std::string_view sequence, std::array<double, 22>& singles,
                          std::array<std::array<double, 21>, 21>& dipeptides,
                          const std::array<std::uint8_t, 91>& table, bool add);

// True when the texts hold two of the letters "EFILPQ" (amino-acid codes no
// nucleotide code uses); with exactly one the user is asked, and only the
// answer 1 gives true.
bool IsProteinText(const std::vector<std::string>& texts);

// The amino-acid adaptation index of each protein: the correlation of its
// counts of the 20 amino acids (order "ACDEFGHIKLMNPQRSTVWY") with the 20
// reference values, 0 when either set of values has no spread. Appends the
// detailed block of each protein (with `detail`) and, for several proteins,
// the table of all indices to `report`. aaai is resized to n.
void ComputeAAAI(const std::vector<std::string>& sequences, const std::vector<std::string>& names, std::int32_t n,
                 const std::array<double, 20>& reference, bool detail, std::string& report,
                 std::vector<double>& aaai, ProgressSink& progress);

}  // namespace korvi::sequence

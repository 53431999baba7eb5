#pragma once
// Utilities tied to the buffer's conventions: the readers of the ancestral
// reconstruction reports (marginal "rst" and parsimony reports), the pair
// labels of the pair-choosing windows, the deletion of 5' sites with the
// reading frame kept right, CpG odds ratios, the counts of the bases that
// flank a motif, and the base-code matrix of the compatibility analysis.
//
// Nucleotide order A, C, G, U (0..3); "T" is not a base here.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvi::sequence {

// Reads the marginal reconstruction report: the branch line (the first line
// holding ".." after the first tree line) becomes the pair labels, and the
// sequences after the first "List" line (a count line "n length", one line
// skipped, then n lines "name sequence"; an ancestral name is "node #k") are
// read with T turned into U and blanks removed. A report that lacks a marker
// or ends before its sequences raises error 62 with a description of what is
// missing; then neither the outputs nor the pair labels change.
void ReadPAMLRst(std::string& text, std::vector<std::string>& sequences, std::vector<std::string>& names,
                 std::int32_t& count, std::int32_t& length);

// Reads the parsimony reconstruction report: the branch line after the line
// holding "Branch length" becomes the pair labels, and every line of the last
// "List" block is one sequence (T kept, blanks removed). Names keep their
// closing blank ("Human "); ancestral names lose their blanks ("node#7").
// Blank lines in the block are passed over, and a last line without a line
// break is read. Failures as for ReadPAMLRst.
void ReadRstMP(std::string& text, std::vector<std::string>& sequences, std::vector<std::string>& names,
               std::int32_t& count, std::int32_t& length);

// A file of reconstructed ancestors, named by its extension: RST or MP, in
// either case.
bool IsAncestralFileName(const std::string& path);

// The pair labels "i..j" (1-based, zero-padded to the digits of n) of every
// pair, first index outermost. n below 2 raises error 9.
void BuildPairLabels(std::int32_t n);

// Every sequence loses its first n characters; lSeqLen drops by n (not below
// 0) and, for aligned codon data, the reading frame follows. A negative n
// raises error 5.
void DeleteFivePrimeSites(std::int32_t n, std::vector<std::string>& sSeq, bool bAligned,
                          const std::string& sSeqType, std::int16_t& iReadingFrame, std::int32_t lNumSeq,
                          std::int32_t& lSeqLen);

// Per sequence: RA(CpG); RA(TpG+CpA) with both strands, RA(TpG) with one;
// RA(CpA) (one strand only, else 0); and the GC proportion. Counts share out
// ambiguity codes (GetPairFreqIUPAC); L is the whole length. A ratio whose
// base counts are 0 has no value and is NaN (to be shown as "NA").
void DinucOddsRatios(const std::vector<std::string>& sequences, std::int32_t n, bool bothStrands,
                     std::vector<double>& cpg, std::vector<double>& second, std::vector<double>& cpa,
                     std::vector<double>& gc);

// Counts of the alphabet's letters (K of them, entry K every other code), of
// the letters flanking every non-overlapping occurrence of the motif on the
// left and on the right, and of the (left, right) letter pairs (cell
// K * left + right). Flanks that are not letters are not counted. Returns
// true. An empty motif raises error 5; a sequence shorter than its stated
// length raises error 9.
bool GetFlankingCount(const std::vector<std::string>& sequences, std::int32_t n,
                      const std::vector<std::int32_t>& lengths, std::string_view motif, std::int32_t motifLength,
                      const std::string& alphabet, std::vector<std::int32_t>& baseCounts,
                      std::vector<std::int32_t>& leftCounts, std::vector<std::int32_t>& rightCounts,
                      std::vector<std::int32_t>& pairCounts);

// The n x m matrix of base codes (A 0, C 1, G 2, U 3, other 4). A sequence
// shorter than m, or a code of 90 or more, raises error 9.
std::vector<std::vector<std::uint8_t>> EncodeNucMatrix(const std::vector<std::string>& sequences, std::int32_t n,
                                                       std::int32_t m);

}  // namespace korvi::sequence

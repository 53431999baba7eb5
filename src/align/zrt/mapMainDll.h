#pragma once
// The ZRT multiple aligner: progressive alignment of all sequences under
// affine gaps whose cost stops growing at a minimum length ("constant-cost
// insertion"), scored by match/mismatch or by a substitution matrix.
//
// Gap cost: a block of k gap columns costs open + (min(k, Lc) - 1) x extend,
// so the opening pays for the first column and a block of Lc or more
// columns costs as much as one of exactly Lc. Each block takes the cheaper of
// two affine models (open o, extend e) and (open o + (Lc - 1) e, extend 0),
// whose minimum this cost is, so the dynamic program stays linear per cell.
//
// Scores: match/mismatch compare letters as they are; a matrix is given as
// its alphabet and packed lower triangle (row i holds columns 0..i). With a
// matrix, a letter outside the alphabet scores as the alphabet's wildcard
// (X for amino acids, N for nucleotides; the last letter when it has
// neither). Input gaps ("-") are not residues and are dropped.
//
// Progressive scheme: distances 1 - identity of the pairwise alignments of
// all pairs (for up to 300 sequences and about 2 x 10^8 cells of dynamic
// programming; beyond, 1 - the share of shared 3-letter words), a UPGMA
// guide tree, profile-profile alignment up the tree with columns scored by
// the mean score over the residue pairs they hold, then (up to 1,000
// sequences) each row realigned to the others while the sum of its pair
// scores rises (two rounds at most).

#include <cstdint>
#include <string>
#include <vector>

namespace korvi::align {

// The library's contract. sNames and sSeqs hold lNumSeq blank-separated
// items (placeholder names, sequences). On success (result 1) sOutput holds
// the aligned rows, each followed by ";", in the engine's order, and
// order[m] is the 0-based input index of output row m; otherwise sError
// says why. The output is sized by the engine.
std::int32_t mapMainDll(const std::string& sNames, std::int32_t lNamesLen, const std::string& sSeqs,
                        std::int32_t lSeqsLen, std::int32_t lNumSeq, std::int32_t lMinLenForConstPenalty,
                        std::int32_t lMismatch, std::int32_t lMatch, std::int32_t lGapOpen, std::int32_t lGapExtend,
                        std::int32_t bUseSubMat, const std::string& sAlphabet, std::int32_t lAlphabetLen,
                        const std::int32_t* SubMat, std::string& sError, std::string& sOutput,
                        std::vector<std::int32_t>& order);

// The rows of an output: the texts before each ";" (what follows the last
// one is ignored).
std::vector<std::string> ZrtRows(const std::string& sOutput);

// The score of two sequences aligned globally by the engine's pairwise
// program (end gaps cost like others), with the aligned pair; exposed for
// tests.
struct ZrtScoring {
    std::int32_t lMinLenForConstPenalty = 1, lGapOpen = 0, lGapExtend = 0, lMatch = 1, lMismatch = -1;
    bool bUseSubMat = false;
    std::string sAlphabet;
    std::vector<std::int32_t> packed;
};
double ZrtPairScore(const std::string& a, const std::string& b, const ZrtScoring& scoring, std::string* alignedA = nullptr,
                    std::string* alignedB = nullptr);

// The sum-of-pairs score of aligned rows: every pair's own alignment (the
// columns where both have gaps left out), its residue pairs scored and each
// gap block priced by ZrtGapCost, end gaps included.
double ZrtSumOfPairs(const std::vector<std::string>& rows, const ZrtScoring& scoring);

// The cost of a block of k gap columns.
double ZrtGapCost(std::int32_t k, const ZrtScoring& scoring);

}  // namespace korvi::align

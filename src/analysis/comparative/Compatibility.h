#pragma once
// Blocks of incompatible sites, a trace of recombination: the parsimony-
// informative sites of aligned nucleotide sequences, whether each pair of
// them is compatible (for two-state sites the four-gamete test), and the
// blocks of the lower-triangular pair matrix in which incompatible pairs are
// more frequent than in the whole matrix, judged by the binomial
// distribution.

#include <cstdint>
#include <string>
#include <vector>

namespace korvi {
class ProgressSink;
}

namespace korvi::analysis::comparative {

// The pair matrix: 1 for an incompatible pair of informative sites, packed as
// the lower triangle (1,0), (2,0), (2,1), (3,0), ... of their ranks.
struct CompatibilityPairs {
    std::vector<std::uint8_t> incompatible;
    std::int32_t m = 0;                       // informative sites
    std::vector<std::int32_t> sites;          // their 0-based positions
    std::int64_t nPairs = 0, nIncompatible = 0;
    bool at(std::int32_t row, std::int32_t col) const {
        return incompatible[static_cast<std::size_t>(row) * (row - 1) / 2 + col] != 0;
    }
};

// codes[sequence][site]: A 0, C 1, G 2, U 3, anything else 4 (which takes no
// part). Returns true.
bool CompatibilityMatrix(const std::vector<std::vector<std::uint8_t>>& codes, std::int32_t nSeq, std::int32_t nSite,
                         CompatibilityPairs& pairs, ProgressSink* progress);

// n*: the largest number of incompatible pairs among the 16 of a 4 x 4 seed
// window that does not yet make it a block, at the share p0 of incompatible
// pairs and level alpha.
std::int32_t CriticalSeedCount(double p0, double alpha);

struct IncompatibleBlock {
    std::int32_t startRow = 0, startCol = 0, rows = 0, cols = 0, nIncomp = 0;
    double p = 0;
};

// The blocks, in the order found: seeds of 4 x 4 with more than nStar
// incompatible pairs, grown downward and then to the right while each new
// row or column stays below pGrow.
std::vector<IncompatibleBlock> FindIncompatibleBlocks(const CompatibilityPairs& pairs, double p0, std::int32_t nStar,
                                                      double pGrow, ProgressSink* progress);

// The pair matrix as coloured RTF: a row per informative site labelled by
// its 1-based position, "1" (red) for an incompatible pair, "0" (blue) for a
// compatible one.
std::string CompatibilityMatrixRTF(const CompatibilityPairs& pairs, ProgressSink* progress);

// The block table of the sequences (sOut) and, with bSaveMatrix, the matrix
// as RTF (sRTF). Fewer than two informative sites, or every pair
// incompatible, give a one-line report.
void CompatibilityAnalysis(const std::vector<std::string>& sSeq, std::int32_t lNumSeq, std::int32_t lSeqLen,
                           std::string& sOut, bool bSaveMatrix, ProgressSink* progress, double alpha, double pGrow,
                           std::string& sRTF);

}  // namespace korvi::analysis::comparative

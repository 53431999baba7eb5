#pragma once
// Distances of unaligned sequences: every pair is aligned by itself with an
// affine-gap pairwise aligner, and the distance is taken from that pairwise
// alignment: Tamura-Nei 1993 for nucleotides (optionally aligned codon by
// codon) and the p, Poisson or Grishin distance for amino acids, the latter
// adjusted by a regression on the alignment scores from five sequences on.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace korvi::distance {

// The pairwise aligner: aligns two coded sequences in place (both become
// the aligned sequences, of length alnLen, with gapCode in the gaps) and
// writes the alignment score (an anchored aligner may leave it at 0).
// pairIndex is the pair's running number in the driver's pair order.
using PairAligner = std::function<void(std::vector<std::uint8_t>& seq1, std::vector<std::uint8_t>& seq2,
                                       std::int32_t& alnLen, std::int32_t& score, std::uint8_t gapCode,
                                       std::int32_t pairIndex)>;

// Nucleotide sequences (letters of sCode, its first 15 letters coded 0..14,
// any other byte as the last of them), or codon by codon with bCodon (codon
// indices 16 first + 4 second + third over A, C, G, U). Pairs without a
// compared site get kUndefinedDist. The caller's sequences are not changed.
std::vector<double> PhyPANucDistMatrix(const std::vector<std::string>& vSeq, std::int32_t lNumSeq,
                                       const std::string& sCode, double dblAlpha, bool bCodon,
                                       const PairAligner& align);

// Amino-acid sequences coded by their position in sCode (0 for other
// letters). iAADist 0 p, 1 Poisson, 2 Grishin; an undefined distance is
// kUndefinedDist and stays out of the regression; when the scores do not
// vary (anchored alignments) the adjustment is skipped. The caller's
// sequences are not changed.
std::vector<double> PhyPAAADistMatrix(const std::vector<std::string>& vSeq, std::int32_t lNumSeq,
                                      const std::string& sCode, std::int32_t iAADist, const PairAligner& align);

// Moves each run of gap triplets of Seq1 by one or two letters where that
// matches the neighbouring letters of Seq2 better (match 1, transition -1,
// transversion -2).
void AdjustTripletGaps(std::string& Seq1, const std::string& Seq2, std::int32_t lAlnLen);

}  // namespace korvi::distance

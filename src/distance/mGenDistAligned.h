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

// Runs pair(k, i, j) for every pair i > j, k its packed index, on every
// core; the Host's bar shows the pairs done and pending window events are
// served every `every` pairs (on the calling thread only). The aligner a
// pair calls must not talk to the Host.
void ForEachPairAligned(std::int32_t lNumSeq, std::size_t every,
                        const std::function<void(std::size_t, std::size_t, std::size_t)>& pair);

// One nucleotide pair aligned and back in letters ("-" in the gaps; codon
// data expanded to their letters with the gap triplets adjusted), and its
// alignment score.
struct AlignedLetters {
    std::string A, B;
    std::int32_t score = 0;
};

// Codes the sequences as PhyPANucDistMatrix describes, aligns every pair
// (first the later sequence) and hands it to counted(k, pair), on every
// core.
void ForEachAlignedNucPair(const std::vector<std::string>& vSeq, std::int32_t lNumSeq, const std::string& sCode,
                           bool bCodon, const PairAligner& align,
                           const std::function<void(std::size_t, AlignedLetters&)>& counted);

// Rescales each distance d by the regression of the distances on the
// alignment scores (linear below a largest distance of 0.5, else on
// ln(d + 1e-6)): d (1 + predicted) / (1 + d), never below 0. Undefined
// distances (kUndefinedDist) stay out and unchanged; scores without spread
// change nothing.
void AdjustByScores(std::vector<double>& D, const std::vector<std::int32_t>& A);

// Moves each run of gap triplets of Seq1 by one or two letters where that
// matches the neighbouring letters of Seq2 better (match 1, transition -1,
// transversion -2).
void AdjustTripletGaps(std::string& Seq1, const std::string& Seq2, std::int32_t lAlnLen);

}  // namespace korvi::distance

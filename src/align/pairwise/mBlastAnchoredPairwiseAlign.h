#pragma once
// Pairwise alignment of long sequences between BLAST+ anchors: one
// all-against-all ungapped BLAST+ search of a data set gives every pair a
// chain of hits that follow each other in both sequences; each pair is then
// aligned by copying the hits as they are and aligning only the stretches
// before, between and after them (AffineAlignPair).
//
// BLAST+ (Debian package ncbi-blast+: makeblastdb, blastn, blastp on the
// PATH) runs in a private temporary folder that is always removed; the
// sequences go to it under the identifiers S0, S1, ... and come back by
// index, so no name can be misread. The anchors live in an object the
// caller holds for as long as it aligns pairs.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "align/pairwise/AffineFunc.h"

namespace korvi::align {

// The hits of one pair, 0-based positions: the query is the sequence with the
// higher index, the subject the one with the lower index.
struct PairAnchors {
    std::int32_t lNumAnchor = 0;
    std::vector<std::int32_t> lAnchorLen, lQStart, lQEnd, lSStart, lSEnd;
};

// One record per pair in packed order: pair (i, j), i > j, at i(i-1)/2 + j.
struct BlastAnchors {
    std::vector<PairAnchors> tPairAnchors;
    std::int32_t lNumAnchorPairs = 0;
};

// The thread count of the search: every core, one left free above three.
int BlastThreadCount(unsigned cores);

// Reads BLAST+'s hits (kBlastHitFormat, the output file `file`) of a search
// of the sequences S0..S(n-1) against themselves into `anchors` (made afresh
// for n sequences of the given lengths), chains each pair's hits, and gives
// the number of hit rows. The output is read whole first (BlastHitRows); a
// hit that names another sequence is unreadable output as well. A hit of a
// sequence on itself, with the query earlier than the subject, gapped or
// reaching past its sequence, is passed over.
std::size_t ParseBlastHits(const std::string& text, const std::string& file, const std::vector<std::int32_t>& lengths,
                           BlastAnchors& anchors);

// Keeps the hits, in order of their start in the query, that each start
// after the last kept one ends in both sequences.
void ChainAnchors(PairAnchors& pair);

// The anchors of the same sequences in another order: oldIndexOf[k] is the
// old index of the sequence now at k. A pair whose two sequences change
// places swaps its query and subject positions.
BlastAnchors PermuteAnchors(const BlastAnchors& anchors, const std::vector<std::int32_t>& oldIndexOf);

// Runs the search over the first lNumSeq sequences (residue letters only;
// Nuc0AA1 0 nucleotides, otherwise amino acids) and fills `anchors`. False
// after telling the user why (BLAST+ missing or failing, no hits); the caller
// then aligns every pair in full. A hit table that cannot be read whole is
// ParseBlastHits' error, and no anchor is kept from it.
bool BlastAllPairs(std::uint8_t Nuc0AA1, const std::vector<std::string>& sSeq,
                   const std::vector<std::string>& sSeqName, std::int32_t lNumSeq, BlastAnchors& anchors);

// Aligns the pair lPairIndex (Seq1 the sequence with the higher index) on
// its anchors; a pair without anchors is aligned in full. End gaps always
// pay and the alignment is always made; the score is that of the joined
// alignment.
void AnchoredPairwiseAlign(CodedSeq& Seq1, CodedSeq& Seq2, std::int32_t lLen1, std::int32_t lLen2,
                           std::int32_t lGapOpen, std::int32_t lGapExtend, const ScoreTable& SubMat,
                           bool bEndGapPenalty, bool bGetAln, std::int32_t& lAlnLen, std::int32_t& lAlnScore,
                           std::int32_t lPairIndex, std::uint8_t GapCode, const BlastAnchors& anchors);

}  // namespace korvi::align

#pragma once
// Global alignment of two coded sequences with affine gap penalties (a block
// of k gaps costs open + (k - 1) x extend) and a square score table, and the
// score of an alignment already made.
//
// Sequences are byte codes 0..K-1 for a table of side K; the gap code is any
// byte outside that range (the callers use '-' and, for codons, '_'). The
// traceback keeps one byte of choices per cell instead of whole score
// matrices, so two sequences of 10,000 residues need about 100 MB. Nothing
// here keeps state: pairs may be aligned on several threads at once.

#include <cstdint>
#include <vector>

#include "numeric/Matrix.h"

namespace korvi::align {

// A square table of scores, entry (a, b) for code a of the first sequence
// against code b of the second.
class ScoreTable {
public:
    ScoreTable() = default;
    explicit ScoreTable(int side) : side_(side), cells_(static_cast<std::size_t>(side) * side, 0) {}
    // The whole-number entries of a square matrix.
    static ScoreTable FromMatrix(const numeric::Matrix& m);
    numeric::Matrix ToMatrix() const;

    int side() const noexcept { return side_; }
    std::int32_t& at(int a, int b) noexcept { return cells_[static_cast<std::size_t>(a) * side_ + b]; }
    std::int32_t at(int a, int b) const noexcept { return cells_[static_cast<std::size_t>(a) * side_ + b]; }
    const std::int32_t* row(int a) const noexcept { return cells_.data() + static_cast<std::size_t>(a) * side_; }
    // A code outside the table raises error 9.
    std::int32_t checked(int a, int b) const;

private:
    int side_ = 0;
    std::vector<std::int32_t> cells_;
};

using CodedSeq = std::vector<std::uint8_t>;

// Aligns Seq1[0..lLen1) with Seq2[0..lLen2). Either sequence of one or two
// residues takes a fixed layout (AlignShortPair). With bGetAln both become
// the aligned sequences (lAlnLen columns); otherwise only lAlnScore is set
// on the dynamic-programming path. bEndGapPenalty false makes leading end
// gaps free; trailing end gaps always pay. An empty sequence gives the other
// against gaps with that block's score (0 for two empty sequences). A score
// below 32 bits (gap penalties too large for the pair) is refused with error
// 6, one above raises error 6; a code outside the table raises error 9.
void AffineAlignPair(CodedSeq& Seq1, CodedSeq& Seq2, std::int32_t lLen1, std::int32_t lLen2, std::int32_t lGapOpen,
                     std::int32_t lGapExtend, const ScoreTable& SubMat, bool bEndGapPenalty, bool bGetAln,
                     std::int32_t& lAlnLen, std::int32_t& lAlnScore, std::uint8_t GapCode);

// The end of a traced alignment when it reads a residue of one sequence
// against a gap, then a lone residue of the other against a gap: that last
// residue moves back beside the other sequence's last residue and the last
// column goes ((T,T),(A,-),(-,G) becomes (T,T),(A,G)). The score is not
// recomputed: the aligner reports the score of the traced alignment.
void MergeTrailingGaps(CodedSeq& a, CodedSeq& b, std::uint8_t gap);

// One or two residues of ShortSeq placed against OtherSeq by the fixed
// layouts; always lays out the alignment.
void AlignShortPair(CodedSeq& ShortSeq, CodedSeq& OtherSeq, std::int32_t lShortLen, std::int32_t lOtherLen,
                    std::int32_t lGapOpen, std::int32_t lGapExtend, const ScoreTable& SubMat, std::uint8_t GapCode,
                    std::int32_t& lAlnLen, std::int32_t& lAlnScore);

// The score of an aligned pair: residue columns from the table, each gap
// block one opening and its further columns extensions. The two counters are
// added to, not reset. A column that ends a gap block of one sequence is
// examined like any other, so a block followed at once by a gap in the other
// sequence counts as two blocks.
void ScoreAlignedPair(const CodedSeq& Seq1, const CodedSeq& Seq2, std::int32_t lAlnLen, const ScoreTable& SubMat,
                      std::int32_t lGapOpen, std::int32_t lGapExtend, std::int32_t& lNumGapOpen,
                      std::int32_t& lNumGapExt, std::int32_t& lAlnScore, std::uint8_t GapCode);

}  // namespace korvi::align

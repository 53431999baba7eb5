/*
 * Aligns two byte-coded sequences by dynamic programming over three scores per cell: S, the best,
 * and H and V, the best ending in a gap in the first or the second sequence. AffineAlignPair sends
 * a pair with fewer than three residues on either side to the fixed layouts of AlignShortPair, and
 * other pairs through RequireCodes into FillAndTrace, whose traced result passes through
 * MergeTrailingGaps. Scores are summed in 64 bits and narrowed to 32 only at the end.
 * ScoreAlignedPair works separately, on sequences that already hold their gaps.
 */
#include "align/pairwise/AffineFunc.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "foundation/RaiseError.h"

namespace korvi::align {

namespace {

// Choices of one cell, packed into a byte: the best predecessor of S in the
// low two bits, whether H and V extend in the next two.
constexpr std::uint8_t kFromDiagonal = 0, kFromH = 1, kFromV = 2;
// Recorded whatever S chose, because a gap block entered further on may run back through a cell
// whose own best is the diagonal.
constexpr std::uint8_t kHExtends = 4, kVExtends = 8;

std::int32_t Checked32(std::int64_t value, const char* source) {
    if (value > std::numeric_limits<std::int32_t>::max() || value < std::numeric_limits<std::int32_t>::min())
        RaiseError(errnum::Overflow, source);
    return static_cast<std::int32_t>(value);
}

// The score of an alignment. The penalties typed in the boxes go up to the
// largest 32-bit whole number, and a single gap block may then take the
// score below the smallest one: the user is told to lower them.
std::int32_t AlignmentScore(std::int64_t score, std::int32_t open, std::int32_t extend, const char* source) {
    if (score < std::numeric_limits<std::int32_t>::min())
        Refuse(errnum::Overflow, source,
               "With gap opening penalty " + std::to_string(open) + " and gap extension penalty " +
                   std::to_string(extend) + " an alignment scores " + std::to_string(score) +
                   ", below the smallest score KORVI can hold (" +
                   std::to_string(std::numeric_limits<std::int32_t>::min()) +
                   "). Please choose smaller gap penalties.");
    return Checked32(score, source);
}

// Worked in 64 bits: two gaps with open 2147483647 and extend 2 score -2147483649, just below the
// 32-bit range. Four gaps with open 10 and extend 1 score -(10 + 3) = -13.
std::int64_t BlockScore(std::int64_t k, std::int32_t open, std::int32_t extend) {
    return k <= 0 ? 0 : -(open + (k - 1) * static_cast<std::int64_t>(extend));
}

// ScoreTable::at and row index without a bounds check, so the aligners must call this before they
// read the table.
void RequireCodes(const CodedSeq& seq, std::int32_t len, const ScoreTable& table, const char* source) {
    if (len < 0 || static_cast<std::size_t>(len) > seq.size()) RaiseError(errnum::SubscriptOutOfRange, source);
    for (std::int32_t k = 0; k < len; ++k)
        if (seq[k] >= table.side()) RaiseError(errnum::SubscriptOutOfRange, source);
}

// One sequence against an empty one: a single block of gaps.
void AgainstNothing(CodedSeq& present, CodedSeq& empty, std::int32_t len, std::int32_t open, std::int32_t extend,
                    std::uint8_t gap, std::int32_t& lAlnLen, std::int32_t& lAlnScore) {
    present.resize(static_cast<std::size_t>(len));
    empty.assign(static_cast<std::size_t>(len), gap);
    lAlnLen = len;
    lAlnScore = AlignmentScore(BlockScore(len, open, extend), open, extend, "AffineAlignPair");
}

void FillAndTrace(CodedSeq& Seq1, CodedSeq& Seq2, std::int32_t N1, std::int32_t N2, std::int32_t o, std::int32_t e,
                  const ScoreTable& M, bool bEndGapPenalty, bool bGetAln, std::int32_t& lAlnLen,
                  std::int32_t& lAlnScore, std::uint8_t gap) {
    const std::size_t cols = static_cast<std::size_t>(N2);
    std::vector<std::uint8_t> choice(static_cast<std::size_t>(N1) * cols);
    // Rolling rows: S and V of the row above, S and H of the current row.
    std::vector<std::int64_t> Sprev(cols + 1), Scur(cols + 1), Vprev(cols + 1), Vcur(cols + 1);
    for (std::int32_t j = 0; j <= N2; ++j) {
        // Free leading gaps show only in the S border; the H and V borders keep the cost of the
        // block. With open 10 and extend 1, S(0, 3) is 0 when they are free and -12 when they pay.
        Sprev[j] = bEndGapPenalty ? BlockScore(j, o, e) : 0;
        Vprev[j] = BlockScore(j, o, e);
    }
    Sprev[0] = 0;
    const std::uint8_t* x = Seq1.data();
    const std::uint8_t* y = Seq2.data();
    for (std::int32_t i = 1; i <= N1; ++i) {
        Scur[0] = bEndGapPenalty ? BlockScore(i, o, e) : 0;
        std::int64_t H = BlockScore(i, o, e);  // H(i, 0)
        const std::int32_t* row = M.row(x[i - 1]);
        std::uint8_t* cell = &choice[static_cast<std::size_t>(i - 1) * cols];
        for (std::int32_t j = 1; j <= N2; ++j) {
            const std::int64_t D = Sprev[j - 1] + row[y[j - 1]];
            std::uint8_t c = 0;
            // H either lengthens the gap open at the left or opens one after the best alignment
            // there. A tie counts as lengthening: with H -12 and S -3 at the left, open 10 and
            // extend 1, both give -13 and the bit is set.
            const std::int64_t hExt = H - e, hOpen = Scur[j - 1] - o;
            if (hExt < hOpen) {
                H = hOpen;
            } else {
                H = hExt;
                c |= kHExtends;
            }
            const std::int64_t vExt = Vprev[j] - e, vOpen = Sprev[j] - o;
            std::int64_t V;
            if (vExt < vOpen) {
                V = vOpen;
            } else {
                V = vExt;
                c |= kVExtends;
            }
            std::int64_t S;
            // The diagonal wins only when strictly better than both gaps, and H goes before V on a
            // tie. Changing a comparison here changes which of several equally good alignments is
            // returned, though not the score.
            if (D > H) {
                if (D > V) {
                    S = D;
                    c |= kFromDiagonal;
                } else {
                    S = V;
                    c |= kFromV;
                }
            } else if (H >= V) {
                S = H;
                c |= kFromH;
            } else {
                S = V;
                c |= kFromV;
            }
            Scur[j] = S;
            Vcur[j] = V;
            cell[j - 1] = c;
        }
        // The finished row becomes the row above, so after the last pass the final score stands in
        // Sprev, not Scur.
        std::swap(Sprev, Scur);
        std::swap(Vprev, Vcur);
    }
    lAlnScore = AlignmentScore(Sprev[cols], o, e, "AffineAlignPair");
    if (!bGetAln) return;

    const auto at = [&](std::int32_t i, std::int32_t j) { return choice[static_cast<std::size_t>(i - 1) * cols + (j - 1)]; };
    // The walk finds the columns last to first, so they are written from the back; N1 + N2 is the
    // length when no residues are paired.
    const std::size_t total = static_cast<std::size_t>(N1) + N2;
    CodedSeq A(total), B(total);
    std::size_t w = total;
    const auto put = [&](std::uint8_t p, std::uint8_t q) {
        --w;
        A[w] = p;
        B[w] = q;
    };
    std::int32_t i = N1, j = N2;
    while (i > 0 && j > 0) {
        switch (at(i, j) & 3) {
            case kFromDiagonal:
                put(x[i - 1], y[j - 1]);
                --i;
                --j;
                break;
            case kFromH:
                // While the bit is set the walk stays in the block and ignores the source bits.
                // The cell with the bit clear opened the block and gives one more gap: bits set at
                // columns 5 and 4 and clear at 3 write three gap columns, and the walk resumes at
                // column 2.
                while (j > 0 && (at(i, j) & kHExtends)) {
                    put(gap, y[j - 1]);
                    --j;
                }
                // The bits can lead all the way to the border, where no opening cell is left to
                // write.
                if (j > 0) {
                    put(gap, y[j - 1]);
                    --j;
                }
                break;
            default:
                while (i > 0 && (at(i, j) & kVExtends)) {
                    put(x[i - 1], gap);
                    --i;
                }
                if (i > 0) {
                    put(x[i - 1], gap);
                    --i;
                }
                break;
        }
    }
    // At most one of these loops runs, since the walk ends as soon as one sequence is used up; it
    // writes the leading end gap.
    for (; i > 0; --i) put(x[i - 1], gap);
    for (; j > 0; --j) put(gap, y[j - 1]);
    // x and y point into Seq1 and Seq2, so the sequences may be overwritten only now that every
    // residue has been copied.
    Seq1.assign(A.begin() + static_cast<std::ptrdiff_t>(w), A.end());
    Seq2.assign(B.begin() + static_cast<std::ptrdiff_t>(w), B.end());
    MergeTrailingGaps(Seq1, Seq2, gap);
    lAlnLen = static_cast<std::int32_t>(Seq1.size());
}

}  // namespace

void MergeTrailingGaps(CodedSeq& a, CodedSeq& b, std::uint8_t gap) {
    const std::size_t L = a.size();
    if (L < 2) return;
    const std::size_t c = L - 1;
    CodedSeq* moved = nullptr;
    if (a[c] == gap && b[c - 1] == gap)
        moved = &b;
    else if (a[c] != gap && b[c] == gap && a[c - 1] == gap)
        moved = &a;
    if (!moved) return;
    CodedSeq& m = *moved;
    // Column c - 1 of the moved sequence is known to be a gap, so the search for its last residue
    // starts at c - 2. With a = TAC- and b = T--G that residue is at 0, G goes to column 1, and
    // the result is TAC over TG-. With no earlier residue both stay as they are.
    for (std::size_t k = c - 1; k-- > 0;) {
        if (m[k] == gap) continue;
        m[k + 1] = m[c];
        a.pop_back();
        b.pop_back();
        return;
    }
}

ScoreTable ScoreTable::FromMatrix(const numeric::Matrix& m) {
    if (m.rows() != m.cols()) RaiseError(errnum::InvalidCall, "ScoreTable");
    ScoreTable t(static_cast<int>(m.rows()));
    for (std::size_t r = 0; r < m.rows(); ++r)
        for (std::size_t c = 0; c < m.cols(); ++c) t.at(static_cast<int>(r), static_cast<int>(c)) = static_cast<std::int32_t>(std::lround(m(r, c)));
    return t;
}

numeric::Matrix ScoreTable::ToMatrix() const {
    numeric::Matrix m(static_cast<std::size_t>(side_), static_cast<std::size_t>(side_));
    for (int r = 0; r < side_; ++r)
        for (int c = 0; c < side_; ++c) m(r, c) = at(r, c);
    return m;
}

std::int32_t ScoreTable::checked(int a, int b) const {
    if (a < 0 || b < 0 || a >= side_ || b >= side_) RaiseError(errnum::SubscriptOutOfRange, "ScoreTable");
    return at(a, b);
}

void AlignShortPair(CodedSeq& ShortSeq, CodedSeq& OtherSeq, std::int32_t lShortLen, std::int32_t lOtherLen,
                    std::int32_t lGapOpen, std::int32_t lGapExtend, const ScoreTable& SubMat, std::uint8_t GapCode,
                    std::int32_t& lAlnLen, std::int32_t& lAlnScore) {
    RequireCodes(ShortSeq, lShortLen, SubMat, "AlignShortPair");
    RequireCodes(OtherSeq, lOtherLen, SubMat, "AlignShortPair");
    if (lShortLen == 0) return AgainstNothing(OtherSeq, ShortSeq, lOtherLen, lGapOpen, lGapExtend, GapCode, lAlnLen, lAlnScore);
    if (lOtherLen == 0) return AgainstNothing(ShortSeq, OtherSeq, lShortLen, lGapOpen, lGapExtend, GapCode, lAlnLen, lAlnScore);
    // Reads the sequences as they stand, so each branch must work out its score before it
    // overwrites one of them with gaps.
    const auto M = [&](int s, int t) -> std::int64_t { return SubMat.at(ShortSeq[s], OtherSeq[t]); };
    const std::int32_t m = lOtherLen;
    const std::uint8_t s0 = ShortSeq[0];
    std::int64_t score = 0;
    if (lShortLen == 1 && m == 1) {
        score = M(0, 0);
    } else if (lShortLen == 1) {
        // The lone residue goes to the first or the last column, the last on a tie, which keeps
        // the m - 1 gaps in one block: with m 5, open 10 and extend 1 they cost 10 + 3 = 13.
        const bool first = M(0, 0) > M(0, m - 1);
        score = (first ? M(0, 0) : M(0, m - 1)) - lGapOpen - static_cast<std::int64_t>(m - 2) * lGapExtend;
        ShortSeq.assign(static_cast<std::size_t>(m), GapCode);
        ShortSeq[first ? 0 : m - 1] = s0;
    } else if (m == 1) {
        const bool first = M(0, 0) > M(1, 0);
        score = (first ? M(0, 0) : M(1, 0)) - lGapOpen;
        const std::uint8_t t0 = OtherSeq[0];
        OtherSeq.assign(2, GapCode);
        OtherSeq[first ? 0 : 1] = t0;
    } else if (m == 2) {
        score = M(0, 0) + M(1, 1);
    } else {
        const std::uint8_t s1 = ShortSeq[1];
        // P puts both residues at the start, Q both at the end, R one at each end. Each leaves a
        // single block of m - 2 gaps, so the penalty is equal and the table scores alone decide.
        const std::int64_t P = M(0, 0) + M(1, 1), Q = M(0, m - 2) + M(1, m - 1), R = M(0, 0) + M(1, m - 1);
        enum { Start, End, FirstLast } layout;
        // FirstLast wins any tie with the better of the other two; End wins when P equals Q and
        // both exceed R.
        if (P > Q)
            layout = P > R ? Start : FirstLast;
        else
            layout = Q > R ? End : FirstLast;
        const std::int64_t chosen = layout == Start ? P : layout == End ? Q : R;
        score = chosen - lGapOpen - static_cast<std::int64_t>(m - 3) * lGapExtend;
        ShortSeq.assign(static_cast<std::size_t>(m), GapCode);
        const std::int32_t p0 = layout == End ? m - 2 : 0;
        const std::int32_t p1 = layout == Start ? 1 : m - 1;
        ShortSeq[p0] = s0;
        ShortSeq[p1] = s1;
    }
    // Every layout is as long as the longer of the two; a caller's array
    // longer than its residues ends with them.
    lAlnLen = std::max(lShortLen, m);
    ShortSeq.resize(static_cast<std::size_t>(lAlnLen), GapCode);
    OtherSeq.resize(static_cast<std::size_t>(lAlnLen), GapCode);
    lAlnScore = AlignmentScore(score, lGapOpen, lGapExtend, "AlignShortPair");
}

void AffineAlignPair(CodedSeq& Seq1, CodedSeq& Seq2, std::int32_t lLen1, std::int32_t lLen2, std::int32_t lGapOpen,
                     std::int32_t lGapExtend, const ScoreTable& SubMat, bool bEndGapPenalty, bool bGetAln,
                     std::int32_t& lAlnLen, std::int32_t& lAlnScore, std::uint8_t GapCode) {
    // The short layouts receive neither bEndGapPenalty nor bGetAln, so there end gaps pay and the
    // sequences are rewritten whatever the caller asked for.
    if (lLen1 < 3) return AlignShortPair(Seq1, Seq2, lLen1, lLen2, lGapOpen, lGapExtend, SubMat, GapCode, lAlnLen, lAlnScore);
    if (lLen2 < 3) return AlignShortPair(Seq2, Seq1, lLen2, lLen1, lGapOpen, lGapExtend, SubMat, GapCode, lAlnLen, lAlnScore);
    RequireCodes(Seq1, lLen1, SubMat, "AffineAlignPair");
    RequireCodes(Seq2, lLen2, SubMat, "AffineAlignPair");
    FillAndTrace(Seq1, Seq2, lLen1, lLen2, lGapOpen, lGapExtend, SubMat, bEndGapPenalty, bGetAln, lAlnLen, lAlnScore,
                 GapCode);
}

void ScoreAlignedPair(const CodedSeq& Seq1, const CodedSeq& Seq2, std::int32_t lAlnLen, const ScoreTable& SubMat,
                      std::int32_t lGapOpen, std::int32_t lGapExtend, std::int32_t& lNumGapOpen,
                      std::int32_t& lNumGapExt, std::int32_t& lAlnScore, std::uint8_t GapCode) {
    if (lAlnLen < 0 || static_cast<std::size_t>(lAlnLen) > Seq1.size() || static_cast<std::size_t>(lAlnLen) > Seq2.size())
        RaiseError(errnum::SubscriptOutOfRange, "ScoreAlignedPair");
    // Counts carried in by the caller are charged in the score too, so a score for this pair alone
    // needs both counters at 0 on entry.
    std::int64_t score = 0, opens = lNumGapOpen, extensions = lNumGapExt;
    std::int32_t i = 0;
    while (i < lAlnLen) {
        // A column with gaps in both counts as a gap of Seq1. A--CG over ACG-G has a block of two
        // in Seq1 and then one of one in Seq2: two openings and one extension, costing 21 with
        // open 10 and extend 1.
        const CodedSeq* run = Seq1[i] == GapCode ? &Seq1 : Seq2[i] == GapCode ? &Seq2 : nullptr;
        if (!run) {
            score += SubMat.checked(Seq1[i], Seq2[i]);
            ++i;
            continue;
        }
        ++opens;
        std::int32_t j = i + 1;
        for (; j < lAlnLen && (*run)[j] == GapCode; ++j) ++extensions;
        i = j;  // the column that ends the block is examined in its own right
    }
    lNumGapOpen = Checked32(opens, "ScoreAlignedPair");
    lNumGapExt = Checked32(extensions, "ScoreAlignedPair");
    lAlnScore = AlignmentScore(score - opens * lGapOpen - extensions * static_cast<std::int64_t>(lGapExtend), lGapOpen,
                               lGapExtend, "ScoreAlignedPair");
}

}  // namespace korvi::align

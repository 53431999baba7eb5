/*
 * Computes distances for sequences that are not aligned beforehand, by aligning every pair
 * separately with a callback supplied by the caller. Sequences are first coded as small integers,
 * and each pair is aligned on its own copies. Nucleotide pairs are turned back into letters, in
 * codon mode with their triplet gaps adjusted, then counted and given to TN93. Amino-acid pairs
 * are compared as codes, and their distances may afterwards be rescaled by a regression on the
 * alignment scores. Progress and cancellation are handled in the shared pair loop.
 */
#include "distance/mGenDistAligned.h"

#include <algorithm>
#include <cmath>

#include "distance/composite/PairWork.h"
#include "distance/mGenDist.h"
#include "foundation/CancelRequest.h"
#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "sequence/composition/NucDiff.h"
#include "sequence/composition/NucFreq.h"

namespace korvi::distance {
namespace {

constexpr std::uint8_t kGap = '-';
// Codon indices run from 0 to 63, and '-' has the value 45, which is also the index of GUC. The
// underscore, 95, lies outside that range and so cannot be mistaken for a codon.
constexpr std::uint8_t kCodonGap = '_';

// Scores 1 for a match, -1 for a transition and -2 for a transversion. A gap or ambiguous letter
// on either side scores 0, so it neither favours nor hinders a move.
int NucMatchScore(char x, char y) {
    const auto purine = [](char c) { return c == 'A' || c == 'G'; };
    const auto base = [](char c) { return c == 'A' || c == 'C' || c == 'G' || c == 'U'; };
    if (!base(x) || !base(y)) return 0;
    if (x == y) return 1;
    return purine(x) == purine(y) ? -1 : -2;
}

// P and E are the first and last positions of the gap. The two letters before it jump to its right
// end, so the string keeps its length: ACG---U with P = 3 and E = 5 becomes A---CGU. P must be at
// least 2.
void ShiftGapLeftTwo(std::string& s, std::int32_t P, std::int32_t E) {
    s[E] = s[P - 1];
    s[E - 1] = s[P - 2];
    s[P - 1] = s[P - 2] = '-';
}
void ShiftGapLeftOne(std::string& s, std::int32_t P, std::int32_t E) {
    s[E] = s[P - 1];
    s[P - 1] = '-';
}
// Mirror image of the left shift; positions E + 1 and E + 2 must exist. The caller ensures this by
// giving the move a strongly negative gain when they do not.
void ShiftGapRightTwo(std::string& s, std::int32_t P, std::int32_t E) {
    s[P] = s[E + 1];
    s[P + 1] = s[E + 2];
    s[E + 1] = s[E + 2] = '-';
}
void ShiftGapRightOne(std::string& s, std::int32_t P, std::int32_t E) {
    s[P] = s[E + 1];
    s[E + 1] = '-';
}

// Index 27 is 16 * 1 + 4 * 2 + 3 and reads CGU. CodonIndices must use the same letter order, as
// its indices are turned back into text through this table.
std::array<std::string, 64> CodonTexts() {
    static const char b[] = "ACGU";
    std::array<std::string, 64> t;
    for (int c = 0; c < 64; ++c) t[c] = {b[c / 16], b[(c / 4) % 4], b[c % 4]};
    return t;
}

// A letter other than C, G or U takes code 0, the same as A, so the index stays within 0..63. One
// or two letters left over at the end are dropped.
std::vector<std::uint8_t> CodonIndices(const std::string& seq) {
    const auto code = [](char c) { return c == 'C' ? 1 : c == 'G' ? 2 : c == 'U' ? 3 : 0; };
    std::vector<std::uint8_t> codons;
    for (std::size_t k = 0; k + 2 < seq.size(); k += 3)
        codons.push_back(static_cast<std::uint8_t>(16 * code(seq[k]) + 4 * code(seq[k + 1]) + code(seq[k + 2])));
    return codons;
}

// Progress over the m pairs; pending window events every `every` pairs.
class PairProgress {
public:
    PairProgress(std::size_t pairs, std::size_t every) : every_(every) { host().progress().setRange(0, pairs); }
    // Resetting in the destructor clears the progress display also when a cancellation throws out
    // of the loop.
    ~PairProgress() { host().progress().setValue(0); }
    void Done(std::size_t k) {
        host().progress().setValue(static_cast<double>(k));
        if (k % every_ == 0) host().yieldEvents();
        // Checked after the events were yielded, so a cancel request that arrived with them takes
        // effect at once.
        ThrowIfCancelled("PairwiseAlignment");
    }

private:
    std::size_t every_;
};

struct Fit {
    double a = 0, b = 0;
    bool ok = false;
};

Fit LeastSquares(const std::vector<double>& x, const std::vector<double>& y) {
    const double n = static_cast<double>(x.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t k = 0; k < x.size(); ++k) {
        sx += x[k];
        sy += y[k];
        sxx += x[k] * x[k];
        sxy += x[k] * y[k];
    }
    const double Sxx = sxx - sx * sx / n, Sxy = sxy - sx * sy / n;
    // A line needs two points and some spread in x; otherwise the default Fit with ok = false is
    // returned. With empty input the divisions above yield NaN, which is never used.
    if (x.size() < 2 || !(Sxx > 0.0)) return {};
    const double b = Sxy / Sxx;
    return {sy / n - b * sx / n, b, true};
}

// Rescales each distance by its expected value from the alignment score.
void AdjustByScoresImpl(std::vector<double>& D, const std::vector<std::int32_t>& A) {
    // Undefined distances take no part in the fit and are not rescaled either, so they remain
    // recognisable as kUndefinedDist.
    std::vector<std::size_t> defined;
    for (std::size_t k = 0; k < D.size(); ++k)
        if (D[k] != kUndefinedDist) defined.push_back(k);
    if (defined.empty()) return;
    double dMax = 0.0;
    for (std::size_t k : defined) dMax = std::max(dMax, D[k]);
    std::vector<double> x, y;
    // Once the largest distance reaches 0.5 the logarithm of the distance is fitted, using pairs
    // with non-negative scores. The added 1e-6 keeps the logarithm finite for a distance of 0.
    const bool logScale = dMax >= 0.5;
    for (std::size_t k : defined)
        if (!logScale || A[k] >= 0) {
            x.push_back(A[k]);
            y.push_back(logScale ? std::log(D[k] + 1e-6) : D[k]);
        }
    // With fewer than nine such pairs the fit uses the nine best-scoring ones instead, or all if
    // there are not that many. The stable sort keeps equal scores in pair order, so the choice is
    // repeatable.
    if (logScale && x.size() < 9) {
        std::vector<std::size_t> byScore = defined;
        std::stable_sort(byScore.begin(), byScore.end(), [&](std::size_t p, std::size_t q) { return A[p] > A[q]; });
        byScore.resize(std::min<std::size_t>(9, byScore.size()));
        x.clear();
        y.clear();
        for (std::size_t k : byScore) {
            x.push_back(A[k]);
            y.push_back(std::log(D[k] + 1e-6));
        }
    }
    const Fit fit = LeastSquares(x, y);
    if (!fit.ok) return;  // scores without spread say nothing about the distances
    // The factor is (t + 1) / (D + 1): D = 0.5 with a predicted t = 0.8 becomes 0.5 * 1.8 / 1.5 =
    // 0.6. A distance equal to its prediction is unchanged, and 0 stays 0.
    for (std::size_t k : defined) {
        const double t = logScale ? std::exp(fit.a + fit.b * A[k]) - 1e-6 : fit.a + fit.b * A[k];
        // A predicted distance below -1 would turn the distance negative.
        D[k] = D[k] * std::max(t + 1.0, 0.0) / (D[k] + 1.0);
    }
}

// Model 1 is the Jukes-Cantor form for twenty states, with 0.95 = 19/20 as its limit, and not the
// -ln(1 - p) of AADistOfP. For p = 0.5 it gives about 0.710.
double PAlignedAA(double p, std::int32_t iAADist) {
    if (iAADist == 1) return p >= 0.95 ? kUndefinedDist : -0.95 * std::log(1.0 - p * 1.05263157894737);
    if (iAADist == 2) return p >= 1.0 ? kUndefinedDist : (std::pow(1.0 - p, -1.53846153846154) - 1.0) * 0.65;
    return p;
}

}  // namespace

void AdjustByScores(std::vector<double>& D, const std::vector<std::int32_t>& A) { AdjustByScoresImpl(D, A); }

// Slides gaps of three or more in Seq1 by one or two positions where that improves the match with
// Seq2, which is only read. For ACG---UUU against AUGACGUUU, moving two letters raises their score
// from 0 to 2 and gives A---CGUUU.
void AdjustTripletGaps(std::string& Seq1, const std::string& Seq2, std::int32_t n) {
    if (n > static_cast<std::int32_t>(std::min(Seq1.size(), Seq2.size())))
        RaiseError(errnum::SubscriptOutOfRange, "AdjustTripletGaps",
                   "The aligned sequences are shorter than the alignment.");
    const auto T = [](char x, char y) { return NucMatchScore(x, y); };
    std::vector<std::int32_t> hits;
    for (std::int32_t k = 0; k + 2 < n;) {
        if (Seq1[k] == '-' && Seq1[k + 1] == '-' && Seq1[k + 2] == '-') {
            hits.push_back(k);
            k += 3;
        } else {
            ++k;
        }
    }
    for (std::size_t h = 0; h < hits.size(); ++h) {
        const std::int32_t P = hits[h];
        std::int32_t i = P + 3;
        while (i < n && Seq1[i] == '-') ++i;
        // A move needs two letters before the gap and at least one column after it.
        if (P < 2 || i >= n) continue;
        // A run of nine dashes was recorded as three hits; further is then 2, and the loop skips
        // those two after treating the run as one gap.
        const std::int32_t E = i - 1, further = (i - P) / 3 - 1;
        const int B2 = T(Seq1[P - 2], Seq2[P - 2]) + T(Seq1[P - 1], Seq2[P - 1]);
        const int A2 = E + 2 < n ? T(Seq1[E + 1], Seq2[E + 1]) + T(Seq1[E + 2], Seq2[E + 2]) : -99;
        // Each gain is the score of the moved letters at their new place minus their score at the
        // old one.
        const int gL2 = T(Seq1[P - 2], Seq2[E - 1]) + T(Seq1[P - 1], Seq2[E]) - B2;
        const int gL1 = T(Seq1[P - 1], Seq2[E]) - T(Seq1[P - 1], Seq2[P - 1]);
        const int gR2 = E + 2 < n ? T(Seq1[E + 1], Seq2[P]) + T(Seq1[E + 2], Seq2[P + 1]) - A2 : -99;
        const int gR1 = T(Seq1[E + 1], Seq2[P]) - T(Seq1[E + 1], Seq2[E + 1]);
        // Candidates in the order that breaks ties.
        struct Move {
            int gain;
            void (*shift)(std::string&, std::int32_t, std::int32_t);
        };
        std::vector<Move> moves;
        // Two matches on both sides leave nothing to improve. If just one side matches fully, its
        // letters stay and only those on the other side may move.
        if (B2 == 2 && A2 == 2) {
        } else if (B2 == 2) {
            moves = {{gR2, ShiftGapRightTwo}, {gR1, ShiftGapRightOne}};
        } else if (A2 == 2) {
            moves = {{gL2, ShiftGapLeftTwo}, {gL1, ShiftGapLeftOne}};
        } else {
            moves = {{gR2, ShiftGapRightTwo}, {gR1, ShiftGapRightOne}, {gL2, ShiftGapLeftTwo}, {gL1, ShiftGapLeftOne}};
        }
        const Move* best = nullptr;
        // The strict comparison lets the earlier candidate win a tie, and a move without a
        // positive gain is not made.
        for (const Move& m : moves)
            if (m.gain > 0 && (!best || m.gain > best->gain)) best = &m;
        if (best) best->shift(Seq1, P, E);
        h += static_cast<std::size_t>(std::max(further, 0));
    }
}

void ForEachPairAligned(std::int32_t lNumSeq, std::size_t every,
                        const std::function<void(std::size_t, std::size_t, std::size_t)>& pair) {
    const std::size_t n = static_cast<std::size_t>(std::max(lNumSeq, 0));
    if (n < 2) return;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
    pairs.reserve(n * (n - 1) / 2);
    // The order is that of the packed lower triangle, k = i * (i - 1) / 2 + j, so pair (3, 1) has
    // k = 4. Callers use k directly as the index of their result.
    for (std::size_t i = 1; i < n; ++i)
        for (std::size_t j = 0; j < i; ++j) pairs.emplace_back(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j));
    PairProgress progress(pairs.size(), every);
    composite::ForChunks(
        pairs.size(), 1,
        [&](std::size_t begin, std::size_t end) {
            for (std::size_t k = begin; k < end; ++k) pair(k, pairs[k].first, pairs[k].second);
        },
        [&](std::size_t done) { progress.Done(done); });
}

void ForEachAlignedNucPair(const std::vector<std::string>& vSeq, std::int32_t lNumSeq, const std::string& sCode,
                           bool bCodon, const PairAligner& align,
                           const std::function<void(std::size_t, AlignedLetters&)>& counted) {
    if (sCode.size() < 15)
        RaiseError(errnum::SubscriptOutOfRange, "PhyPANucDistMatrix", "The nucleotide alphabet needs 15 letters.");
    const std::size_t n = static_cast<std::size_t>(std::max(lNumSeq, 0));
    std::vector<std::vector<std::uint8_t>> coded(n);
    std::array<std::uint8_t, 90> letterCode;
    // Letters missing from sCode share code 14 with its last letter.
    letterCode.fill(14);
    for (int k = 0; k < 15; ++k) letterCode[static_cast<unsigned char>(sCode[k])] = static_cast<std::uint8_t>(k);
    for (std::size_t s = 0; s < n; ++s) {
        if (bCodon) {
            coded[s] = CodonIndices(vSeq.at(s));
            continue;
        }
        // Has to run before the lookup, because letterCode has just 90 entries.
        sequence::RequireNucBytes(vSeq.at(s), vSeq[s].size(), "PhyPANucDistMatrix");
        for (unsigned char c : vSeq[s]) coded[s].push_back(letterCode[c]);
    }
    static const auto codonText = CodonTexts();
    const auto letters = [&](const std::vector<std::uint8_t>& a, std::int32_t len) {
        std::string out;
        for (std::int32_t k = 0; k < len; ++k) out += a[k] < 15 ? sCode[a[k]] : '-';
        return out;
    };
    ForEachPairAligned(lNumSeq, 5, [&](std::size_t k, std::size_t i, std::size_t j) {
        // The aligner writes the aligned rows back into its arguments, so it gets copies; coded is
        // needed again for other pairs.
        std::vector<std::uint8_t> a = coded[i], b = coded[j];
        AlignedLetters pair;
        std::int32_t alnLen = 0;
        if (!bCodon) {
            align(a, b, alnLen, pair.score, kGap, static_cast<std::int32_t>(k));
            pair.A = letters(a, alnLen);
            pair.B = letters(b, alnLen);
        } else {
            align(a, b, alnLen, pair.score, kCodonGap, static_cast<std::int32_t>(k));
            for (std::int32_t c = 0; c < alnLen; ++c) {
                pair.A += a[c] == kCodonGap ? std::string("---") : codonText[a[c]];
                pair.B += b[c] == kCodonGap ? std::string("---") : codonText[b[c]];
            }
            // The length counts codons until here and letters from here on. The second adjustment
            // already sees the gaps moved by the first, so swapping the two calls could change the
            // result.
            alnLen *= 3;
            AdjustTripletGaps(pair.A, pair.B, alnLen);
            AdjustTripletGaps(pair.B, pair.A, alnLen);
        }
        counted(k, pair);
    });
}

std::vector<double> PhyPANucDistMatrix(const std::vector<std::string>& vSeq, std::int32_t lNumSeq,
                                       const std::string& sCode, double dblAlpha, bool bCodon,
                                       const PairAligner& align) {
    const std::size_t n = static_cast<std::size_t>(std::max(lNumSeq, 0));
    std::vector<std::int32_t> lengths;
    for (std::size_t s = 0; s < n; ++s) lengths.push_back(static_cast<std::int32_t>(vSeq.at(s).size()));
    std::array<double, 4> freq{0.25, 0.25, 0.25, 0.25};
    // Base frequencies are pooled over all sequences and resolve ambiguity codes the same way for
    // every pair. The equal frequencies above serve when there are no sequences.
    if (n > 0) sequence::GetBaseFreqAmbig(vSeq, lNumSeq, lengths, freq, sequence::BaseOrder::AGCU);
    const auto ambig = sequence::GetAmbigBaseProb(freq);
    std::vector<double> packed(n < 2 ? 0 : n * (n - 1) / 2);
    ForEachAlignedNucPair(vSeq, lNumSeq, sCode, bCodon, align, [&](std::size_t k, AlignedLetters& pair) {
        sequence::PairCounts S{}, N{};
        std::int32_t L = static_cast<std::int32_t>(pair.A.size());
        sequence::GetPairFreq(pair.A, pair.B, S, N, L, ambig);
        double ratio = 0.0;
        packed[k] = GetTN93Dist(S, N, L, dblAlpha, ratio);
    });
    return packed;
}

std::vector<double> PhyPAAADistMatrix(const std::vector<std::string>& vSeq, std::int32_t lNumSeq,
                                      const std::string& sCode, std::int32_t iAADist, const PairAligner& align) {
    const std::size_t n = static_cast<std::size_t>(std::max(lNumSeq, 0));
    std::array<std::uint8_t, 256> letterCode{};
    for (std::size_t k = 0; k < sCode.size() && k < 256; ++k)
        letterCode[static_cast<unsigned char>(sCode[k])] = static_cast<std::uint8_t>(k);
    std::vector<std::vector<std::uint8_t>> coded(n);
    for (std::size_t s = 0; s < n; ++s)
        for (unsigned char c : vSeq.at(s)) coded[s].push_back(letterCode[c]);
    std::vector<double> D(n < 2 ? 0 : n * (n - 1) / 2);
    std::vector<std::int32_t> A(D.size(), 0);
    ForEachPairAligned(lNumSeq, 10, [&](std::size_t k, std::size_t i, std::size_t j) {
        std::vector<std::uint8_t> a = coded[i], b = coded[j];
        std::int32_t alnLen = 0;
        align(a, b, alnLen, A[k], kGap, static_cast<std::int32_t>(k));
        std::int32_t compared = 0, differing = 0;
        for (std::int32_t c = 0; c < alnLen; ++c) {
            if (a[c] == kGap || b[c] == kGap) continue;
            ++compared;
            if (a[c] != b[c]) ++differing;
        }
        D[k] = compared == 0 ? kUndefinedDist : PAlignedAA(static_cast<double>(differing) / compared, iAADist);
    });
    // Four sequences give six pairs, so the rescaling starts with five sequences.
    if (D.size() > 6) AdjustByScores(D, A);
    return D;
}

}  // namespace korvi::distance

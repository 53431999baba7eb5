/*
 * Builds amino-acid and codon distances for whole alignments. Each driver hands a callback for one
 * pair of sequence indices to a shared loop, which produces either the packed matrix or the
 * distances to the last sequence. The callback counts differing sites for the p-distance family,
 * or fills a pair matrix and passes it to the paralinear formula. Both forms of a driver use the
 * same per-pair calculation, so their values for a given pair agree.
 */
#include "distance/mGenDistAA.h"

#include <algorithm>
#include <cmath>

#include "distance/PairLoop.h"
#include "distance/mGenDist.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "sequence/AAAlphabet.h"
#include "sequence/CodonCount.h"

namespace korvi::distance {
namespace {

using SeqList = std::vector<std::string>;

// The denominator is the number of sites where neither sequence has a gap. Of 10 sites with 2
// gapped and 2 of the other 8 differing, p is 0.25, and the Poisson form gives -ln 0.75, about
// 0.288.
double PAADist(const std::string& a, const std::string& b, std::int32_t length, std::int32_t iAADist) {
    if (a.size() < static_cast<std::size_t>(length) || b.size() < static_cast<std::size_t>(length))
        Refuse(errnum::SubscriptOutOfRange, "AADistMatrix", "A sequence is shorter than the alignment.");
    std::int32_t compared = 0, differing = 0;
    for (std::int32_t s = 0; s < length; ++s) {
        if (a[s] == '-' || b[s] == '-') continue;
        ++compared;
        if (a[s] != b[s]) ++differing;
    }
    return compared == 0 ? kUndefinedDist : AADistOfP(static_cast<double>(differing) / compared, iAADist);
}

double CodonParalinear(const std::string& a, const std::string& b) {
    numeric::Matrix N(64, 64);
    sequence::GetCodonPairCounts(a, b, N);
    return ParalinearOfCounts(N, 64);
}

// Counts of the twenty amino acids in sites 0..length-1 of every sequence.
std::vector<std::vector<double>> ResidueCounts(const SeqList& seqs, std::int32_t count, std::int32_t length) {
    const auto index = sequence::BuildAAIndexTable();
    std::vector<std::vector<double>> counts(count, std::vector<double>(20, 0.0));
    for (std::int32_t s = 0; s < count; ++s) {
        const std::string& seq = seqs.at(s);
        if (seq.size() < static_cast<std::size_t>(length))
            Refuse(errnum::SubscriptOutOfRange, "AALogDetDistMatrix", "A sequence is shorter than the alignment.");
        for (std::int32_t k = 0; k < length; ++k) {
            // The cast keeps bytes above 127 from becoming negative indices where char is signed.
            const unsigned char c = static_cast<unsigned char>(seq[k]);
            if (c < index.size() && index[c] < 20) counts[s][index[c]] += 1.0;
        }
    }
    return counts;
}

}  // namespace

// The p-distance passes through even at p = 1, while both corrections diverge there and return
// kUndefinedDist. The exponent in the last line is -1 / 0.65; p = 0.5 gives 0.65 * (2.905 - 1),
// about 1.238.
double AADistOfP(double p, std::int32_t iAADist) {
    if (p <= 0.0 || (iAADist != 1 && iAADist != 2)) return p;
    if (p >= 1.0) return kUndefinedDist;
    if (iAADist == 1) return -std::log(1.0 - p);
    return 0.65 * (std::pow(1.0 - p, -1.53846153846154) - 1.0);
}

namespace {

// The table is built on first use and then shared, so counting pairs inside the loops does not
// rebuild it.
const auto& StdAAIndex() {
    static const auto index = sequence::BuildAAIndexTable();
    return index;
}

// `site` counts from 0.
[[noreturn]] void RefuseNonAACode(unsigned char c, std::size_t site) {
    Refuse(errnum::SubscriptOutOfRange, "CountAAPairs",
           "The character " + QuotedValue(std::string(1, static_cast<char>(c))) + " at site " +
               std::to_string(site + 1) +
               " is not an amino-acid code (an upper-case letter, a gap or '?'). Please correct the sequence.");
}

}  // namespace

numeric::Matrix CountStdAAPairs(const std::string& seq1, const std::string& seq2) {
    const auto& index = StdAAIndex();
    // The callers hand over rows of one alignment.
    if (seq2.size() < seq1.size())
        RaiseError(errnum::SubscriptOutOfRange, "CountAAPairs", "The second sequence is shorter than the first.");
    numeric::Matrix N(20, 20);
    for (std::size_t k = 0; k < seq1.size(); ++k) {
        const unsigned char a = static_cast<unsigned char>(seq1[k]), b = static_cast<unsigned char>(seq2[k]);
        // This test must precede the table lookups below. If both characters are out of range, the
        // one from the first sequence is reported.
        if (a >= index.size() || b >= index.size()) RefuseNonAACode(a >= index.size() ? a : b, k);
        // Rows belong to the first sequence and columns to the second. A site with a gap or a
        // non-standard letter on either side adds nothing.
        if (index[a] < 20 && index[b] < 20) N(index[a], index[b]) += 1.0;
    }
    return N;
}

// Finds the earliest bad column over all sequences, not the first bad sequence. If sequence 0 has
// one at index 7 and sequence 1 at index 4, the message names site 5.
void RequireStdAACodes(const SeqList& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen) {
    const std::size_t limit = StdAAIndex().size();
    std::size_t first = static_cast<std::size_t>(std::max(lSeqLen, 0));
    unsigned char found = 0;
    for (std::int32_t i = 0; i < lNumSeq; ++i) {
        const std::string& seq = vSeq.at(static_cast<std::size_t>(i));
        // Later sequences are searched only before the best site so far, so on a tie the sequence
        // with the lower index is the one reported.
        const std::size_t end = std::min(first, seq.size());
        for (std::size_t k = 0; k < end; ++k)
            if (static_cast<unsigned char>(seq[k]) >= limit) {
                first = k;
                found = static_cast<unsigned char>(seq[k]);
                break;
            }
    }
    // Zero can stand for nothing found, because a recorded code is at least the table size.
    if (found) RefuseNonAACode(found, first);
}

std::vector<double> AADistMatrix(const SeqList& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen,
                                 std::int32_t iAADist) {
    return ForEachPairPacked(lNumSeq, [&](std::size_t i, std::size_t j) {
        return PAADist(vSeq.at(i), vSeq.at(j), lSeqLen, iAADist);
    });
}

void AADistToLast(const SeqList& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen, std::vector<double>& dblDist,
                  std::int32_t iAADist) {
    ForEachToLast(lNumSeq, dblDist, [&](std::size_t i, std::size_t j) {
        return PAADist(vSeq.at(i), vSeq.at(j), lSeqLen, iAADist);
    });
}

std::vector<double> AALogDetDistMatrix(const SeqList& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen) {
    // The residue counts depend on one sequence alone, so they are made once rather than for every
    // pair. This call also checks the indices and lengths, which the unchecked vSeq[i] below
    // relies on.
    const auto counts = ResidueCounts(vSeq, lNumSeq, lSeqLen);
    return ForEachPairPacked(lNumSeq, [&](std::size_t i, std::size_t j) {
        return GetParalinearDist(CountStdAAPairs(vSeq[i], vSeq[j]), counts[i], counts[j], 20);
    });
}

void AALogDetDistToLast(const SeqList& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen,
                        std::vector<double>& dblDist) {
    const auto counts = ResidueCounts(vSeq, lNumSeq, lSeqLen);
    ForEachToLast(lNumSeq, dblDist, [&](std::size_t i, std::size_t j) {
        return GetParalinearDist(CountStdAAPairs(vSeq[i], vSeq[j]), counts[i], counts[j], 20);
    });
}

// Pairs are counted to the end of the first string of each pair, whatever length is passed.
// Frequencies come from the pair matrix, so a residue facing a gap has no influence, unlike in
// AALogDetDistMatrix.
std::vector<double> AALake94DistMatrix(const SeqList& vSeq, std::int32_t lNumSeq, std::int32_t) {
    return ForEachPairPacked(lNumSeq, [&](std::size_t i, std::size_t j) {
        return ParalinearOfCounts(CountStdAAPairs(vSeq.at(i), vSeq.at(j)), 20);
    });
}

void AALake94DistToLast(const SeqList& vSeq, std::int32_t lNumSeq, std::int32_t, std::vector<double>& dblDist) {
    ForEachToLast(lNumSeq, dblDist, [&](std::size_t i, std::size_t j) {
        return ParalinearOfCounts(CountStdAAPairs(vSeq.at(i), vSeq.at(j)), 20);
    });
}

// The 64 x 64 matrix is sparse for short sequences. A codon that never occurs leaves an empty row
// or column, which makes the determinant zero and the distance kUndefinedDist.
std::vector<double> CodonLogDetDistMatrix(const SeqList& vSeq, std::int32_t lNumSeq, std::int32_t) {
    return ForEachPairPacked(lNumSeq,
                             [&](std::size_t i, std::size_t j) { return CodonParalinear(vSeq.at(i), vSeq.at(j)); });
}

void CodonLogDetDistToLast(const SeqList& vSeq, std::int32_t lNumSeq, std::int32_t, std::vector<double>& dblDist) {
    ForEachToLast(lNumSeq, dblDist, [&](std::size_t i, std::size_t j) { return CodonParalinear(vSeq.at(i), vSeq.at(j)); });
}

}  // namespace korvi::distance

#pragma once
// Site-by-site comparison of two aligned byte-coded nucleotide sequences: the
// 4 x 4 counts of ordered base pairs in the order A, G, C, U, their unordered
// sums, and counts of differences. A gap run in either sequence is passed
// over as a whole. Ambiguity codes are shared by base probabilities only when
// a pair has no site of two bases at all.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "numeric/Matrix.h"

namespace korvi::sequence {

using PairCounts = std::array<std::array<double, 4>, 4>;

// The probability of each base (rows A, G, C, U) given each ambiguity code
// (columns by byte value 0..89), from four frequencies in AGCU order, and
// the codes covered, "?BDHKMRSVWY". A code whose bases all have frequency 0
// keeps a zero row: it cannot be resolved, and such data stay countable.
struct AmbigBaseProb {
    std::string codes;
    numeric::Matrix prob;  // 4 x 90
};
AmbigBaseProb GetAmbigBaseProb(const std::array<double, 4>& freqAGCU);

// N (ordered pairs, first sequence's base first) and S (S(i, j) = N(i, j) +
// N(j, i) for i > j; other cells untouched) over sites 0..lNumSite-1;
// lNumSite becomes the number of compared sites.
void GetPairFreq(const std::string& seq1, const std::string& seq2, PairCounts& S, PairCounts& N,
                 std::int32_t& lNumSite, const AmbigBaseProb& ambig, char gap = '-');

// Differing sites among those where both sequences hold a base; lNumSite
// becomes the number of such sites.
std::int32_t CountDiffAmbig(const std::string& seq1, const std::string& seq2, std::int32_t& lNumSite);

// Differing sites, sites with '-' or '?' in either sequence left out (each
// lowers lNumSite); every other byte compared by its value.
std::int32_t CountDifferences(const std::string& seq1, const std::string& seq2, std::int32_t& lNumSite);

// N, S and lNumSite of a pairwise alignment whose gap runs count as
// pseudo-substitutions: each run's first gap site is spread over the eight
// transversion cells, its further gap sites over transitions and
// transversions in the proportion (Ts + 2) / (Ts + Tv + 3). No code is shared.
void GetPairFreqGapRuns(const std::string& seq1, const std::string& seq2, PairCounts& S, PairCounts& N,
                        std::int32_t& lNumSite, char gap = '-');

// Adds, for every listed pair (two sequence indices) and every window of two
// neighbouring sites where both sequences hold bases, the aligned
// dinucleotides d1, d2 (4 x first + second, A 0, C 1, G 2, U 3) to the
// symmetric 16 x 16 table: 2 at (d1, d1) when equal, else 1 at (d1, d2) and
// (d2, d1). nucCode[sequence][site] holds 0..3 for bases, 4 otherwise.
using DinucPairTable = std::array<std::array<std::int32_t, 16>, 16>;
void CountDinucSubstitutions(const std::vector<std::vector<std::uint8_t>>& nucCode, std::int32_t lSeqLen,
                             const std::vector<std::array<std::int32_t, 2>>& pairs, DinucPairTable& table);

// The dinucleotide substitution table of the chosen pairs: the counts of
// CountDinucSubstitutions over the involved sequences (bases A, C, G, U;
// any other letter stops a dinucleotide), labelled AA ... TT, one decimal,
// "DiNuc" in the corner.
std::string DinucSubstitutionReport(const std::vector<std::string>& seqs, std::int32_t lSeqLen,
                                    const std::vector<std::array<std::int32_t, 2>>& pairs,
                                    const std::vector<std::int32_t>& involved);

// The unordered sums of N below the diagonal.
void FillPairSums(const PairCounts& N, PairCounts& S);

// Every sequence of an aligned set as bit masks of its four bases, so that
// the pair counts of two sequences cost a few AND and bit-count operations
// per 64 sites. Gives the same N as GetPairFreq, which it calls for the
// pairs without any site of two bases (where ambiguity codes are shared).
class NucPairCounter {
public:
    // The code that counts the masks: compiled for the population count
    // instruction (where the processor lacks it, plain), or plain; both give
    // the same counts.
    enum class Kernel { Popcnt, Plain };
    NucPairCounter(const std::vector<std::string>& seqs, std::int32_t count, std::int32_t length,
                   const AmbigBaseProb& ambig, Kernel kernel = Kernel::Popcnt);
    // N, S and the compared-site count of sequences i and j (i first).
    void Count(std::size_t i, std::size_t j, PairCounts& S, PairCounts& N, std::int32_t& L) const;
    // CountDiffAmbig of sequences i and j.
    std::int32_t CountDiff(std::size_t i, std::size_t j, std::int32_t& L) const;

private:
    using RawCounts = std::array<std::array<std::uint64_t, 4>, 4>;
    RawCounts Raw(std::size_t i, std::size_t j) const;
    const std::vector<std::string>& seqs_;
    std::int32_t length_;
    std::size_t words_;
    const AmbigBaseProb& ambig_;
    bool popcnt_;
    std::vector<std::uint64_t> masks_;  // per sequence: 4 x words_ (A, G, C, U)
    const std::uint64_t* Mask(std::size_t seq, int base) const {
        return masks_.data() + (seq * 4 + static_cast<std::size_t>(base)) * words_;
    }
};

}  // namespace korvi::sequence

#pragma once
// Base counts and frequencies of byte-coded nucleotide sequences (upper-case
// text, one byte per site). The bases are A, C, G and U: thymine counts only
// when written U. The ambiguity codes R, Y, K, M, S, W, B, D, H, V and '?'
// are shared in equal parts among the bases they stand for; every other
// byte (N, T, '-', ...) is not counted. A byte of 90 or more (lower case,
// 'Z') raises error 9 before anything is written.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korvi {
class ProgressSink;
}

namespace korvi::sequence {

// Base orders of four-element arrays.
enum class BaseOrder { ACGU, AGCU };

// Pooled frequencies of sites 0..lengths[i]-1 of sequences 0..count-1
// (one length for all when `lengths` holds a single entry). Returns false,
// with `freq` unchanged, when no base and no code was counted.
bool GetBaseFreqAmbig(const std::vector<std::string>& seqs, std::int32_t count,
                      const std::vector<std::int32_t>& lengths, std::array<double, 4>& freq, BaseOrder order);

// The base counts (shares included) of every byte of one sequence.
void CountBasesAmbig(const std::string& seq, std::array<double, 4>& counts, BaseOrder order);

// Base counts of one sequence in the order A, C, G, U with equal shares of
// the codes; with `dinuc` the 4 x 4 counts of neighbouring bases as well.
void GetPairFreqIUPAC(const std::string& seq, std::array<double, 4>& baseCnt,
                      std::array<std::array<double, 4>, 4>* dinuc = nullptr);

// Base frequencies (A, C, G, U) over the variable sites of an alignment:
// only base letters are counted, but a site whose sequences differ only by
// other bytes is variable all the same. False, `freq` unchanged, when no
// variable site holds a base.
bool GetVarSiteBaseFreq(const std::vector<std::string>& seqs, std::int32_t count, std::int32_t length,
                        std::array<double, 4>& freq);

// The part of each base (A, C, G, U) that one occurrence of a byte adds to a
// site count when codes are resolved by base frequencies: a base gives 1 to
// itself, '?' the frequencies themselves, every other code f(b) over the sum
// of f over its bases. Codes whose bases all have frequency 0, and bytes that
// are no code, add nothing.
using SiteBaseShares = std::array<std::array<double, 4>, 90>;
SiteBaseShares BuildSiteBaseShares(const std::array<double, 4>& freqACGU);

// Per site (row) the counts of A, C, G, U (columns) over sequences
// 0..count-1, sites 0..length-1, codes resolved by `shares`. The shares are
// passed by every call, so that no count can use another data set's.
std::vector<std::array<double, 4>> GetSiteBaseCountAmbig(const std::vector<std::string>& seqs, std::int32_t length,
                                                         std::int32_t count, const SiteBaseShares& shares);

// The per-sequence tables of the nucleotide frequency report: base counts
// (A, C, G, U, codes shared equally), their sum, GC and GT percent, and on
// request the 16 dinucleotide counts (AA, AC, ..., UU) and the raw counts of
// the 15 letters "ACGURYKMSWBDHV?".
struct NucDinucTables {
    std::vector<double> nucSum;
    std::vector<std::array<double, 4>> nucCount;
    std::vector<double> gc;
    std::vector<double> gt;
    std::vector<double> dinucSum;
    std::vector<std::array<double, 16>> dinucCount;
    std::vector<std::array<std::int32_t, 15>> codeCount;
};
inline constexpr char kNucCodeLetters[] = "ACGURYKMSWBDHV?";

// Counts every sequence on its own. A sequence with a byte of 90 or more, an
// empty one, or one without any counted base raises a RunError naming it
// (9, 9 and 6), before its percentages could be divided by zero.
NucDinucTables CountNucDinucAmbig(const std::vector<std::string>& seqs, const std::vector<std::string>& names,
                                  bool bKeepAmbiguous, bool bDinuc, ProgressSink* progress = nullptr);

// A refusal naming the byte and its site unless every byte of
// seq[0..length-1] is below 90 (the letters up to Y of the nucleotide codes,
// gaps and marks); a sequence shorter than length is refused too.
void RequireNucBytes(const std::string& seq, std::size_t length, const char* source);
// The refusal of a byte the nucleotide counts cannot take, at a 0-based site.
[[noreturn]] void RefuseNucByte(char byte, std::size_t site, const char* source);

}  // namespace korvi::sequence

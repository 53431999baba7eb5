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

// Error 9 naming the byte and its site unless every byte of seq[0..length-1]
// is below 90.
void RequireNucBytes(const std::string& seq, std::size_t length, const char* source);

}  // namespace korvi::sequence

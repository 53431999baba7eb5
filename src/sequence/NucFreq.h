#pragma once
// Base and neighbouring-base counts of one nucleotide sequence, ambiguity
// codes shared out in equal parts among the bases they stand for.

#include <array>
#include <string_view>

namespace korvi::sequence {

using BasePairCounts = std::array<std::array<double, 4>, 4>;

// baseCounts[0..3] = the counts of A, C, G, U, each of R, Y, K, M, S, W adding
// 1/2, each of B, D, H, V 1/3 and "?" 1/4 to every base it stands for; other
// codes (T, N, gaps) are not counted. With `pairs`, pairs(x, y) counts base x
// immediately followed by base y, a pair of codes sharing 1/(n_x n_y) among
// its base pairs; a pair with an uncounted code is dropped. Entries of
// baseCounts past 3 stay as they were. An empty sequence or a code of 90 or
// more raises error 9 before anything is written.
void GetPairFreqIUPAC(std::string_view sequence, double* baseCounts, BasePairCounts* pairs = nullptr);

}  // namespace korvi::sequence

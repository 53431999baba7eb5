#pragma once
// The pair loops shared by the all-pairs distance drivers: the packed lower
// triangle in the order (1,0), (2,0), (2,1), (3,0), ..., the later sequence
// of each pair first, with the Host's progress bar moved once per row and a
// Stop seen between rows: thousands of sequences take seconds.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/CancelRequest.h"
#include "foundation/Host.h"
#include "numeric/Matrix.h"

namespace korvi::distance {

// The packed index of the pair (i, j), i > j.
constexpr std::size_t PackedIndex(std::size_t i, std::size_t j) noexcept { return i * (i - 1) / 2 + j; }

// distance(i, j) for every pair, packed. The caller's output is built only
// when every pair is done.
template <class PairDistance>
std::vector<double> ForEachPairPacked(std::int32_t count, PairDistance&& distance) {
    const std::size_t n = count < 2 ? 0 : static_cast<std::size_t>(count);
    std::vector<double> packed(n < 2 ? 0 : n * (n - 1) / 2);
    ProgressSink& bar = host().progress();
    bar.setRange(0, static_cast<double>(n));
    std::size_t k = 0;
    for (std::size_t i = 1; i < n; ++i) {
        ThrowIfCancelled("ForEachPairPacked");
        for (std::size_t j = 0; j < i; ++j) packed[k++] = distance(i, j);
        bar.setValue(static_cast<double>(i));
    }
    bar.setValue(0);
    return packed;
}

// distance(i, last) for i = 0..count-2 into dblDist[0..count-2].
template <class PairDistance>
void ForEachToLast(std::int32_t count, std::vector<double>& dblDist, PairDistance&& distance) {
    if (count < 2) return;
    const std::size_t last = static_cast<std::size_t>(count) - 1;
    if (dblDist.size() < last) dblDist.resize(last);
    for (std::size_t i = 0; i < last; ++i) dblDist[i] = distance(i, last);
}

// The square form of a packed vector: (i, j), i > j, filled, zeros elsewhere.
numeric::Matrix PackedToLowerSquare(const std::vector<double>& packed, std::int32_t count);

}  // namespace korvi::distance

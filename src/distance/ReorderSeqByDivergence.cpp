/*
 * Derives one index order from a single packed distance matrix and applies it to each parallel
 * vector, so that entry k still describes the same sequence in all of them.
 */
#include "distance/ReorderSeqByDivergence.h"

#include <algorithm>
#include <numeric>

#include "distance/PairLoop.h"
#include "distance/mGenDistNuc.h"

namespace korvi::distance {
namespace {

// An index may occur in order only once, since its item is moved out; items past order.size() keep
// their places.
template <class T>
void Permute(std::vector<T>& items, const std::vector<std::size_t>& order) {
    std::vector<T> moved;
    moved.reserve(items.size());
    for (std::size_t k : order) moved.push_back(std::move(items[k]));
    for (std::size_t k = order.size(); k < items.size(); ++k) moved.push_back(std::move(items[k]));
    items = std::move(moved);
}

}  // namespace

void ReorderSeqByDivergence(std::vector<std::string>& sSeq, std::vector<std::string>& sSeqName, std::int32_t lNumSeq,
                            std::int32_t lSeqLen, std::vector<std::string>* sTextSeq) {
    if (lNumSeq < 3) return;
    const std::size_t n = static_cast<std::size_t>(lNumSeq);
    const auto d = K80DistMatrix(sSeq, lNumSeq, lSeqLen);
    const auto dist = [&](std::size_t a, std::size_t b) { return a == b ? 0.0 : d[a > b ? PackedIndex(a, b) : PackedIndex(b, a)]; };
    double largest = 0.0;
    std::size_t first = 0, second = 0;
    // The strict comparison keeps the first pair met among equals.
    for (std::size_t i = 1; i < n; ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (d[PackedIndex(i, j)] > largest) {
                largest = d[PackedIndex(i, j)];
                first = j;
                second = i;
            }
    // Here first and second are both still 0, so going on would put index 0 in the order twice.
    if (largest == 0.0) return;
    std::vector<std::size_t> others;
    for (std::size_t k = 0; k < n; ++k)
        if (k != first && k != second) others.push_back(k);
    // Equal sums keep their input order; with first 0, second 3 and sums 0.5 and 0.7 for 1 and 2,
    // the order becomes 0, 3, 2, 1.
    std::stable_sort(others.begin(), others.end(), [&](std::size_t a, std::size_t b) {
        return dist(a, first) + dist(a, second) > dist(b, first) + dist(b, second);
    });
    std::vector<std::size_t> order{first, second};
    order.insert(order.end(), others.begin(), others.end());
    Permute(sSeq, order);
    Permute(sSeqName, order);
    if (sTextSeq) Permute(*sTextSeq, order);
}

}  // namespace korvi::distance

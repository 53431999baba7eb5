#pragma once
// A distance matrix as it travels from the analyses that measure distances to
// the tree builders: the taxon names and one distance per pair, packed as the
// lower triangle read row after row, (1,0), (2,0), (2,1), (3,0), ... Every
// producer fills one, the distance-method window carries it, and every
// builder reads it, so no one converts between packed and square by hand.

#include <cstddef>
#include <string>
#include <vector>

#include "numeric/Matrix.h"

namespace korvi::numeric {

// The position of the pair (i, j), i > j, in the packed lower triangle.
constexpr std::size_t PairIndex(std::size_t i, std::size_t j) noexcept { return i * (i - 1) / 2 + j; }

// The number of pairs among n taxa.
constexpr std::size_t PairCount(std::size_t n) noexcept { return n < 2 ? 0 : n * (n - 1) / 2; }

// Calls swap(p, q) for every two packed positions whose distances trade
// places when taxon `taxon` (0 < taxon < n) trades places with taxon 0.
template <class Swap>
void ForEachPairSwapToFirst(std::size_t n, std::size_t taxon, Swap&& swap) {
    for (std::size_t i = 1; i < taxon; ++i) swap(PairIndex(i, 0), PairIndex(taxon, i));
    for (std::size_t i = taxon + 1; i < n; ++i) swap(PairIndex(i, 0), PairIndex(i, taxon));
}

class DistMatrix {
public:
    DistMatrix() = default;
    // The named taxa, every distance 0.
    explicit DistMatrix(std::vector<std::string> names);
    // Raises error 9 unless `packed` holds one distance per pair of names.
    DistMatrix(std::vector<std::string> names, std::vector<double> packed);
    // The lower triangle of `square` (first index larger); the diagonal and
    // the upper triangle are not read. Error 9 when `square` has fewer rows
    // or columns than there are names.
    static DistMatrix FromSquare(std::vector<std::string> names, const Matrix& square);

    int count() const noexcept { return static_cast<int>(names_.size()); }
    const std::vector<std::string>& names() const noexcept { return names_; }
    const std::vector<double>& packed() const noexcept { return packed_; }

    // The distance of taxa i and j in either order, 0 for i == j.
    double operator()(std::size_t i, std::size_t j) const noexcept {
        return i == j ? 0.0 : packed_[i > j ? PairIndex(i, j) : PairIndex(j, i)];
    }
    // The distance of the pair at packed position k; error 9 outside.
    double& pair(std::size_t k);

    // count() x count(), symmetric, 0 on the diagonal.
    Matrix ToSquare() const;

    // Taxon `taxon` trades places with taxon 0: its name and its distances.
    // Error 9 when there is no such taxon.
    void SwapTaxonToFirst(int taxon);

    bool operator==(const DistMatrix&) const = default;

private:
    std::vector<std::string> names_;
    std::vector<double> packed_;
};

}  // namespace korvi::numeric

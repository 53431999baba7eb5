/*
 * Stores one distance per pair of taxa in a packed triangle and converts it from and to a square
 * matrix. PairIndex ties each pair to its place, so building, expanding and swapping agree on one
 * order. That holds only while packed_ has PairCount(names_.size()) elements.
 */
#include "numeric/DistMatrix.h"

#include <utility>

#include "foundation/RaiseError.h"

namespace korvi::numeric {

DistMatrix::DistMatrix(std::vector<std::string> names)
    : names_(std::move(names)), packed_(PairCount(names_.size()), 0.0) {}

DistMatrix::DistMatrix(std::vector<std::string> names, std::vector<double> packed)
    : names_(std::move(names)), packed_(std::move(packed)) {
    // The members are tested because the parameters have been moved from.
    if (packed_.size() != PairCount(names_.size())) RaiseError(errnum::SubscriptOutOfRange, "DistMatrix");
}

DistMatrix DistMatrix::FromSquare(std::vector<std::string> names, const Matrix& square) {
    DistMatrix result(std::move(names));
    const std::size_t n = result.names_.size();
    if (square.rows() < n || square.cols() < n) RaiseError(errnum::SubscriptOutOfRange, "DistMatrix");
    // Pair (3, 1) goes to position 3 * 2 / 2 + 1 = 4.
    for (std::size_t i = 1; i < n; ++i)
        for (std::size_t j = 0; j < i; ++j) result.packed_[PairIndex(i, j)] = square(i, j);
    return result;
}

double& DistMatrix::pair(std::size_t k) {
    if (k >= packed_.size()) RaiseError(errnum::SubscriptOutOfRange, "DistMatrix");
    return packed_[k];
}

Matrix DistMatrix::ToSquare() const {
    const std::size_t n = names_.size();
    Matrix square(n, n, 0.0);
    for (std::size_t i = 1; i < n; ++i)
        for (std::size_t j = 0; j < i; ++j) square(i, j) = square(j, i) = packed_[PairIndex(i, j)];
    return square;
}

void DistMatrix::SwapTaxonToFirst(int taxon) {
    if (taxon < 0 || static_cast<std::size_t>(taxon) >= names_.size())
        RaiseError(errnum::SubscriptOutOfRange, "SwapTaxonToFirst");
    if (taxon == 0) return;
    // With 4 taxa and taxon 2, positions 0 and 2 trade, as do 3 and 5; position 1, the pair (2,
    // 0), stays.
    ForEachPairSwapToFirst(names_.size(), static_cast<std::size_t>(taxon),
                           [this](std::size_t p, std::size_t q) { std::swap(packed_[p], packed_[q]); });
    std::swap(names_[0], names_[static_cast<std::size_t>(taxon)]);
}

}  // namespace korvi::numeric

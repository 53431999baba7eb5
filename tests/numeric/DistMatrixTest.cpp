/*
 * Checks a symmetric distance matrix that stores each pair once, in the order of the lower
 * triangle read row by row. The tests go from packed values to the square form and back, try
 * shapes and indices that do not fit, and move each taxon to the front. Since a swap changes
 * indices, distances are then compared by name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "NumericTestUtil.h"
#include "foundation/RaiseError.h"
#include "numeric/DistMatrix.h"

namespace korvi::numeric {
namespace {

const std::vector<std::string> kABCD{"a", "b", "c", "d"};

TEST(DistMatrix, PackedOrderAndTheSquareForm) {
    EXPECT_EQ(PairCount(0), 0u);
    EXPECT_EQ(PairCount(1), 0u);
    EXPECT_EQ(PairCount(5), 10u);
    const DistMatrix d(kABCD, {1, 2, 3, 4, 5, 6});
    // For i > j the packed index is i * (i - 1) / 2 + j: pair (3, 1) gives 3 + 1 = 4 and so holds
    // the fifth value, 5.
    const std::pair<int, int> rowWise[] = {{1, 0}, {2, 0}, {2, 1}, {3, 0}, {3, 1}, {3, 2}};
    for (std::size_t k = 0; k < 6; ++k) {
        const auto [i, j] = rowWise[k];
        EXPECT_EQ(PairIndex(i, j), k);
        EXPECT_EQ(d(i, j), k + 1.0);
        EXPECT_EQ(d(j, i), k + 1.0);
    }
    EXPECT_EQ(d(2, 2), 0.0);
    EXPECT_EQ(d.ToSquare(), (Matrix{{0, 1, 2, 4}, {1, 0, 3, 5}, {2, 3, 0, 6}, {4, 5, 6, 0}}));
    EXPECT_EQ(DistMatrix::FromSquare(kABCD, d.ToSquare()), d);

    // Only the lower triangle of a square is read.
    Matrix square = d.ToSquare();
    // One cell above the diagonal and one on it are spoiled; the matrix read back must not change.
    square(0, 3) = 99;
    square(1, 1) = -7;
    EXPECT_EQ(DistMatrix::FromSquare(kABCD, square), d);
    EXPECT_EQ(DistMatrix(kABCD).packed(), std::vector<double>(6, 0.0));
}

TEST(DistMatrix, ShapesThatDoNotFitRaiseError9) {
    // Four names need 6 packed values, so 5 are too few. Likewise a 3 by 4 matrix is not square,
    // pair 6 is one past the last index 5, and taxa run from 0 to 3.
    EXPECT_EQ(test::Raised([] { DistMatrix(kABCD, {1, 2, 3, 4, 5}); }).number, errnum::SubscriptOutOfRange);
    EXPECT_EQ(test::Raised([] { DistMatrix::FromSquare(kABCD, Matrix(3, 4)); }).number, errnum::SubscriptOutOfRange);
    EXPECT_EQ(test::Raised([] { DistMatrix(kABCD).pair(6); }).number, errnum::SubscriptOutOfRange);
    for (int taxon : {-1, 4})
        EXPECT_EQ(test::Raised([taxon] { DistMatrix(kABCD).SwapTaxonToFirst(taxon); }).number, errnum::SubscriptOutOfRange);
}

// Whatever taxon comes first, every two names keep their distance.
TEST(DistMatrix, SwapTaxonToFirstKeepsEveryPairsDistance) {
    const std::vector<std::string> names{"a", "b", "c", "d", "e"};
    const DistMatrix original(names, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    const auto distance = [](const DistMatrix& d, const std::string& x, const std::string& y) {
        const auto& n = d.names();
        // A name that is absent would yield the index one past the end, so x and y must both be in
        // the matrix.
        const auto at = [&n](const std::string& name) { return std::find(n.begin(), n.end(), name) - n.begin(); };
        return d(at(x), at(y));
    };
    for (int taxon = 0; taxon < 5; ++taxon) {
        DistMatrix d = original;
        d.SwapTaxonToFirst(taxon);
        EXPECT_EQ(d.names()[0], names[taxon]);
        for (const auto& x : names)
            for (const auto& y : names) EXPECT_EQ(distance(d, x, y), distance(original, x, y)) << taxon;
        // A swap is its own inverse, so the same call again restores names and distances. Rotating
        // the names instead would fail here from taxon 2 on.
        d.SwapTaxonToFirst(taxon);
        EXPECT_EQ(d, original);
    }
}

}  // namespace
}  // namespace korvi::numeric

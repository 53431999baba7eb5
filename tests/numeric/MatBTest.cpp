/*
 * Checks matrix products, determinant, marginal sums, packed distance tables and small element
 * functions against values worked by hand or against the product from the test utilities. Several
 * routines take counts apart from the matrix size, so some inputs are larger than the block in
 * use, which shows whether the rest is left alone. Where a product fails, the tests also check
 * that the result argument keeps its old contents.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "NumericTestUtil.h"
#include "numeric/DistMatrix.h"
#include "numeric/Graphics.h"
#include "numeric/MatB.h"
#include "numeric/MathOnly.h"
#include "numeric/Trigonometry.h"
#include "support/RunErrorChecks.h"

namespace korvi::numeric {
namespace {

using testing::MatrixNear;

TEST(MatMult, FillsOnlyTheProductBlockOfALargerResult) {
    Matrix A{{1, 2}, {3, 4}};
    Matrix B{{5, 6}, {7, 8}};
    // The -1 border would show a write outside the 2 x 2 block; inside, the first element is 1*5 +
    // 2*7 = 19.
    Matrix C(3, 3, -1.0);
    MatMult(A, B, C, 2, 2, 2);
    EXPECT_TRUE(MatrixNear(C, Matrix{{19, 22, -1}, {43, 50, -1}, {-1, -1, -1}}, 0));
}

TEST(MatMult, CountsBeyondTheMatrixRaiseSubscriptError) {
    // C cannot hold the 2 x 2 product. Its one element must survive, so the error has to come
    // before that element is written.
    Matrix A(2, 2), B(2, 2), C(1, 1, 7.0);
    EXPECT_TRUE_ERROR(MatMult(A, B, C, 2, 2, 2), errnum::SubscriptOutOfRange);
    EXPECT_EQ(C(0, 0), 7.0);
}

TEST(MatMultTranspose, ShapesOfBothProducts) {
    Matrix C;
    // With true the product is A'B, 3 x 2 with 5*1*2 = 10 in each place; with false it is AB', 5 x
    // 4 with 3*1*2 = 6. C takes the shape of the product.
    MatMultTranspose(Matrix(5, 3, 1.0), Matrix(5, 2, 2.0), C, true);
    EXPECT_EQ(C.rows(), 3u);
    EXPECT_EQ(C.cols(), 2u);
    EXPECT_EQ(C(2, 1), 10.0);
    MatMultTranspose(Matrix(5, 3, 1.0), Matrix(4, 3, 2.0), C, false);
    EXPECT_EQ(C.rows(), 5u);
    EXPECT_EQ(C.cols(), 4u);
    EXPECT_EQ(C(4, 3), 6.0);
    Matrix A{{1, 2}, {3, 4}, {5, 6}};
    MatMultTranspose(A, A, C, true);
    EXPECT_TRUE(MatrixNear(C, Matrix{{35, 44}, {44, 56}}, 0));
}

TEST(MatMultTranspose, MismatchRaisesErrorOneAndLeavesResult) {
    Matrix C{{9}};
    const CaughtError e = test::Raised([&] {
        MatMultTranspose(Matrix(5, 3), Matrix(4, 2), C, true);
    });
    EXPECT_EQ(e.number, errnum::UserDefined);
    EXPECT_EQ(e.source, "MatMultTranspose");
    EXPECT_EQ(e.description, "Can't do A'B because RowDimA <> RowDimB");
    EXPECT_EQ(C, Matrix{{9}});
    EXPECT_TRUE_ERROR(MatMultTranspose(Matrix(5, 3), Matrix(4, 2), C, false));
}

TEST(MatMultTranspose, MismatchInsideAHandlerStillStopsTheCaller) {
    Matrix C{{9}};
    test::WhileHandling({53, "ReadFile", "File not found", ""}, [&] {
        const CaughtError e = test::Raised([&] { MatMultTranspose(Matrix(5, 3), Matrix(4, 2), C, false); });
        // The message is searched for, not compared, so text added around it does no harm.
        EXPECT_NE(e.description.find("Can't do AB' because ColDimA <> ColDimB"), std::string::npos)
            << "a stale result must not be used";
    });
    EXPECT_EQ(C, Matrix{{9}});
}

TEST(MatMultSelfTranspose, OuterAndInnerAreExactlySymmetric) {
    std::mt19937_64 rng(3);
    const Matrix A = testing::RandomMatrix(4, 3, rng);
    Matrix C;
    MatMultSelfTranspose(A, 4, 3, true, C);
    EXPECT_TRUE(MatrixNear(C, testing::Product(A, testing::Transposed(A)), 1e-14));
    // Equality here has no tolerance, unlike the product above: the two halves may not differ even
    // by rounding.
    EXPECT_EQ(C, testing::Transposed(C));
    MatMultSelfTranspose(A, 4, 3, false, C);
    EXPECT_TRUE(MatrixNear(C, testing::Product(testing::Transposed(A), A), 1e-14));
    EXPECT_EQ(C, testing::Transposed(C));
}

TEST(MatDeterminant, Cases) {
    bool singular = false;
    EXPECT_EQ(MatDeterminant(testing::Identity(3), 3, singular), 1.0);
    EXPECT_FALSE(singular);
    // One row exchange turns this matrix into the identity, and the exchange flips the sign.
    EXPECT_EQ(MatDeterminant(Matrix{{0, 1}, {1, 0}}, 2, singular), -1.0);
    EXPECT_NEAR(MatDeterminant(Matrix{{2, 1, 3}, {0, -1, 4}, {1, 2, 5}}, 3, singular), -19.0, 1e-12);
    EXPECT_FALSE(singular);
    EXPECT_EQ(MatDeterminant(Matrix{{1, 2}, {0, 0}}, 2, singular), 0.0);
    EXPECT_TRUE(singular);
    singular = false;
    // The true determinant, 1e-71, would fit a double, but a pivot this small counts as zero.
    EXPECT_EQ(MatDeterminant(Matrix{{1e-35, 0}, {0, 1e-36}}, 2, singular), 0.0);
    EXPECT_TRUE(singular);
    // The flag is never cleared, even for a regular matrix.
    EXPECT_EQ(MatDeterminant(testing::Identity(2), 2, singular), 1.0);
    EXPECT_TRUE(singular);
    const Matrix M{{4, 7}, {2, 6}};
    Matrix copy = M;
    singular = false;
    EXPECT_NEAR(MatDeterminant(copy, 2, singular), 10.0, 1e-12);
    EXPECT_EQ(copy, M);
}

TEST(MatrixMarginals, AddsOntoTotalsAndGrandTotalIsTheirSum) {
    const Matrix M{{1, 2}, {3, 4}};
    std::vector<double> rows{10, 20}, cols{0, 0};
    double grand = 99;
    // The rows become 10 + 3 and 20 + 7. The grand total 40 is the sum of these row totals, start
    // values included, and replaces the 99; the columns add up to only 10.
    MatrixMarginals(M, 2, 2, rows, cols, grand);
    EXPECT_EQ(rows, (std::vector<double>{13, 27}));
    EXPECT_EQ(cols, (std::vector<double>{4, 6}));
    EXPECT_EQ(grand, 40.0);
}

// Each value spells its own position: taxa 3 and 2 in matrix 1 give 132, so a misplaced element
// tells where it came from. This holds while taxon numbers stay below 10.
Matrix PackedDistances(int nTaxa, int nMatrices) {
    Matrix d(PairCount(nTaxa), nMatrices);
    for (int i = 1; i < nTaxa; ++i)
        for (int j = 0; j < i; ++j)
            for (int m = 0; m < nMatrices; ++m) d(PairIndex(i, j), m) = 10 * i + j + 100 * m;
    return d;
}

TEST(SwapTaxonToFirst, ExchangesTheTwoTaxaInEveryMatrix) {
    const Matrix original = PackedDistances(4, 2);
    Matrix d = original;
    SwapTaxonToFirst(d, 4, 2, 0);
    EXPECT_EQ(d, original);
    // Taxa 0 and 2 trade places: a pair holding one of them swaps with the pair holding the other,
    // while pairs with both or neither stay.
    SwapTaxonToFirst(d, 4, 2, 2);
    for (int m = 0; m < 2; ++m) {
        EXPECT_EQ(d(0, m), original(2, m));  // (1,0) <-> (2,1)
        EXPECT_EQ(d(2, m), original(0, m));
        EXPECT_EQ(d(3, m), original(5, m));  // (3,0) <-> (3,2)
        EXPECT_EQ(d(5, m), original(3, m));
        EXPECT_EQ(d(1, m), original(1, m));  // (2,0) stays
        EXPECT_EQ(d(4, m), original(4, m));  // (3,1) stays
    }
    SwapTaxonToFirst(d, 4, 2, 2);
    EXPECT_EQ(d, original);
}

TEST(ElementRoutines, ExtremesCopiesAndScales) {
    const Matrix M{{3, -2, 8}, {5, 9, -7}, {1, 1, 1}};
    EXPECT_EQ(MatMin(M, 2, 3), -7.0);
    EXPECT_EQ(MatMax(M, 2, 2), 9.0);
    // With a count of zero the result is the first element, M(0, 0).
    EXPECT_EQ(MatMin(M, 0, 3), 3.0);
    EXPECT_EQ(MatMax(M, 2, 0), 3.0);
    EXPECT_EQ(TriangleMax(M, 2), 9.0);  // 8 above the diagonal is ignored
    EXPECT_TRUE(MatrixNear(TransposeToDouble(M, 2, 3), Matrix{{3, 5}, {-2, 9}, {8, -7}}, 0));
    EXPECT_TRUE(MatrixNear(ScaleToDouble(M, 1, 2, 0.5), Matrix{{1.5, -1}}, 0));
    EXPECT_TRUE(MatrixNear(RowScaleToDouble(M, 2, 2, {2, -1}), Matrix{{6, -4}, {-5, -9}}, 0));
}

TEST(ElementRoutines, LogarithmsAndArcCos) {
    EXPECT_NEAR(ArcCos(0), std::numbers::pi / 2, 1e-15);
    EXPECT_NEAR(ArcCos(0.5), std::numbers::pi / 3, 1e-15);
    EXPECT_NEAR(ArcCos(-0.5), 2 * std::numbers::pi / 3, 1e-15);
    EXPECT_NEAR(Log2(8), 3, 1e-15);
    EXPECT_NEAR(Log10(1000), 3, 1e-15);
    for (double bad : {1.0, -1.0, 1.5}) {
        // The end points raise division by zero and 1.5 an invalid call, so a caller cannot expect
        // 0 or pi at 1 and -1.
        EXPECT_TRUE_ERROR(ArcCos(bad), bad == 1.5 ? errnum::InvalidCall : errnum::DivisionByZero) << bad;
    }
    EXPECT_TRUE_ERROR(Log2(0));
}

}  // namespace
}  // namespace korvi::numeric

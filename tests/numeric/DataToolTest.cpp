/*
 * Checks standardising, random permutations, rescaling and shortest paths on small inputs whose
 * answers can be worked by hand, then chains several library routines into one Procrustes fit.
 * Most routines here change their argument in place, so a test that needs the earlier values
 * builds a new matrix. The two column helpers recompute mean and standard deviation independently
 * of the code under test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

#include "NumericTestUtil.h"
#include "foundation/Host.h"
#include "foundation/Random.h"
#include "numeric/DataTool.h"
#include "numeric/KoNumRec.h"
#include "numeric/MatB.h"
#include "numeric/NumRecKeltaro.h"
#include "support/RunErrorChecks.h"

namespace korvi::numeric {
namespace {

using testing::MatrixNear;

double ColumnMean(const Matrix& M, int c) {
    double s = 0;
    for (std::size_t r = 0; r < M.rows(); ++r) s += M(r, c);
    return s / M.rows();
}

// Sample standard deviation, with divisor n - 1, so the matrix needs at least two rows.
double ColumnSd(const Matrix& M, int c) {
    const double mean = ColumnMean(M, c);
    double s = 0;
    for (std::size_t r = 0; r < M.rows(); ++r) s += (M(r, c) - mean) * (M(r, c) - mean);
    return std::sqrt(s / (M.rows() - 1));
}

TEST(StandardizeMatrix, ColumnsGetMeanZeroAndSdOne) {
    Matrix M{{1, 10}, {2, 30}, {6, 20}};
    StandardizeMatrix(M, 3, 2, true);
    for (int c = 0; c < 2; ++c) {
        EXPECT_NEAR(ColumnMean(M, c), 0, 1e-15);
        EXPECT_NEAR(ColumnSd(M, c), 1, 1e-15);
    }
    // This is the first matrix turned on its side. With the flag false each row is standardised,
    // and the result must be the transpose of M, which by now holds standardised values.
    Matrix rows{{1, 2, 6}, {10, 30, 20}};
    StandardizeMatrix(rows, 2, 3, false);
    EXPECT_TRUE(MatrixNear(rows, testing::Transposed(M), 1e-15));
}

TEST(StandardizeMatrix, ManyRowsDoNotOverflowTheVarianceDivisor) {
    // 50000 * 49999 is 2,499,950,000, above the 32-bit limit of 2,147,483,647.
    const int rows = 50000;  // rows * (rows - 1) is beyond 32 bits
    Matrix M(rows, 1);
    for (int r = 0; r < rows; ++r) M(r, 0) = r % 7;
    StandardizeMatrix(M, rows, 1, true);
    EXPECT_NEAR(ColumnMean(M, 0), 0, 1e-12);
    EXPECT_NEAR(ColumnSd(M, 0), 1, 1e-12);
}

TEST(StandardizeMatrix, NoSpreadRaisesAndLeavesTheRestAsItWas) {
    // Column 0 has mean 3 and standard deviation 2, so its 1 becomes -1 before the constant column
    // 1 raises the error. Column 2 is then never reached and keeps its 9. 0.3 has no exact binary
    // form, so summing the constant column can itself round.
    Matrix M{{1, 0.3, 5}, {3, 0.3, 6}, {5, 0.3, 9}};
    EXPECT_TRUE_ERROR(StandardizeMatrix(M, 3, 3, true), errnum::DivisionByZero);
    EXPECT_NEAR(M(0, 0), -1, 1e-15);  // done before the failure
    EXPECT_EQ(M(0, 1), 0.3);
    EXPECT_EQ(M(2, 2), 9.0);
    // One row leaves n - 1 = 0 as the divisor, so this raises too.
    Matrix single{{1, 2}};
    EXPECT_TRUE_ERROR(StandardizeMatrix(single, 1, 2, true));
}

TEST(StandardizeMatrixMissing, PresentValuesOnly) {
    Matrix M{{1, 5}, {-1, -1}, {3, 7}};
    StandardizeMatrixMissing(M, 3, 2, true, -1, nullptr);
    // Column 0 has 1 and 3 present: mean 2, variance (1 + 1) / 1 = 2, so the values become
    // -1/sqrt(2) and 1/sqrt(2), which is sqrt(0.5) in size. Column 1, with 5 and 7, gives the
    // same.
    const double r = std::sqrt(0.5);
    EXPECT_TRUE(MatrixNear(M, Matrix{{-r, -r}, {-1, -1}, {r, r}}, 1e-15));

    Matrix lonely{{2, 1}, {-1, 2}, {-1, 3}};
    StandardizeMatrixMissing(lonely, 3, 2, true, -1, nullptr);
    EXPECT_EQ(lonely(0, 0), 2.0);  // one present value: unchanged
    EXPECT_NEAR(lonely(2, 1), 1.0, 1e-15);

    Matrix byRow{{1, -9, 2, 6}, {4, 4, -9, 1}};
    StandardizeMatrixMissing(byRow, 2, 4, false, -9, nullptr);
    for (int r2 = 0; r2 < 2; ++r2) {
        std::vector<double> present;
        for (int c = 0; c < 4; ++c)
            if (byRow(r2, c) != -9) present.push_back(byRow(r2, c));
        const double mean = std::accumulate(present.begin(), present.end(), 0.0) / present.size();
        double ss = 0;
        for (double x : present) ss += (x - mean) * (x - mean);
        EXPECT_NEAR(mean, 0, 1e-15);
        EXPECT_NEAR(ss / (present.size() - 1), 1, 1e-14);
    }
}

TEST(RandomPermutation, HoldsEveryIndexOnceAndIsUniform) {
    // The argument is the highest index, not the count: 0 gives one item, and the 2 used below
    // gives three.
    EXPECT_EQ(RandomPermutation(0), std::vector<int>{0});
    EXPECT_EQ(RandomPermutationRange(5, 5), std::vector<int>{5});
    auto range = RandomPermutationRange(3, 9);
    std::sort(range.begin(), range.end());
    EXPECT_EQ(range, (std::vector<int>{3, 4, 5, 6, 7, 8, 9}));

    // All 6 orders of 3 items come up equally often; the whole-range partner
    // rule would favour some (counts 4:5:5:4:4:5 of 27).
    Random::global().seed(42);
    std::map<std::vector<int>, int> seen;
    const int draws = 60000;
    for (int i = 0; i < draws; ++i) ++seen[RandomPermutation(2)];
    ASSERT_EQ(seen.size(), 6u);
    // Each order is expected 10000 times with a standard deviation of about 91, so 400 is over
    // four of them. The biased rule would miss by far more: 5/27 of 60000 is about 11111.
    for (const auto& [order, count] : seen) EXPECT_NEAR(count, draws / 6.0, 400);
}

TEST(RescaleToMeanSD, TargetsMeanAndSd) {
    // The mean is 2 and the standard deviation 1, so the values become -1, 0, 1 and then 10 + 2z.
    // A single value has no standard deviation: that call raises and leaves its result vector
    // alone.
    std::vector<double> result(3, -1);
    EXPECT_TRUE(RescaleToMeanSD({1, 2, 3}, 3, 10, 2, result));
    EXPECT_EQ(result, (std::vector<double>{8, 10, 12}));
    std::vector<double> untouched{7};
    EXPECT_TRUE_ERROR(RescaleToMeanSD({4}, 1, 0, 1, untouched));
    EXPECT_EQ(untouched, std::vector<double>{7});
}

TEST(MinD, SymmetricClosureAndTies) {
    // The direct distance 5 between 0 and 2 gives way to 1 + 1 through item 1, and the 9s on the
    // diagonal become 0.
    std::vector<double> D{9, 1, 5, 1, 9, 1, 5, 1, 9};
    EXPECT_TRUE(MinD(false, 3, D, false, nullptr));
    EXPECT_EQ(D, (std::vector<double>{0, 1, 2, 1, 0, 1, 2, 1, 0}));
    std::vector<double> tie{0, 1, 2, 1, 0, 1, 2, 1, 0};
    MinD(true, 3, tie, false, nullptr);
    EXPECT_EQ(tie, (std::vector<double>{0, 1, 2, 1, 0, 1, 2, 1, 0}));
    // Directed: 0 -> 1 -> 2 is shorter than 0 -> 2; the way back stays.
    std::vector<double> directed{0, 1, 5, 9, 0, 1, 9, 9, 0};
    MinD(true, 3, directed, false, nullptr);
    EXPECT_EQ(directed, (std::vector<double>{0, 1, 2, 9, 0, 1, 9, 9, 0}));
}

// The superimposition of two landmark configurations, built from the
// library's routines alone: standardise, cross-product, SVD, rotate by
// R = V U', residual sum of squares.
TEST(ProcrustesFromLibraryRoutines, WorkedTwoDimensionalExample) {
    Matrix A{{0, 0}, {2, 0}, {0, 1}, {1, 3}};
    Matrix B{{0, 1}, {2, 2}, {1, 0}, {3, 3}};
    StandardizeMatrix(A, 4, 2, true);
    StandardizeMatrix(B, 4, 2, true);
    Matrix C;
    MatMultTranspose(A, B, C, true);
    Matrix U(2, 2), VT(2, 2);
    // C goes in as the cross-product A'B and comes back with the singular values on its diagonal,
    // so the product is gone after this call.
    SVDecompose(C, 2, 2, U, VT, 1e-10, 60);
    EXPECT_NEAR(C(0, 0), 3.950084, 1e-6);
    EXPECT_NEAR(C(1, 1), 0.280456, 1e-6);

    const auto rss = [&](const Matrix& R) {
        Matrix rotated(4, 2);
        MatMult(B, R, rotated, 4, 2, 2);
        double sum = 0;
        for (int k = 0; k < 4; ++k)
            for (int c = 0; c < 2; ++c) sum += (A(k, c) - rotated(k, c)) * (A(k, c) - rotated(k, c));
        return sum;
    };
    Matrix R(2, 2);
    // With A'B = U S V', the trace of A'BR is largest at R = V U'. The routine hands back V
    // already transposed, so both factors are transposed here.
    MatMult(TransposeToDouble(VT, 2, 2), TransposeToDouble(U, 2, 2), R, 2, 2, 2);  // V U'
    EXPECT_NEAR(rss(R), 3.538921, 1e-6);
    EXPECT_NEAR(std::sqrt(rss(R)), 1.881202, 1e-6);
    // Each standardised configuration has a sum of squares of 2 columns * (4 - 1) = 6, together
    // 12. Taking off twice the singular values, 8.46108, leaves 3.53892.
    EXPECT_NEAR(rss(R), 2 * 2 * 3 - 2 * (3.950084 + 0.280456), 1e-5);
    MatMult(VT, U, R, 2, 2, 2);  // V'U is not the optimal rotation
    EXPECT_NEAR(rss(R), 10.855470, 1e-6);
}

}  // namespace
}  // namespace korvi::numeric

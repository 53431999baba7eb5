/*
 * Checks the linear solver, the inverse, the stationary distribution of a Markov chain and the
 * Jacobi eigenvalue routine. Small cases worked by hand come first, then random ones of growing
 * order whose results are multiplied back or compared with LAPACK. The solver, the inverse and
 * Jacobi overwrite their arguments, so a test keeps a copy where it needs the input afterwards.
 */
#include <gtest/gtest.h>

#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "NumericTestUtil.h"
#include "foundation/Host.h"
#include "numeric/KoNumRec.h"
#include "numeric/Markov.h"
#include "support/RunErrorChecks.h"

namespace korvi::numeric {
namespace {

using testing::MatrixNear;

TEST(SolveLinearFullPivot, WorkedSystems) {
    Matrix A{{2, 1}, {1, 3}};
    std::vector<double> b{3, 5};
    ASSERT_TRUE(SolveLinearFullPivot(A, b, 2));
    EXPECT_NEAR(b[0], 0.8, 1e-15);
    EXPECT_NEAR(b[1], 1.4, 1e-15);

    // The zero on the diagonal forces an exchange: the equations read x1 = 2 and x0 = 3, and the
    // answer must come back in the order of the unknowns.
    Matrix swap{{0, 1}, {1, 0}};
    b = {2, 3};
    ASSERT_TRUE(SolveLinearFullPivot(swap, b, 2));
    EXPECT_EQ(b, (std::vector<double>{3, 2}));

    Matrix singular{{1, 2}, {2, 4}};
    b = {1, 1};
    EXPECT_FALSE(SolveLinearFullPivot(singular, b, 2));

    Matrix one{{4}};
    b = {2};
    ASSERT_TRUE(SolveLinearFullPivot(one, b, 1));
    EXPECT_EQ(b[0], 0.5);
    Matrix zero{{0}};
    EXPECT_FALSE(SolveLinearFullPivot(zero, b, 1));
}

TEST(SolveLinearFullPivot, RandomSystemsAreSolved) {
    std::mt19937_64 rng(7);
    for (int n = 2; n <= 50; n += 6) {
        const Matrix A = testing::RandomMatrix(n, n, rng);
        const Matrix x = testing::RandomMatrix(n, 1, rng);
        // The right side is built from a known x, so the error is measured on the solution itself
        // and not on the residual.
        const Matrix rhs = testing::Product(A, x);
        Matrix work = A;
        std::vector<double> b(rhs.data(), rhs.data() + n);
        ASSERT_TRUE(SolveLinearFullPivot(work, b, n));
        for (int i = 0; i < n; ++i) EXPECT_NEAR(b[i], x(i, 0), 1e-9) << n;
    }
}

TEST(StationaryDistribution, TwoStatesAndSingularSystem) {
    // Balance between the states needs 0.1 x0 = 0.5 x1, which with a sum of 1 gives 5/6 and 1/6.
    const auto x = StationaryDistribution(Matrix{{0.9, 0.1}, {0.5, 0.5}}, 2);
    ASSERT_EQ(x.size(), 2u);
    EXPECT_NEAR(x[0], 5.0 / 6, 1e-15);
    EXPECT_NEAR(x[1], 1.0 / 6, 1e-15);
    // Under the identity any distribution is stationary, so there is no single answer and the
    // result is empty.
    EXPECT_TRUE(StationaryDistribution(testing::Identity(2), 2).empty());
}

TEST(drinv, WorkedCases) {
    // The determinant is 4*6 - 7*2 = 10, hence the inverse {{6, -7}, {-2, 4}} / 10, written over
    // A.
    Matrix A{{4, 7}, {2, 6}};
    ASSERT_TRUE(drinv(A, 2));
    EXPECT_TRUE(MatrixNear(A, Matrix{{0.6, -0.7}, {-0.2, 0.4}}, 1e-15));
    Matrix I = testing::Identity(3);
    ASSERT_TRUE(drinv(I, 3));
    EXPECT_EQ(I, testing::Identity(3));
    // The pivot test is absolute: a regular matrix of tiny elements is refused.
    Matrix tiny{{1e-17, 0}, {0, 1e-17}};
    EXPECT_FALSE(drinv(tiny, 2));
}

TEST(drinv, InverseTimesMatrixIsIdentityOnRandomMatrices) {
    std::mt19937_64 rng(11);
    for (int n = 2; n <= 50; ++n) {
        const Matrix A = testing::RandomMatrix(n, n, rng);
        Matrix inverse = A;
        ASSERT_TRUE(drinv(inverse, n));
        EXPECT_TRUE(MatrixNear(testing::Product(inverse, A), testing::Identity(n), 1e-10)) << n;
    }
}

// Keeps the last range and value reported. The start value -1 differs from the 10000 and 1
// expected below, so a sink that was never called shows.
class RecordingProgress : public ProgressSink {
public:
    void setRange(double minimum, double maximum) override {
        min = minimum;
        max = maximum;
    }
    void setValue(double v) override {
        value = v;
        ++updates;
    }
    double min = -1, max = -1, value = -1;
    int updates = 0;
};

TEST(JacobiEigen, OneRotationOfATwoByTwo) {
    Matrix A{{2, 1}, {1, 2}};
    Matrix V;
    JacobiEigen(A, 2, V, 1e-8);
    // The eigenvalues 3 and 1 replace the diagonal of A; column k of V belongs to A(k, k), here
    // (r, r) and (-r, r).
    const double r = std::sqrt(0.5);
    EXPECT_NEAR(A(0, 0), 3, 1e-15);
    EXPECT_NEAR(A(1, 1), 1, 1e-15);
    EXPECT_TRUE(MatrixNear(V, Matrix{{r, -r}, {r, r}}, 1e-15));
}

TEST(JacobiEigen, DiagonalAndOrderOneNeedNoRotation) {
    Matrix D{{5, 0, 0}, {0, -1, 0}, {0, 0, 2}};
    const Matrix original = D;
    Matrix V;
    RecordingProgress bar;
    JacobiEigen(D, 3, V, 1e-5, &bar);
    EXPECT_EQ(D, original);
    EXPECT_EQ(V, testing::Identity(3));
    EXPECT_EQ(bar.max, 10000);
    EXPECT_EQ(bar.value, 1);

    Matrix one{{4}};
    JacobiEigen(one, 1, V, 1e-8);
    EXPECT_EQ(V, Matrix{{1}});
}

TEST(JacobiEigen, RefusesInputThatWouldNeverConverge) {
    // Elements beyond a double come from the user's values (their squares).
    Matrix A{{1, NAN}, {NAN, 1}};
    Matrix V;
    EXPECT_REFUSAL(JacobiEigen(A, 2, V, 1e-8));
    Matrix B{{1, 0.5}, {0.5, 1}};
    EXPECT_TRUE_ERROR(JacobiEigen(B, 2, V, 0));
}

TEST(JacobiEigen, AgreesWithLapackOnRandomSymmetricMatrices) {
    std::mt19937_64 rng(5);
    for (int n = 2; n <= 50; n += 3) {
        const Matrix S = testing::RandomSymmetric(n, rng);
        Matrix A = S, V;
        JacobiEigen(A, n, V, 1e-12);
        std::vector<double> ours(n);
        for (int i = 0; i < n; ++i) ours[i] = A(i, i);
        // LAPACK returns its eigenvalues in ascending order. Only this copy is sorted, because the
        // check of V needs A in the order of V's columns.
        std::sort(ours.begin(), ours.end());

        Matrix L = S;
        std::vector<double> lapack(n);
        ASSERT_EQ(LAPACKE_dsyev(LAPACK_ROW_MAJOR, 'N', 'L', n, L.data(), n, lapack.data()), 0);
        for (int i = 0; i < n; ++i) EXPECT_NEAR(ours[i], lapack[i], 1e-10) << n;

        // S V = V diag(A) and V is orthogonal.
        Matrix VD = V;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) VD(i, j) *= A(j, j);
        EXPECT_TRUE(MatrixNear(testing::Product(S, V), VD, 1e-10)) << n;
        EXPECT_TRUE(MatrixNear(testing::Product(testing::Transposed(V), V), testing::Identity(n), 1e-12)) << n;
    }
}

}  // namespace
}  // namespace korvi::numeric

/*
 * Checks the matrix exponential and logarithm and the LAPACK eigenvalue wrappers. Random rate
 * matrices are exponentiated, compared with a Taylor series that uses no eigenvalues, taken back
 * by the logarithm and exponentiated again, on the symmetric and the general path. The general
 * path goes through the single precision wrapper, so its tolerances are wider.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "numeric/LapackEigen.h"
#include "numeric/MatExpLog.h"
#include "NumericTestUtil.h"

namespace korvi::numeric {
namespace {

using testing::MatrixNear;

struct Outcome {
    bool ok;
    Matrix result;
    std::string message;
};

Outcome ExpLog(Matrix M, bool wantExp, bool isSymmetric, double tol = 1e-8) {
    const int n = static_cast<int>(M.rows());
    Outcome o{false, Matrix(n, n), ""};
    o.ok = MatExpLog(M, n, wantExp, isSymmetric, o.message, o.result, tol);
    return o;
}

TEST(MatExpLog, ExponentialOfARateMatrixHasRowsSummingToOne) {
    // The transition matrix of the rate matrix itself, not of its transpose.
    const Outcome o = ExpLog(Matrix{{-1, 1}, {2, -2}}, true, false);
    ASSERT_TRUE(o.ok) << o.message;
    // The eigenvalues are 0 and -3, so the first element is 2/3 + exp(-3)/3 = 0.683262. For the
    // transpose the two off-diagonal values would change places.
    EXPECT_TRUE(MatrixNear(o.result, Matrix{{0.683262, 0.316738}, {0.633475, 0.366525}}, 2e-6));
}

TEST(MatExpLog, SymmetricPathCases) {
    const Outcome zero = ExpLog(Matrix(2, 2), true, true);
    ASSERT_TRUE(zero.ok);
    EXPECT_TRUE(MatrixNear(zero.result, testing::Identity(2), 0));

    // The eigenvalues are 1 and 0. Zero has no logarithm either, and the message counts it among
    // the negative ones.
    const Outcome singular = ExpLog(Matrix{{1, 0}, {0, 0}}, false, true);
    EXPECT_FALSE(singular.ok);
    EXPECT_EQ(singular.message, "1 negative eigenvalue(s). Can't take matrix logarithm.");
}

TEST(MatExpLog, ComplexEigenvaluesFailInsteadOfGivingAWrongMatrix) {
    // A cyclic rate matrix: eigenvalues 0 and -1.5 +- 0.866i.
    const Outcome o = ExpLog(Matrix{{-1, 1, 0}, {0, -1, 1}, {1, 0, -1}}, true, false);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.message.rfind("Error in MatExpLog when calling sgeevGetEigenValEigenVec: ", 0), 0u) << o.message;
    EXPECT_NE(o.message.find("complex eigenvalues"), std::string::npos);
}

// A reversible (GTR-like) rate matrix Q = S diag(pi) with zero row sums:
// real, distinct eigenvalues; symmetric when pi is uniform.
Matrix RateMatrix(int n, std::mt19937_64& rng, bool uniformFrequencies) {
    std::uniform_real_distribution<double> u(0.1, 1.0);
    std::vector<double> pi(n);
    double total = 0;
    for (auto& p : pi) total += (p = uniformFrequencies ? 1.0 : u(rng));
    for (auto& p : pi) p /= total;
    Matrix Q(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < i; ++j) {
            // One draw serves both directions, so pi[i] * Q(i, j) = pi[j] * Q(j, i). This balance
            // makes the eigenvalues real, which the general path requires.
            const double s = u(rng);
            Q(i, j) = s * pi[j];
            Q(j, i) = s * pi[i];
        }
    for (int i = 0; i < n; ++i) {
        double sum = 0;
        for (int j = 0; j < n; ++j)
            if (j != i) sum += Q(i, j);
        // Needs all off-diagonal elements in place. Zero row sums are what make the rows of exp(Q)
        // sum to one.
        Q(i, i) = -sum;
    }
    return Q;
}

// exp(Q) by scaling and squaring of a long Taylor series: an independent route.
Matrix TaylorExp(const Matrix& Q) {
    const std::size_t n = Q.rows();
    Matrix A = Q;
    // 1024 is 2^10 and pairs with the ten squarings below: exp(Q) = exp(Q / 1024)^1024. Change
    // both together.
    for (std::size_t i = 0; i < n * n; ++i) A.data()[i] /= 1024.0;
    Matrix sum = testing::Identity(n), term = testing::Identity(n);
    for (int k = 1; k < 30; ++k) {
        // The term goes from A^(k-1)/(k-1)! to A^k/k!: for k = 3, A^2/2 times A, divided by 3, is
        // A^3/6.
        term = testing::Product(term, A);
        for (std::size_t i = 0; i < n * n; ++i) term.data()[i] /= k;
        for (std::size_t i = 0; i < n * n; ++i) sum.data()[i] += term.data()[i];
    }
    for (int s = 0; s < 10; ++s) sum = testing::Product(sum, sum);
    return sum;
}

TEST(MatExpLog, ExpOfLogReturnsTheMatrixOnBothPaths) {
    std::mt19937_64 rng(99);
    for (int n : {2, 3, 4, 5, 8, 20}) {
        for (bool symmetric : {true, false}) {
            const double tol = symmetric ? 1e-9 : 1e-5;
            const Matrix Q = RateMatrix(n, rng, symmetric);
            // Jacobi's threshold bounds what is left off the diagonal.
            const double jacobiTol = 1e-12;
            const Outcome P = ExpLog(Q, true, symmetric, jacobiTol);
            ASSERT_TRUE(P.ok) << P.message;
            EXPECT_TRUE(MatrixNear(P.result, TaylorExp(Q), tol)) << n << (symmetric ? " symmetric" : "");
            const Outcome logP = ExpLog(P.result, false, symmetric, jacobiTol);
            ASSERT_TRUE(logP.ok) << logP.message;
            // An error d in an eigenvalue p of P becomes about d / p in its logarithm, and p is at
            // most 1 here, hence the wider tolerance.
            EXPECT_TRUE(MatrixNear(logP.result, Q, 10 * tol)) << n;
            const Outcome back = ExpLog(logP.result, true, symmetric, jacobiTol);
            ASSERT_TRUE(back.ok) << back.message;
            EXPECT_TRUE(MatrixNear(back.result, P.result, tol)) << n << (symmetric ? " symmetric" : "");
        }
    }
}

TEST(MatTimesDiag, ScalesColumns) {
    Matrix R(2, 2);
    MatTimesDiag(Matrix{{1, 2}, {3, 4}}, {10, 100}, 2, R);
    EXPECT_EQ(R, (Matrix{{10, 200}, {30, 400}}));
}

TEST(LapackWrappers, VectorsBelongToTheTransposeOfTheMatrixHandedOver) {
    const Matrix M{{2, 1, 0}, {0, 3, 1}, {0, 0, 5}};
    std::vector<double> values;
    Matrix vectors;
    std::string message;
    ASSERT_TRUE(dgeevGetEigenValEigenVec(M, 3, values, vectors, message, false, true));
    const Matrix Mt = testing::Transposed(M);
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i) {
            double mv = 0;
            // Column k of vectors is tested against Mt, so a caller who wants the vectors of M
            // itself must hand over its transpose.
            for (int j = 0; j < 3; ++j) mv += Mt(i, j) * vectors(j, k);
            EXPECT_NEAR(mv, values[k] * vectors(i, k), 1e-12);
        }

    // This wrapper puts the eigenvalues on the diagonal of the matrix it is given, so it gets a
    // copy of M.
    Matrix S = M, V(3, 3);
    ASSERT_TRUE(sgeevGetEigenValEigenVec(false, 3, S, 3, V, 3, message));
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(S(k, k), values[k], 1e-5);
        EXPECT_EQ(S(0, 1), 1.0);  // off-diagonal left as it was
        // The sign of an eigenvector is arbitrary, hence the absolute values.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(std::fabs(V(i, k)), std::fabs(vectors(i, k)), 1e-5);
    }
}

TEST(LapackWrappers, IllegalArgumentLeavesOutputsAndGivesTheText) {
    std::vector<double> values{7};
    Matrix vectors{{7}};
    std::string message;
    // An order of -1 provokes the error; the order is the third argument of LAPACK's geev
    // routines. The text is compared literally, "3th" included.
    EXPECT_FALSE(dgeevGetEigenValEigenVec(Matrix(), -1, values, vectors, message, false, true));
    EXPECT_EQ(message, "The 3th argument had an illegal value");
    EXPECT_EQ(values, std::vector<double>{7});
    EXPECT_EQ(vectors, Matrix{{7}});
    Matrix M, V;
    // Without this the text left by the first call could satisfy the check of the second.
    message.clear();
    EXPECT_FALSE(sgeevGetEigenValEigenVec(false, -1, M, -1, V, -1, message));
    EXPECT_EQ(message, "The 3th argument had an illegal value");
}

}  // namespace
}  // namespace korvi::numeric

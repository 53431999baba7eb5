/*
 * Checks SVDecompose, which factors a matrix in place, and the plane rotation GivensRotation. The
 * tests reach SVDecompose through Decompose, which gathers the factors and the convergence flag,
 * and Reassemble multiplies those back for comparison with the input. Small matrices pin signs and
 * order exactly; random ones are held against LAPACK's singular values, orthogonality and the
 * reassembled input.
 */
#include <gtest/gtest.h>

#include <lapacke.h>

#include <algorithm>
#include <random>

#include "numeric/KoNumRec.h"
#include "NumericTestUtil.h"

namespace korvi::numeric {
namespace {

using testing::MatrixNear;

struct SvdResult {
    Matrix B, U, VT;
    bool converged;
};

// X is taken by value because SVDecompose overwrites it: the caller's matrix stays intact and the
// copy becomes B. A 3 x 2 input gives a 3 x 2 U and a 2 x 2 VT.
SvdResult Decompose(Matrix X, double tol = 1e-10, int maxIter = 60) {
    const int n = static_cast<int>(X.rows()), p = static_cast<int>(X.cols());
    SvdResult r{Matrix(), Matrix(n, std::min(n, p)), Matrix(p, p), false};
    r.converged = SVDecompose(X, n, p, r.U, r.VT, tol, maxIter);
    r.B = X;
    return r;
}

// U * B(first min(n,p) rows) * VT
Matrix Reassemble(const SvdResult& r) {
    const std::size_t k = r.U.cols();
    // Rows past min(n, p) are cut so that the sizes match, so whatever they hold never reaches the
    // product and has to be tested apart.
    Matrix B(k, r.B.cols());
    for (std::size_t i = 0; i < k; ++i)
        for (std::size_t j = 0; j < r.B.cols(); ++j) B(i, j) = r.B(i, j);
    return testing::Product(testing::Product(r.U, B), r.VT);
}

TEST(SVDecompose, WorkedSmallCases) {
    struct Case {
        Matrix X, B, U, VT;
    };
    const double a = 0.447213595499958, b = 0.894427190999916;
    const Case cases[] = {
        {{{1, 0}, {0, 1}}, {{1, 0}, {0, 1}}, {{-1, 0}, {0, 1}}, {{-1, 0}, {0, 1}}},
        {{{2, 0}, {0, 3}}, {{3, 0}, {0, 2}}, {{0, -1}, {1, 0}}, {{0, 1}, {-1, 0}}},
        {{{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{1, 0}, {0, 1}}, {{1, 0}, {0, 1}}},
        {{{-5}}, {{5}}, {{1}}, {{-1}}},
        {{{1, 2}, {2, 4}}, {{5, 0}, {0, 0}}, {{-a, -b}, {-b, a}}, {{-a, -b}, {-b, a}}},
        {{{1}, {2}, {2}}, {{3}, {0}, {0}}, {{-1.0 / 3}, {-2.0 / 3}, {-2.0 / 3}}, {{-1}}},
    };
    // Entries are compared one by one, so flipping a column of U together with its row of VT fails
    // although the product is unchanged. The diagonal (2, 3) must come back sorted as (3, 2).
    for (const auto& c : cases) {
        const SvdResult r = Decompose(c.X);
        EXPECT_TRUE(r.converged);
        EXPECT_TRUE(MatrixNear(r.B, c.B, 1e-12));
        EXPECT_TRUE(MatrixNear(r.U, c.U, 1e-12));
        EXPECT_TRUE(MatrixNear(r.VT, c.VT, 1e-12));
    }
}

TEST(SVDecompose, StepLimitCountsQrStepsPerValue) {
    const Matrix X{{1, 2}, {3, 4}};
    EXPECT_FALSE(Decompose(X, 1e-10, 3).converged);
    const SvdResult r = Decompose(X, 1e-10, 4);
    EXPECT_TRUE(r.converged);
    EXPECT_NEAR(r.B(0, 0), 5.464986, 1e-6);
    EXPECT_NEAR(r.B(1, 1), 0.365966, 1e-6);

    // With no step allowed the bidiagonal form remains: the first column (1, 3) has length
    // sqrt(10) = 3.162278, and its product with (2, 4) gives 14 / sqrt(10) = 4.427189. Two columns
    // leave nothing to remove right of the superdiagonal, so VT is exactly the identity.
    const SvdResult reductionOnly = Decompose(X, 1e-10, 0);
    EXPECT_FALSE(reductionOnly.converged);
    EXPECT_TRUE(MatrixNear(reductionOnly.B, Matrix{{-3.162278, -4.427189}, {0, -0.632456}}, 1e-6));
    EXPECT_TRUE(MatrixNear(reductionOnly.VT, testing::Identity(2), 0));
    EXPECT_TRUE(MatrixNear(reductionOnly.U, Matrix{{-0.316228, -0.948683}, {-0.948683, 0.316228}}, 1e-6));
    // The factors reproduce X whatever the limit.
    for (int limit : {0, 1, 3})
        EXPECT_TRUE(MatrixNear(Reassemble(Decompose(X, 1e-10, limit)), X, 1e-12));
}

TEST(SVDecompose, NonSquareShapes) {
    const Matrix tall{{1, 2}, {3, 4}, {5, 6}};
    const SvdResult t = Decompose(tall);
    EXPECT_TRUE(t.converged);
    EXPECT_EQ(t.B(2, 0), 0.0);
    EXPECT_EQ(t.B(2, 1), 0.0);
    EXPECT_TRUE(MatrixNear(Reassemble(t), tall, 1e-12));

    const Matrix wide{{1, 3, 5}, {2, 4, 6}};
    const SvdResult w = Decompose(wide);
    EXPECT_TRUE(w.converged);
    EXPECT_EQ(w.B(1, 2), 0.0);
    EXPECT_TRUE(MatrixNear(Reassemble(w), wide, 1e-12));
    // Two singular values fix two rows of VT; the third must still complete an orthonormal basis.
    EXPECT_TRUE(MatrixNear(testing::Product(w.VT, testing::Transposed(w.VT)), testing::Identity(3), 1e-12));
}

std::vector<double> LapackSingularValues(const Matrix& X) {
    const int n = static_cast<int>(X.rows()), p = static_cast<int>(X.cols());
    Matrix a = X;
    std::vector<double> s(std::min(n, p)), superb(std::min(n, p));
    // dgesvd destroys its input, hence the copy. With 'N' for both jobs no vectors are formed, so
    // their pointers may be null while the leading dimensions must still be at least 1.
    EXPECT_EQ(LAPACKE_dgesvd(LAPACK_ROW_MAJOR, 'N', 'N', n, p, a.data(), p, s.data(), nullptr, 1, nullptr, 1,
                             superb.data()),
              0);
    return s;
}

TEST(SVDecompose, AgreesWithLapackOnRandomMatrices) {
    std::mt19937_64 rng(20261212);
    for (int size = 2; size <= 50; size += 4) {
        for (const auto& [n, p] : {std::pair{size, size}, std::pair{size + 3, size}, std::pair{size, size + 2}}) {
            const Matrix X = testing::RandomMatrix(n, p, rng);
            const SvdResult r = Decompose(X);
            ASSERT_TRUE(r.converged) << n << "x" << p;
            const auto expected = LapackSingularValues(X);
            for (std::size_t i = 0; i < expected.size(); ++i) {
                // The error allowed is relative to the largest value, so tiny singular values are
                // not held to their own relative precision.
                EXPECT_NEAR(r.B(i, i), expected[i], 1e-12 * expected[0]) << n << "x" << p << " value " << i;
                if (i > 0) {
                    EXPECT_LE(r.B(i, i), r.B(i - 1, i - 1));
                }
            }
            const std::size_t k = std::min(n, p);
            // A tall U is not square: its columns are orthonormal but its rows are not, so the
            // test is U'U and not UU'.
            EXPECT_TRUE(MatrixNear(testing::Product(testing::Transposed(r.U), r.U), testing::Identity(k), 1e-12));
            EXPECT_TRUE(MatrixNear(testing::Product(r.VT, testing::Transposed(r.VT)), testing::Identity(p), 1e-12));
            // Values are negligible at a tolerance relative to their neighbours.
            EXPECT_TRUE(MatrixNear(Reassemble(r), X, 10 * 1e-10 * expected[0]));
        }
    }
}

TEST(GivensRotation, SignFollowsTheLargerArgument) {
    double a = 3, b = -4, c, s;
    // The length 5 takes the sign of b, as |-4| > |3|: a becomes -5, c = 3 / -5 = -0.6 and s = -4
    // / -5 = 0.8. For two zeros a division by the length would fail, so the identity rotation is
    // expected.
    GivensRotation(a, b, c, s);
    EXPECT_DOUBLE_EQ(a, -5);
    EXPECT_DOUBLE_EQ(c, -0.6);
    EXPECT_DOUBLE_EQ(s, 0.8);
    a = 0, b = 0;
    GivensRotation(a, b, c, s);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(s, 0);
}

}  // namespace
}  // namespace korvi::numeric

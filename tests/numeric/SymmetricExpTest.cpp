/*
 * Checks that SymmetricExpFactor yields a square factor Y with YY' equal to the exponential of a
 * symmetric matrix. The expected exponential is built independently from LAPACK eigenvalues and
 * eigenvectors in ReferenceExp. The cases run from 1 x 1 and diagonal to repeated eigenvalues and
 * random matrices with fixed seeds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "numeric/LapackEigen.h"
#include "numeric/Matrix.h"
#include "numeric/SymmetricExp.h"

namespace korvi::numeric {
namespace {

// exp(A) from LAPACK's dsyev (QL/QR on the tridiagonal form, its own reduction).
Matrix ReferenceExp(const Matrix& a) {
    const int n = static_cast<int>(a.rows());
    std::vector<double> values;
    Matrix vectors;
    std::string message;
    EXPECT_TRUE(dsyevGetEigenValEigenVec(a, n, values, vectors, message)) << message;
    // The loops sum exp(value k) times the outer product of eigenvector k, held in column k. They
    // only add, so e has to start at zero.
    Matrix e(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k) e(i, j) += vectors(i, k) * std::exp(values[k]) * vectors(j, k);
    return e;
}

Matrix RandomSymmetric(int n, double scale, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-scale, scale);
    Matrix a(n, n);
    // The lower triangle is drawn and mirrored, which makes the matrix symmetric to the last bit.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) a(i, j) = a(j, i) = u(rng);
    return a;
}

TEST(SymmetricExp, FactorTimesItsTransposeIsTheExponential) {
    Matrix repeated(6, 6);  // 2 I plus a rank-one part: five equal eigenvalues
    // The sixth eigenvalue belongs to the all-ones vector: 2 + 6 * 0.5 = 5.
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) repeated(i, j) = (i == j ? 2 : 0) + 0.5;
    Matrix reversibleRates(3, 3);  // a symmetrised rate matrix: rows of the rates sum to 0
    reversibleRates = Matrix{{-0.9, 0.5, 0.4}, {0.5, -0.7, 0.2}, {0.4, 0.2, -0.6}};
    struct Case {
        const char* name;
        Matrix a;
    };
    const std::vector<Case> cases{
        {"1 x 1", Matrix{{-0.7}}},
        {"diagonal, nothing to reduce", Matrix{{1, 0, 0}, {0, -2, 0}, {0, 0, 0.5}}},
        {"already tridiagonal", Matrix{{1, 0.3, 0}, {0.3, -1, 0.2}, {0, 0.2, 0.4}}},
        {"repeated eigenvalues", repeated},
        {"rates", reversibleRates},
        {"random 61 x 61", RandomSymmetric(61, 1, 3)},
        {"random 40 x 40, large negative", RandomSymmetric(40, 4, 5)},
    };
    for (const Case& c : cases) {
        const int n = static_cast<int>(c.a.rows());
        // The factor routine gets a copy, because c.a is needed unchanged for the reference.
        Matrix work = c.a;
        std::vector<double> y;
        ASSERT_TRUE(SymmetricExpFactor(n, work.data(), y)) << c.name;
        ASSERT_EQ(y.size(), static_cast<std::size_t>(n * n)) << c.name;
        const Matrix expected = ReferenceExp(c.a);
        double worst = 0, largest = 0;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                double v = 0;
                // y is stored by rows, so entry (i, j) of YY' is the dot product of rows i and j.
                // The factor itself is not compared, since other factors have the same product.
                for (int k = 0; k < n; ++k) v += y[i * n + k] * y[j * n + k];
                worst = std::max(worst, std::fabs(v - expected(i, j)));
                largest = std::max(largest, std::fabs(expected(i, j)));
            }
        // The error allowed grows with the largest entry of the exponential, but does not shrink
        // below 1e-13 when all entries are small.
        EXPECT_LE(worst, 1e-13 * std::max(1.0, largest)) << c.name;
    }
}

}  // namespace
}  // namespace korvi::numeric

/*
 * Supplies the small matrix operations with which tests check numerical results independently of
 * the library routines. Random inputs are drawn from an engine owned by the caller, the product,
 * transpose and identity rebuild what a result should satisfy, and the comparison reports the
 * first element that is off. The functions share no state, so a fixed seed and call order repeat
 * the same matrices.
 */
#pragma once
// Comparisons and random matrices shared by the numerical-library tests.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/StrUtil.h"
#include "numeric/Matrix.h"
#include "support/RunErrorChecks.h"

namespace korvi::numeric::testing {

// The lines of a report.
inline std::vector<std::string> Lines(const std::string& text) { return SplitAt(text, "\r\n"); }

inline ::testing::AssertionResult MatrixNear(const Matrix& actual, const Matrix& expected, double tol) {
    // Shapes are compared first, so the loops below never index outside the expected matrix.
    if (actual.rows() != expected.rows() || actual.cols() != expected.cols())
        return ::testing::AssertionFailure() << "shape " << actual.rows() << "x" << actual.cols() << " vs "
                                             << expected.rows() << "x" << expected.cols();
    // The test is written as a negated "within tolerance" so that a NaN, for which every
    // comparison is false, counts as a mismatch.
    for (std::size_t i = 0; i < actual.rows(); ++i)
        for (std::size_t j = 0; j < actual.cols(); ++j)
            if (!(std::fabs(actual(i, j) - expected(i, j)) <= tol))
                return ::testing::AssertionFailure() << "element (" << i << ", " << j << ") is " << actual(i, j)
                                                     << ", expected " << expected(i, j);
    return ::testing::AssertionSuccess();
}

inline Matrix Product(const Matrix& a, const Matrix& b) {
    // The sums accumulate straight into the new matrix, which relies on it starting at zero. The
    // columns of a must equal the rows of b in number.
    Matrix c(a.rows(), b.cols());
    for (std::size_t i = 0; i < a.rows(); ++i)
        for (std::size_t j = 0; j < b.cols(); ++j)
            for (std::size_t k = 0; k < a.cols(); ++k) c(i, j) += a(i, k) * b(k, j);
    return c;
}

inline Matrix Transposed(const Matrix& a) {
    Matrix t(a.cols(), a.rows());
    for (std::size_t i = 0; i < a.rows(); ++i)
        for (std::size_t j = 0; j < a.cols(); ++j) t(j, i) = a(i, j);
    return t;
}

inline Matrix Identity(std::size_t n) {
    Matrix m(n, n);
    for (std::size_t i = 0; i < n; ++i) m(i, i) = 1.0;
    return m;
}

inline Matrix RandomMatrix(std::size_t rows, std::size_t cols, std::mt19937_64& rng) {
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Matrix m(rows, cols);
    for (std::size_t i = 0; i < rows; ++i)
        for (std::size_t j = 0; j < cols; ++j) m(i, j) = u(rng);
    return m;
}

inline Matrix RandomSymmetric(std::size_t n, std::mt19937_64& rng) {
    Matrix m = RandomMatrix(n, n, rng);
    // The lower triangle is copied over the upper one. All n * n numbers are still drawn, which
    // fixes how far the engine advances.
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < i; ++j) m(j, i) = m(i, j);
    return m;
}

}  // namespace korvi::numeric::testing

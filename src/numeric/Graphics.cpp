/*
 * Sums the rows and columns of a matrix and computes a determinant. The two functions share no
 * state. MatDeterminant eliminates on its own copy, multiplying the pivots and counting the row
 * exchanges that decide the sign.
 */
#include "numeric/Graphics.h"

#include <cmath>
#include <utility>

#include "foundation/RaiseError.h"
#include "numeric/MatB.h"

namespace korvi::numeric {

void MatrixMarginals(const Matrix& M, int rows, int cols, std::vector<double>& rowTotals,
                     std::vector<double>& colTotals, double& grandTotal) {
    RequireShape(M, rows, cols, "MatrixMarginals");
    if (rowTotals.size() < static_cast<std::size_t>(rows) || colTotals.size() < static_cast<std::size_t>(cols))
        RaiseError(errnum::SubscriptOutOfRange, "MatrixMarginals");
    grandTotal = 0.0;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            rowTotals[i] += M(i, j);
            colTotals[j] += M(i, j);
        }
        // Row i is complete here, so a value that rowTotals[i] held on entry is counted in
        // grandTotal too.
        grandTotal += rowTotals[i];
    }
}

double MatDeterminant(const Matrix& M, int n, bool& singular) {
    RequireShape(M, n, n, "MatDeterminant");
    Matrix W = M;
    std::vector<char> used(n, 0);
    double det = 1.0;
    int exchanges = 0;
    for (int step = 0; step < n; ++step) {
        double big = 0.0;
        int pivotRow = 0;
        int c = 0;
        for (int j = 0; j < n; ++j) {
            if (used[j]) continue;
            for (int k = 0; k < n; ++k)
                if (!used[k] && std::fabs(W(j, k)) > big) {
                    big = std::fabs(W(j, k));
                    pivotRow = j;
                    c = k;
                }
        }
        if (!(big > 1e-34)) {
            singular = true;
            return 0.0;
        }
        used[c] = 1;
        // Exchanging rows brings the pivot to the diagonal and flips the sign. Rows (0, 2) and (3,
        // 0) give the pivots 3 and 2 with one exchange, hence -6.
        if (pivotRow != c) {
            ++exchanges;
            for (int k = 0; k < n; ++k) std::swap(W(pivotRow, k), W(c, k));
        }
        const double p = W(c, c);
        det *= p;
        W(c, c) = 1.0;
        for (int k = 0; k < n; ++k) W(c, k) /= p;
        for (int j = 0; j < n; ++j) {
            if (j == c) continue;
            // The factor must be read before W(j, c) is cleared, since the whole row is reduced by
            // it.
            const double f = W(j, c);
            W(j, c) = 0.0;
            for (int k = 0; k < n; ++k) W(j, k) -= f * W(c, k);
        }
        // A product that underflows to 0 ends the work without setting singular.
        if (det == 0.0) return 0.0;
    }
    return exchanges % 2 ? -det : det;
}

}  // namespace korvi::numeric

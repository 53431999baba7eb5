#pragma once
// Row and column totals and the determinant of small matrices.

#include <vector>

#include "numeric/Matrix.h"

namespace korvi::numeric {

// Adds every M(i, j) (i < rows, j < cols) to rowTotals[i] and colTotals[j];
// grandTotal becomes the sum of the final row totals. The totals are not
// cleared first: callers pass zeros.
void MatrixMarginals(const Matrix& M, int rows, int cols, std::vector<double>& rowTotals,
                     std::vector<double>& colTotals, double& grandTotal);

// The determinant of the n x n matrix M (left unchanged), by elimination with
// full pivoting. A pivot of 1e-34 or less sets `singular` and gives 0; the
// flag is never cleared here.
double MatDeterminant(const Matrix& M, int n, bool& singular);

}  // namespace korvi::numeric

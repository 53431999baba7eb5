#pragma once
// Small dense-matrix routines: products, extremes, copies, taxon swap.

#include "numeric/Matrix.h"

namespace korvi::numeric {

// The largest of M(0,0) and M(i,j) for 1 <= i < n, 0 <= j <= i: the lower
// triangle with the diagonal; the strict upper triangle is never read.
double TriangleMax(const Matrix& m, int n);

}  // namespace korvi::numeric

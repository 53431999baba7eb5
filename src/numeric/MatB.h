#pragma once
// Small dense-matrix routines: products, extremes, copies, taxon swap.
//
// Counts passed by the caller say which part of a (possibly larger) matrix is
// used; a count beyond the matrix raises the subscript error (9) before
// anything is written.

#include <cstddef>
#include <vector>

#include "numeric/Matrix.h"

namespace korvi::numeric {

// C(i, j) = sum over k of A(i, k) * B(k, j) for i < rowsA, j < colsB; every
// other element of C keeps its value.
void MatMult(const Matrix& A, const Matrix& B, Matrix& C, int rowsA, int colsA, int colsB);

// C = A'B (transposeFirst) or AB', shapes taken from A and B; C is reshaped.
// Shapes that do not fit raise error 1 from "MatMultTranspose" and leave C.
void MatMultTranspose(const Matrix& A, const Matrix& B, Matrix& C, bool transposeFirst);

// C = AA' (outer, rows x rows) or A'A (cols x cols); C is reshaped.
void MatMultSelfTranspose(const Matrix& A, int rows, int cols, bool outer, Matrix& C);

// Smallest (largest) of M(i, j), i < r, j < c, starting from M(0, 0) and
// replacing only by a strictly smaller (larger) element.
double MatMin(const Matrix& M, int r, int c);
double MatMax(const Matrix& M, int r, int c);

// The largest of M(0,0) and M(i,j) for 1 <= i < n, 0 <= j <= i: the lower
// triangle with the diagonal; the strict upper triangle is never read.
double TriangleMax(const Matrix& m, int n);

// New matrices: the transpose (b x a), M * s, and diag(v) * M.
Matrix TransposeToDouble(const Matrix& M, int a, int b);
Matrix ScaleToDouble(const Matrix& M, int a, int b, double s);
Matrix RowScaleToDouble(const Matrix& M, int a, int b, const std::vector<double>& v);

// Exchanges taxon 0 and `taxon` in every column of a packed lower-triangle
// distance array (pair (i, j), i > j, at row i(i-1)/2 + j; one column per
// matrix). The caller exchanges the two names itself.
void SwapTaxonToFirst(Matrix& matArray, int nTaxa, int nMatrices, int taxon);

// Raises the subscript error (9) from `source` unless M has at least
// rows x cols elements.
void RequireShape(const Matrix& M, long long rows, long long cols, const char* source);

}  // namespace korvi::numeric

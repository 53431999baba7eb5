#pragma once
// Functions of a square matrix through its eigen-decomposition. Kept apart
// from Matrix because they need the eigen solvers, which build on Matrix.

#include <string>
#include <vector>

#include "numeric/Matrix.h"

namespace korvi::numeric {

// The exponential (wantExp) or logarithm of the n x n matrix M through its
// eigen-decomposition: Jacobi when isSymmetric (tol goes there), otherwise
// single-precision LAPACK (about six significant digits). result (already
// n x n) receives V f(L) V^-1; M is used as workspace. False with a text
// appended to `message` when the decomposition fails, when the logarithm
// meets an eigenvalue <= 0, or when V cannot be inverted. An exponential
// beyond the double range raises the overflow error (6).
bool MatExpLog(Matrix& M, int n, bool wantExp, bool isSymmetric, std::string& message, Matrix& result,
               double tol);

// R = A * diag(d): column j of A scaled by d[j] (n x n; R already n x n).
void MatTimesDiag(const Matrix& A, const std::vector<double>& d, int n, Matrix& R);

}  // namespace korvi::numeric

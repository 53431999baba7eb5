#pragma once
// Dense linear-algebra kernels: linear solve and inversion by full pivoting,
// the threshold Jacobi eigen-decomposition of symmetric matrices, and the
// singular value decomposition.

#include <vector>

#include "numeric/Matrix.h"

namespace korvi {
class ProgressSink;
}

namespace korvi::numeric {

// Solves A x = b (n x n) by Gaussian elimination with full pivoting. On true b
// holds x; A is destroyed either way. False: an exactly zero pivot.
bool SolveLinearFullPivot(Matrix& A, std::vector<double>& b, int n);

// Replaces A (n x n) by its inverse (Gauss-Jordan, full pivoting). False when
// a pivot is negligible in absolute terms (big + 1 == 1); A is then unusable.
bool drinv(Matrix& A, int n);

// Eigenvalues of the symmetric A (n x n) left on its diagonal, eigenvectors in
// the columns of V (reshaped to n x n). Every rotation restarts the scan from
// the top: the order of rotations fixes where each eigenvalue lands and the
// signs of the vectors, which reports show. With `progress` its range becomes
// 0..10000 and its value follows the scan count modulo 10000.
// A tolerance <= 0 or a non-finite element raises an error instead of
// scanning for ever.
void JacobiEigen(Matrix& A, int n, Matrix& V, double tolerance, ProgressSink* progress = nullptr);

// The plane rotation mapping (a, b) to (r, 0): a receives r, c and s the
// cosine and sine. r takes the sign of a when |a| > |b|, else that of b.
void GivensRotation(double& a, double& b, double& c, double& s);

// Factors X (n x p) as U * B * VT with U n x min(n, p) (orthonormal columns),
// VT p x p (orthogonal, row i the (i+1)-th right singular vector) and B upper
// bidiagonal; on convergence B is diagonal with the singular values
// non-negative and non-increasing. X receives B in its first min(n, p) rows
// and zeros elsewhere. U and VT must be at least n x min(n, p) and p x p.
// tol is the relative negligibility threshold, maxIter the most QR steps for
// any one singular value. True when every value converged.
bool SVDecompose(Matrix& X, int n, int p, Matrix& U, Matrix& VT, double tol, int maxIter);

}  // namespace korvi::numeric

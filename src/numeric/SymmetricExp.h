#pragma once
// The exponential of a small real symmetric matrix, for callers that need it
// thousands of times: Householder reduction to tridiagonal form, LAPACK's
// divide and conquer on the tridiagonal matrix, and the reflections applied
// back to the eigenvectors. Returned as a factor Y with exp(A) = Y Y', which
// is all a symmetric exponential needs and saves half the work of forming it.

#include <vector>

namespace korvi::numeric {

// a: the m x m symmetric matrix, row-major (both triangles are read); it is
// overwritten. y (resized to m x m, row-major) receives U exp(L/2), U the
// eigenvectors as columns and L the eigenvalues. False when LAPACK fails.
bool SymmetricExpFactor(int m, double* a, std::vector<double>& y);

}  // namespace korvi::numeric

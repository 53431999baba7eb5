#pragma once
// Procrustes superimposition of two landmark configurations (m landmarks by
// d = 2 or 3 coordinates). Each coordinate column of both configurations is
// standardised on its own (mean 0, sample standard deviation 1; no centroid
// size, no common scale), the second is turned onto the first by the
// orthogonal matrix R = V U' from the singular value decomposition of
// A' B = U S V', and the residual sum of squares is added to the caller's
// accumulator. Reflections are allowed: R is used with determinant +1 or -1.

#include "numeric/Matrix.h"

namespace korvi::procrustes {

using numeric::Matrix;

// The fit. A and B are left unchanged; As receives the standardised A, Bs the
// standardised and turned B (both reshaped to m x d). The residual sum of
// squares is added to rss, never reset. False when the singular value
// decomposition did not converge (rss and Bs are then left as they were
// before the rotation). A column with no spread, or fewer than two landmarks,
// raises the division-by-zero error (11); a sum that leaves the double range
// raises the overflow error (6).
bool Procrustes(const Matrix& A, const Matrix& B, int m, int d, Matrix& As, Matrix& Bs, double& rss);

// The fit of two configurations that are standardised already (the landmark
// analysis standardises every file once, not once per pair): Bs receives B
// turned onto A, and the residual is added to rss. Same result and errors as
// Procrustes after its standardisation.
bool FitStandardized(const Matrix& A, const Matrix& B, int m, int d, Matrix& Bs, double& rss);

// The residual of FitStandardized without turning B: the sum of squares of
// both configurations less twice the sum of the singular values of A'B (all
// of them counted positive, since mirror images fit). 2 x 2 values have a
// closed form and 3 x 3 ones a fixed-size iteration, so nothing is
// allocated; only a fit so close that the subtraction would lose digits goes
// the turning way. sumOfSquares is SumOfSquares(A) + SumOfSquares(B). Same
// result (to rounding), return value and errors as FitStandardized.
bool FitResidual(const Matrix& A, const Matrix& B, int m, int d, double sumOfSquares, double& rss);

// The sum of the squares of every cell.
double SumOfSquares(const Matrix& X);

// Standardises every column of the m x d configuration in place (mean 0,
// sample standard deviation 1). No spread, or fewer than two landmarks,
// raises error 11; coordinates so large that their squares leave the double
// range raise the overflow error (6).
void StandardizeConfiguration(Matrix& X, int m, int d);

// Adds the sum over the m x d cells of (X - Y)^2 to rss.
void SumSqDiff(const Matrix& X, const Matrix& Y, int m, int d, double& rss);

}  // namespace korvi::procrustes

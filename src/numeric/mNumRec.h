#pragma once
// Rank correlation, the incomplete beta function, Cholesky solution and
// multiple linear regression for the statistics window.

#include <string>
#include <vector>

#include "numeric/Matrix.h"

namespace korvi::numeric {

// Spearman's rank-order correlation of x[0..n-1] and y[0..n-1] with the
// correction for ties (values closer than 1E-06 are tied) and its two-sided
// P value from t with n - 2 degrees of freedom. On return x and y hold ranks,
// ordered by ascending y. With withReport the report text is replaced by the
// significance table. n < 3 raises the division error.
void SpearmanRankCorr(std::vector<double>& x, std::vector<double>& y, int n, int& df, double& rs, double& p,
                      bool withReport, std::string& report);

// The regularised incomplete beta I_x(a, b); x outside [0, 1] raises
// "bad argument X in BETAI".
double BetaI(double a, double b, double x);

// The continued fraction of the incomplete beta function (at most 100
// iterations, relative accuracy 3E-07); no convergence raises
// "A or B too big, or ITMAX too small".
double BETACF(double a, double b, double x);

inline constexpr short kCholeskyDone = 2;
inline constexpr short kCholeskyNotPositiveDefinite = -2;

// Factors the symmetric positive definite A (upper triangle read and
// overwritten by U, A = U'U) and overwrites the m columns of B (n x m) by the
// solutions of A X = B. Returns 2, or -2 when a pivot is not positive (B is
// then unchanged).
short CholeskySolve(Matrix& A, int n, int m, Matrix& B);

// Least squares y = b[0] X(., 0) + ... + b[k-1] X(., k-1) + b[k] over n
// observations, with the fitted values and residuals; the report text is
// replaced by the fit's summary. b, fitted and residuals are resized when
// smaller. A singular normal matrix (collinear predictors, n <= k) raises
// error 1 from "MultipleRegression" and leaves the outputs alone.
void MultipleRegression(const Matrix& X, const std::vector<double>& y, int k, int n,
                        const std::vector<std::string>& predictorNames, const std::string& responseName,
                        std::vector<double>& b, std::vector<double>& fitted, std::vector<double>& residuals,
                        std::string& report);

}  // namespace korvi::numeric

#pragma once
// The GTR machinery of the least-squares composite estimate: the rate
// matrix of five relative rates (A<->G, A<->C, A<->T, G<->C, G<->T; C<->T
// is 1) and four base frequencies (order A, G, C, T), its decomposition, the
// transition matrix of a pair at time t, the direct estimate of a rate
// matrix from pooled pair counts by the matrix logarithm, and the fit over
// all pairs.
//
// Orientation: P(t)(i, j) is the probability that base j has become base i
// after time t, so every column of P(t) sums to 1; the pairs' observed
// matrices are their symmetrised counts with each column divided by its
// total.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "distance/composite/CompositeFit.h"

namespace korvi::distance::composite {

using Mat4 = std::array<std::array<double, 4>, 4>;
using GTRRates = std::array<double, 5>;

// The transpose of Q as V diag(lambda) Vinv.
struct RateEigen {
    std::array<double, 4> lambda{};
    Mat4 V{}, Vinv{};
};

// Q(i, j) = p(j) r_ij off the diagonal, rows summing to 0.
Mat4 GTRRateMatrix(const std::array<double, 4>& p, const GTRRates& r);
// The decomposition (single-precision eigen routine, then one refinement
// step in double precision). False when the eigen routine fails, when the
// eigenvectors cannot be inverted or when the result does not reproduce Q.
bool EigenRateMatrix(const Mat4& Q, RateEigen& out);
// The decomposition of the rate matrix of p and r: through its symmetric
// form by Jacobi rotations in double precision, or where a frequency is 0
// by EigenRateMatrix (false when that fails).
bool GTRRateMatrixEigen(const std::array<double, 4>& p, const GTRRates& r, RateEigen& out);
// P(t) = V diag(exp(lambda t)) Vinv.
Mat4 TransitionMatrix(const RateEigen& e, double t);
// P(t) and its first and second derivatives in t.
std::array<Mat4, 3> TransitionMatrices(const RateEigen& e, double t);

// The rate matrix of pair counts F (symmetrised or not) through the
// logarithm of their transition matrix, scaled to one expected substitution
// per unit time. False when the logarithm cannot be taken (a base that does
// not occur, an eigenvalue that is not positive, counts without
// differences).
bool GTRRateMatrixFromCounts(const Mat4& F, Mat4& Qhat);
// The five rates of Qhat with the frequencies of G, C and T.
GTRRates GTRRatesFromRateMatrix(const Mat4& Qhat, double pG, double pC, double pT);

struct GTRFitResult {
    std::vector<double> dist;  // expected substitutions per site
    GTRRates rates{};
    double ss = 0.0;
    int iterations = 0;  // Gauss-Newton steps, the one that found nothing left to gain included
    bool capReached = false;
    bool converged = true;
    bool anyDifference = true;
};

// The least-squares GTR fit of counted pairs: Gauss-Newton steps on the
// logarithms of the rates with every differing pair's time at its optimum,
// from the rates of the pooled counts' logarithm and the pairs' F84 times.
// False, with the reason in `why`, for data it cannot take.
bool FitGTRComposite(const std::vector<PairCount>& counts, const std::function<std::string(std::size_t)>& pairName,
                     int lMaxIter, bool showProgress, GTRFitResult& result, std::string& why);

}  // namespace korvi::distance::composite

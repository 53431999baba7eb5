#pragma once
// Distance formulas for one pair of aligned nucleotide sequences, from the
// pair counts (N ordered, S unordered sums below the diagonal, both in the
// base order A, G, C, U; L compared sites): JC69, K80, Tajima-Nei 1984, F84
// and Tamura-Nei 1993, with variances where asked and the gamma form (every
// -ln x becomes alpha (x^(-1/alpha) - 1) for alpha > 0). A logarithm that
// cannot be taken sends a formula down a fixed fall-back chain; a saturated
// or undefined distance is kUndefinedDist. Secondary outputs (variance,
// kappa, ratio) keep the caller's value in every branch that does not
// compute them.
//
// Also the LogDet / paralinear formula for n x n pair-count matrices.

#include <array>
#include <cstdint>
#include <vector>

#include "numeric/Matrix.h"
#include "sequence/composition/NucDiff.h"

namespace korvi::distance {

using sequence::PairCounts;

// The distance of a pair that saturates or has no defined distance.
inline constexpr double kUndefinedDist = 9.0;

void GetJC69Dist(double p, double& d);
void GetJC69DistVar(double p, std::int32_t L, double& d, double& var);
void GetK80DistVar(double P, double Q, std::int32_t L, double& d, double& var, double& kappa);
// Closed-form K80, or the likelihood estimate where its logarithms fail.
double K80DistOrML(double P, double Q);
// m1, m2: base counts of the two sequences in the order A, G, C, U.
void GetTN84DistVar(double p, const std::array<double, 4>& m1, const std::array<double, 4>& m2, std::int32_t L,
                    const PairCounts& S, double& d, double& var);
void GetTN84Dist(double p, const std::array<double, 4>& m1, const std::array<double, 4>& m2, std::int32_t L,
                 const PairCounts& S, double& d);
double GetF84Dist(const PairCounts& S, const PairCounts& N, std::int32_t L, double alpha, double& kappa);
double GetF84Dist2(const PairCounts& S, const PairCounts& N, double alpha, double& kappa, std::int32_t L);
// F84 from proportions with the frequency terms supplied (plain form).
double GetF84DistPQ(double P, double Q, double piR, double piY, double AG, double CU, double RY, double piR2,
                    double piY2, double RY2);
double GetTN93Dist(const PairCounts& S, const PairCounts& N, std::int32_t L, double alpha, double& ratio);
double GetTN93Dist2(const PairCounts& S, const PairCounts& N, double alpha, double& ratio, std::int32_t L);

// Transitions P and transversions Q as proportions of L.
void TransitionTransversion(const PairCounts& S, std::int32_t L, double& P, double& Q);

// LogDet with variance of the n x n pair counts F and the state frequencies
// f1, f2 (counts, entries 0..n-1), both taken as proportions. d is always
// written (kUndefinedDist for a singular or non-positive determinant, with
// false); var only with true.
bool GetLogDetDistVar(const numeric::Matrix& F, const std::vector<double>& f1, const std::vector<double>& f2,
                      std::int32_t L, double& d, double& var, int n);
// The same distance without the variance.
double GetParalinearDist(const numeric::Matrix& F, const std::vector<double>& f1, const std::vector<double>& f2,
                         int n);

// The paralinear distance of a pair-count matrix with its own margins as
// frequencies (row and column totals, each running sum rounded to a whole
// number after every addition).
double ParalinearOfCounts(const numeric::Matrix& N, int n);

}  // namespace korvi::distance

#pragma once
// Maximum-likelihood K80 distance and kappa of one pair from its transitions
// P, transversions Q and sites L (proportions with L = 1, or counts),
// by alternating one-dimensional Brent searches over kappa and over d.

#include <cstdint>

namespace korvi::distance {

// Returns d; kappa receives the last kappa estimate (untouched when P = Q =
// 0); pExp and qExp receive the fitted proportions only with `expected`.
double GetMLK80Dist(double P, double Q, double L, double& kappa, double tolerance, bool expected, double& pExp,
                    double& qExp);

double GetK80NegLnL(double kappa, double d, double P, double Q, double L);

// Brent minimisers over [ax, cx] from bx; return the minimum and write its
// abscissa to xmin.
double MinimizeK80Kappa(double ax, double bx, double cx, double d, double P, double Q, double L, double& xmin,
                        std::int32_t maxIter, double tolerance);
double MinimizeK80Dist(double ax, double bx, double cx, double kappa, double P, double Q, double L, double& xmin,
                       std::int32_t maxIter, double tolerance);

}  // namespace korvi::distance

#pragma once
// Stationary distribution of a Markov chain.

#include <vector>

#include "numeric/Matrix.h"

namespace korvi::numeric {

// The stationary distribution x of the transition matrix P (n x n, P(i, j)
// from state i to state j): x P = x with sum x = 1, solved by full pivoting.
// Empty when the system is singular.
std::vector<double> StationaryDistribution(const Matrix& P, int n);

}  // namespace korvi::numeric

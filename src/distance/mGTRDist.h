#pragma once
// The general time-reversible distance of a pair from its 4 x 4 divergence
// matrix: -sum pi_i [log P]_ii of the substitution-probability matrix made
// from the symmetrised counts, and its all-pairs and to-last drivers.

#include <cstdint>
#include <string>
#include <vector>

#include "numeric/Matrix.h"

namespace korvi::distance {

// F (n x n counts) is made symmetric in place. False with d = failure when
// the matrix logarithm does not exist or a state is absent from both
// sequences (a zero row).
bool GTRDistFromDivergence(numeric::Matrix& F, int n, double& d, double failure);

// Pairs whose GTR distance fails are repaired from their plain F84 distance
// scaled by the pairs that succeeded; the others keep their GTR distance.
// When no pair succeeds the failed ones stay at the undefined value.
std::vector<double> GTRDistMatrix(const std::vector<std::string>& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen);
void GTRDistToLast(const std::vector<std::string>& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen,
                   std::vector<double>& dblDist);

}  // namespace korvi::distance

#pragma once
// Preparing data matrices and vectors: standardisation, random permutations,
// rescaling to a target mean and standard deviation.

#include <vector>

#include "foundation/Random.h"
#include "numeric/Matrix.h"

namespace korvi {
class ProgressSink;
}

namespace korvi::numeric {

// Every column (byColumn) or row of the rows x cols block of M becomes
// (x - mean) / sd with the sample standard deviation. A column with no spread
// (all values equal, or a single value) raises the division-by-zero error
// (11) and is left, with the columns after it, as it was.
void StandardizeMatrix(Matrix& M, int rows, int cols, bool byColumn);

// As StandardizeMatrix over the elements that differ from `missing`; missing
// elements are never changed and a column with fewer than two present values
// is left as it is. The progress range is 0..number of columns (rows).
void StandardizeMatrixMissing(Matrix& M, int rows, int cols, bool byColumn, double missing,
                              ProgressSink* progress);

// The values lo..hi in uniformly random order (Fisher-Yates): element k holds
// the value at index lo + k.
std::vector<int> RandomPermutationRange(int lo, int hi, Random& random = Random::global());

// The values 0..n (n + 1 of them) in uniformly random order.
std::vector<int> RandomPermutation(int n, Random& random = Random::global());

// result[i] = a x[i] - b such that result[0..n-1] has mean targetMean and
// sample standard deviation targetSD. A spread of 0 raises error 11 and leaves
// result untouched. result is resized to n when smaller.
bool RescaleToMeanSD(const std::vector<double>& x, int n, double targetMean, double targetSD,
                     std::vector<double>& result);

}  // namespace korvi::numeric

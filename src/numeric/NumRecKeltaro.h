#pragma once
// Shortest-path closure of a distance matrix.

#include <vector>

namespace korvi {
class ProgressSink;
}

namespace korvi::numeric {

// Floyd-Warshall on the flat n x n matrix D (entry j*n + k: from j to k), in
// whole passes: each intermediate item reads only the previous pass. `full`
// processes every ordered pair; otherwise D is taken as symmetric, only j < k
// is computed and mirrored, and the diagonal becomes 0. A tie keeps the old
// distance. With showProgress the range is 0..n and the value the item.
bool MinD(bool full, int n, std::vector<double>& D, bool showProgress, ProgressSink* progress);

}  // namespace korvi::numeric

#pragma once
// What the distance tree builders share at their entry: the checks of the
// caller's matrix, names and outgroup, and the (optionally shuffled) order in
// which OTUs are scanned or added.

#include <optional>
#include <string>
#include <vector>

#include "numeric/Matrix.h"

namespace korvi::tree {

// Raises error 9 when the matrix is smaller than n x n, when fewer than n
// names are given, or when the outgroup (if there is one) lies outside
// 0..n-1; error 5 when n is below `minOTUs`.
void CheckTreeInput(const numeric::Matrix& dist, int n, const std::vector<std::string>& names,
                    std::optional<int> outgroup, int minOTUs, const std::string& source);

// 0, 1, ..., n-1; when `shuffle`, every position in turn is swapped with a
// position drawn uniformly from all n (the program's random generator).
std::vector<int> ScanOrder(int n, bool shuffle);

}  // namespace korvi::tree

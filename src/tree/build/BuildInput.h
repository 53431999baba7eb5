#pragma once
// What the distance tree builders share at their entry: the checks of the
// caller's matrix and outgroup, the check of a jumble count, and the
// (optionally shuffled) order in which OTUs are scanned or added.

#include <optional>
#include <string>
#include <vector>

#include "numeric/DistMatrix.h"

namespace korvi::tree {

// Raises error 9 when the outgroup (if there is one) lies outside the
// matrix's OTUs; error 5 when the matrix has fewer than `minOTUs`.
void CheckTreeInput(const numeric::DistMatrix& DistMat, std::optional<int> outgroup, int minOTUs,
                    const std::string& source);

// The number of jumbled input orders a search may be asked for: 1 to 32767.
inline constexpr long kMaxJumbles = 32767;
bool JumbleCountValid(long lNumJumble);

// 0, 1, ..., n-1; when `shuffle`, every position in turn is swapped with a
// position drawn uniformly from all n (the program's random generator).
std::vector<int> ScanOrder(int n, bool shuffle);

}  // namespace korvi::tree

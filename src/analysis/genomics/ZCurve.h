#pragma once
// The Z-curve of a sequence: after each base, purines minus pyrimidines (x),
// amino minus keto bases (y) and weak minus strong hydrogen bonding (z),
// counted over A, C, G and U only. A circular genome may start anywhere.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korvi::analysis::genomics {

// Row 0 is the origin, row i the values after the first i bases, read from
// the 1-based `start` on (a start of 0 or less is 1). A start beyond the
// sequence raises error 5.
std::vector<std::array<double, 3>> ZCurve(const std::string& seq, std::int64_t start);

}  // namespace korvi::analysis::genomics

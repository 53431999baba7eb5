#pragma once
// Array, counting and frequency helpers shared by the numerical library and
// the report layout. A leaf module: it includes nothing above the error types.

#include <cstddef>
#include <vector>

namespace korvi::stats {

// The largest of values[0..n-1], scanning from element 0 and taking a new
// largest only when strictly greater; `index` (optional) receives the
// position of the first element holding it. n past the end raises error 9.
double ArrayMax(const std::vector<double>& values, std::size_t n, std::size_t* index = nullptr);

}  // namespace korvi::stats

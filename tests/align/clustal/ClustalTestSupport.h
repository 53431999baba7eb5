#pragma once
// Small helpers of the Clustal tests.

#include <string>
#include <vector>

namespace korvi::align::testing {

// A list of arguments or rows written in place, as the calls return them.
inline std::vector<std::string> Args(std::vector<std::string> a) { return a; }

}  // namespace korvi::align::testing

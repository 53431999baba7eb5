#pragma once
// Aligned RNA sequences that descend from one another, for runs that need
// data of some size: each is a copy of an earlier one with about one site in
// eleven changed. The letters come from a fixed linear congruential
// sequence, so the same call gives the same sequences.

#include <string>
#include <vector>

namespace korvi::test {

std::vector<std::string> Descendants(int count, int sites);

}  // namespace korvi::test

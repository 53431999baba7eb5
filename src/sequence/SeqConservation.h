#pragma once
// The conservation line of an alignment: "*" in every column where all
// sequences have the same character, a blank elsewhere.

#include <string>
#include <vector>

namespace korvi::sequence {

// Over sequences[0..n-1] and columns 1..L; empty for a single sequence. A
// sequence shorter than L differs from the others beyond its end.
std::string BuildConservationLine(const std::vector<std::string>& sequences, long n, long L);

}  // namespace korvi::sequence

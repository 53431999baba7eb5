#pragma once
// Every rooted or unrooted binary topology of n taxa, by stepwise insertion,
// in a compact text form (one tree per line, taxa as the digits 1..9), and
// the expansion of that form into Newick with the labels S0..S8.

#include <cstdint>
#include <string>

namespace korvi::tree {

enum class TreeKind : std::int32_t { Unrooted = 0, Rooted = 1 };

// All topologies, each followed by ";" and a line feed. Too few taxa show a
// message and give no text; n above the tables' capacity (20 rooted, 21
// unrooted) raises error 5, a result too large for memory error 7.
void ListTrees(std::int32_t n, TreeKind kind, double expectedCount, std::string& text);

// (1(23)); becomes (S0,(S1,S2));
void ExpandCompactTree(std::string& text);

}  // namespace korvi::tree

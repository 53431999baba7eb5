#pragma once
// Numbers of binary topologies, branches and nodes for n taxa.

#include <cstdint>

namespace korvi::tree {

double CountRootedTrees(std::int32_t n);    // (2n-3)!!, 1 below 3 taxa
double CountUnrootedTrees(std::int32_t n);  // (2n-5)!!, 1 below 4 taxa
std::int32_t CountBranches(std::int32_t n, bool rooted);
std::int32_t CountNodes(std::int32_t n, bool rooted);

}  // namespace korvi::tree

/*
 * Closed-form counts for binary trees: a product of odd numbers, kept in a double because it soon
 * outgrows the integer types, and linear formulas for branches and nodes.
 */
#include "tree/model/Topology.h"

namespace korvi::tree {

namespace {

// 1 x 3 x 5 x ... x top
double OddProduct(std::int32_t top) {
    double product = 1.0;
    for (std::int32_t k = 3; k <= top; k += 2)
        product *= k;
    return product;
}

}  // namespace

double CountRootedTrees(std::int32_t n) { return n < 3 ? 1.0 : OddProduct(2 * n - 3); }
// Five taxa give a top factor of 2 * 5 - 5 = 5, so 1 x 3 x 5 = 15 trees.
double CountUnrootedTrees(std::int32_t n) { return n < 4 ? 1.0 : OddProduct(2 * n - 5); }
std::int32_t CountBranches(std::int32_t n, bool rooted) { return rooted ? 2 * n - 2 : 2 * n - 3; }
std::int32_t CountNodes(std::int32_t n, bool rooted) { return rooted ? 2 * n - 1 : 2 * n - 2; }

}  // namespace korvi::tree

#pragma once
// Least-squares branch lengths of a given tree for a distance matrix: without
// a clock (free branch lengths on the unrooted tree) and with one (node
// heights on the rooted tree, every tip at height 0). Pairs are weighted by
// d^-power (a distance of 0 or less weighs 1); without negative branches the
// fit is the constrained least-squares optimum, not a clipped one.

#include <cstdint>
#include <string>
#include <vector>

namespace korvi::phylo::clock {

struct LSTreeFit {
    double RSS = 0.0;             // weighted squared residuals, each pair counted once
    double treeLength = 0.0;      // sum of the branch lengths
    std::string tree;             // Newick with 5-decimal lengths, ending in ";"
    std::vector<double> fitted;   // the tree's path lengths, packed like the distances
    std::vector<double> heights;  // clock fits: each node's height, nodes in the tree's pre-order
};

// `dist` is the packed lower triangle (pairs (1,0), (2,0), (2,1), ...) of the
// n names; the tree's tips are those names, each once. A tree that does not
// read, or whose tips do not match the names, raises error 5 naming the
// fault. The unrooted fit takes a root of two branches as one branch (split
// in halves in the tree text); the clock fit needs the rooted tree.
LSTreeFit fitchDLL(std::int32_t n, const std::vector<std::string>& names, const std::vector<double>& dist,
                   const std::string& treeText, bool negativeAllowed, double power);
LSTreeFit kitschDLL(std::int32_t n, const std::vector<std::string>& names, const std::vector<double>& dist,
                    const std::string& treeText, bool negativeAllowed, double power);

// Non-negative least squares (Lawson and Hanson): x >= 0 minimising
// |A x - b|, A given by columns of one length.
std::vector<double> NonNegativeLeastSquares(const std::vector<std::vector<double>>& columns,
                                            const std::vector<double>& b);

}  // namespace korvi::phylo::clock

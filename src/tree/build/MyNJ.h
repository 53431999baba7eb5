#pragma once
// Neighbour joining: an unrooted tree from a symmetric distance matrix, as
// Newick text drawn from the outgroup's neighbour.

#include <string>
#include <vector>

#include "numeric/Matrix.h"
#include "tree/build/JoinedTree.h"

namespace korvi::tree {

// Reads the lower triangle of `DistMat` (first index larger); n = lNumOTU is
// at least 3. OTU i is labelled sOTUName[i]. With bRandomOrder the pairs are
// scanned in a shuffled order, which only matters among tied pairs. sTree
// receives the tree text ending with ";", the outgroup first at the root;
// dTreeLen the sum of the absolute branch lengths.
// The tree BuildNJTree writes, rooted at the outgroup's neighbour.
JoinedTree JoinNeighbours(const numeric::Matrix& DistMat, int lNumOTU,
                          const std::vector<std::string>& sOTUName, int lOutgroup, bool bRandomOrder);

void BuildNJTree(const numeric::Matrix& DistMat, int lNumOTU, const std::vector<std::string>& sOTUName,
                 int lOutgroup, bool bRandomOrder, std::string& sTree, double& dTreeLen);

}  // namespace korvi::tree

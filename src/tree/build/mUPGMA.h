#pragma once
// UPGMA: a rooted ultrametric tree from a symmetric distance matrix, as Newick
// text.

#include <string>
#include <vector>

#include "numeric/Matrix.h"
#include "tree/build/JoinedTree.h"

namespace korvi::tree {

// Reads the lower triangle of `DistMat`; n = lNumOTU, at most 32,767. With
// bRandomOrder the pairs are scanned in a shuffled order (only tied pairs
// notice). bNoBranch writes the topology only and leaves dTreeLen at 0;
// otherwise dTreeLen is the sum of the absolute branch lengths.
// The rooted tree BuildUPGMATree writes.
JoinedTree ClusterUPGMA(const numeric::Matrix& DistMat, int lNumOTU, bool bRandomOrder,
                        const std::vector<std::string>& sOTUName);

void BuildUPGMATree(const numeric::Matrix& DistMat, int lNumOTU, bool bRandomOrder, double& dTreeLen,
                    std::string& sTree, const std::vector<std::string>& sOTUName, bool bNoBranch);

}  // namespace korvi::tree

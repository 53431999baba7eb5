#pragma once
// UPGMA: a rooted ultrametric tree from a symmetric distance matrix, as Newick
// text.

#include <string>
#include <vector>

#include "numeric/DistMatrix.h"
#include "tree/build/JoinedTree.h"

namespace korvi::tree {

// `DistMat` holds 1 to 32,767 OTUs, labelled by its names. With bRandomOrder
// the pairs are scanned in a shuffled order (only tied pairs notice).
// bNoBranch writes the topology only and leaves dTreeLen at 0; otherwise
// dTreeLen is the sum of the absolute branch lengths.
void BuildUPGMATree(const numeric::DistMatrix& DistMat, bool bRandomOrder, bool bNoBranch, std::string& sTree,
                    double& dTreeLen);

// The rooted tree BuildUPGMATree writes.
JoinedTree ClusterUPGMA(const numeric::DistMatrix& DistMat, bool bRandomOrder);

}  // namespace korvi::tree

#pragma once
// Neighbour joining: an unrooted tree from a symmetric distance matrix, as
// Newick text drawn from the outgroup's neighbour.

#include <string>
#include <vector>

#include "numeric/DistMatrix.h"
#include "tree/build/JoinedTree.h"

namespace korvi::tree {

// `DistMat` holds at least 3 OTUs, labelled by its names. With bRandomOrder
// the pairs are scanned in a shuffled order, which only matters among tied
// pairs. sTree receives the tree text ending with ";", the outgroup first at
// the root; dTreeLen the sum of the absolute branch lengths.
void BuildNJTree(const numeric::DistMatrix& DistMat, int lOutgroup, bool bRandomOrder, std::string& sTree,
                 double& dTreeLen);

// The tree BuildNJTree writes, rooted at the outgroup's neighbour.
JoinedTree JoinNeighbours(const numeric::DistMatrix& DistMat, int lOutgroup, bool bRandomOrder);

}  // namespace korvi::tree

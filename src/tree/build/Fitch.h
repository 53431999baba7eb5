#pragma once
// Fitch-Margoliash least-squares trees: an unrooted tree searched by stepwise
// addition with local (and optionally global) rearrangements over one or more
// addition orders, or one user tree fitted to the matrix. Branch lengths are
// fitted by weighted least squares with weights 1/d^2 and never go negative.

#include <string>
#include <vector>

#include "foundation/Host.h"
#include "numeric/DistMatrix.h"
#include "numeric/Matrix.h"

namespace korvi {
class ProgressSink;
}

namespace korvi::tree {

// `DistMat` holds at least 3 OTUs, labelled by its names. With bJumble each
// of the lNumJumble searches adds the OTUs in a shuffled order, and the best
// tree (the first among equals) is kept; a count below 1 means one search. With
// bUserTree, sTree holds the user tree to evaluate as Newick text (three
// elements at the top, two in every group, every OTU once, names matched
// ignoring case); any fault of it stops the call with error 1.
//
// Out: sTree, the Newick text drawn from the outgroup's neighbour with the
// outgroup last; dTreeLen, the sum of the branch lengths; dVariance, the
// weighted sum of squares over both ends of every pair divided by twice the
// pair count less 2. When given, vNumCherry receives the number of internal
// nodes next to two leaves, and vRepCount (n x n, lower triangle) supplies
// replicate counts of the pairs (pairs counted 0 or less do not enter the
// fit).
void BuildFitchTree(const numeric::DistMatrix& DistMat, int lOutgroup, bool bJumble, int lNumJumble, bool bGlobal,
                    bool bUserTree, std::string& sTree, double& dTreeLen, double& dVariance, bool bShowProgress,
                    ProgressSink* oProgressBar, long* vNumCherry = nullptr,
                    const numeric::Matrix* vRepCount = nullptr);

}  // namespace korvi::tree

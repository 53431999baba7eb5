#pragma once
// FastME with several user trees on one distance matrix: each tree either
// keeps its topology and gets FastME branch lengths, and the trees' fits are
// compared by a variance test (no swapping), or serves as the start of a
// FastME search with branch swapping, and the consensus of the resulting
// trees tells how often the search ends in the same tree (swapping).

#include <string>
#include <vector>

#include "foundation/Host.h"
#include "numeric/DistMatrix.h"
namespace korvi {
class ProgressSink;
}

namespace korvi::tree {

// Both take the distances of the named OTUs, the lNumTree user trees (Newick
// in the OTU names) and the evaluation (1 balanced, 0 OLS). sOut is replaced
// by the report; sMsg keeps the library's message buffer of the last call.

// Trees that fail to evaluate are left out of the list and the tests. Three
// OTUs or fewer, which leave a tree's fit no residual degree of freedom, are
// refused with error 11.
bool FastME1MatMultTreeNoSwap(const numeric::DistMatrix& DistMatCol, const std::vector<std::string>& sTree,
                              int lNumTree, int lTreeEval, std::string& sOut, std::string& sMsg,
                              ProgressSink* oProgress);

// The consensus is rooted by OTU lOutgroup and shown through the Host.
// False when no tree was produced or no consensus could be made.
bool FastME1MatMultTreeWithSwap(const numeric::DistMatrix& DistMatCol, int lOutgroup,
                                const std::vector<std::string>& sTree, int lNumTree, int lTreeEval, std::string& sOut,
                                std::string& sMsg, ProgressSink* oProgress);

}  // namespace korvi::tree

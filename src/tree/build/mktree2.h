#pragma once
// The minimum-evolution tree library: builds a FastME tree from one distance
// matrix, or evaluates a given tree on it. The caller hides the OTU names
// behind placeholders and sizes the output buffers beforehand
// (GetFastMEParam); the library writes into those buffers and never beyond.
//
// Trees are written as Newick text in the names of the name list, with taxon
// 0 first under a three-way root, branch lengths with five decimals, ended by
// ";" and a NUL character; the rest of the tree buffer stays as it was.

#include <cstdint>
#include <string>

namespace korvi::tree {

// Initial tree: 0 the user tree, 1 GME (greedy OLS insertion), 2 BME
// (balanced insertion). Branch swapping: 1 nearest-neighbour interchanges
// under the evaluation criterion, 0 none. Tree evaluation: 1 balanced, 0 OLS.
// Returns non-zero on success; on failure a message is left at the start of
// sMsg. The name list holds n blank-separated names, name i labelling row and
// column i of the packed lower-triangle distances (1,0), (2,0), (2,1), ...
std::int32_t fastmeMainDll(const std::string& SpaceDelimitedSpName, const double* DistMatCol, std::int32_t lNumOTU,
                           std::int32_t lInitialTree, const std::string& sUserTree, std::int32_t lUserTreeLen,
                           std::int32_t lBranchSwap, std::int32_t lTreeEval, std::string& sMsg,
                           std::string& sOutTree, double& dTreeLen);

// Evaluates the user tree (lInitialTree 0, lBranchSwap 0) and also fills
// NodeDist, d x d doubles with d = 2n - 2 (the n OTUs, then the n - 2 inner
// nodes): the branch lengths between adjacent nodes in elements j + l*d and
// l + j*d, +infinity between nodes no branch joins, 0 on the diagonal, except
// element 0 = NumPair and element 1 = SumV, the tree length. NumPair is
// 2n - 4, one less than the number of branch lengths fitted, so that P -
// NumPair - 1 is the residual degrees of freedom of the tree fitted to the P
// = n(n-1)/2 distances.
std::int32_t fastmeMainDllEval(const std::string& SpaceDelimitedSpName, const double* DistMatCol,
                               std::int32_t lNumOTU, std::int32_t lInitialTree, const std::string& sUserTree,
                               std::int32_t lUserTreeLen, std::int32_t lBranchSwap, std::int32_t lTreeEval,
                               std::string& sMsg, std::string& sOutTree, double* NodeDist, double& dTreeLen);

}  // namespace korvi::tree

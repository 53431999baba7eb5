#pragma once
// The road from a distance matrix to the minimum-evolution tree library
// (mktree2.h): the placeholder name list and buffer sizes every caller of the
// library needs, and one FastME tree from one matrix in the OTU names.

#include <cstdint>
#include <string>
#include <vector>

#include "numeric/DistMatrix.h"

namespace korvi::tree {

// Lays the placeholder names SpNameSi(0..n-1) (prefix of SpPrefixLen
// characters followed by the index) into a blank string of lSpNameStrLen
// characters, one blank between names, and gives the length of the tree
// buffer the library needs. n runs from 1 to 99,999; outside that range a
// RunError (invalid procedure call) is raised and nothing is set.
void GetFastMEParam(std::int32_t lNumOTU, const std::vector<std::string>& SpNameSi, std::int32_t SpPrefixLen,
                    std::int32_t& lSpNameStrLen, std::string& SpaceDelimitedSpName, std::int32_t& OutTreeLen);

// What every call of the library needs for n OTUs: the placeholder names
// (prefix and index), their list and the length of the tree buffer.
struct LibraryNames {
    std::vector<std::string> placeholders;
    std::string nameList;
    std::int32_t treeBufferLength = 0;

    explicit LibraryNames(std::int32_t n);
};

// Builds one FastME tree from the distances: initial tree 0 user (sUserTree,
// in the OTU names), 1 GME, 2 BME; lBranchSwap 1 for nearest-neighbour
// interchanges; lTreeEval 1 balanced, 0 OLS. On success sNHTree holds the
// Newick tree in the OTU names and dTreeLen its length. False when the
// library fails or gives no tree. The tree always starts from OTU 0: a
// caller that wants another outgroup at the root moves it there first.
bool FastME1DistMatUpto1Tree(const numeric::DistMatrix& DistMatCol, std::int32_t lInitialTree,
                             std::int32_t lBranchSwap, std::int32_t lTreeEval, const std::string& sUserTree,
                             std::string& sNHTree, double& dTreeLen);

}  // namespace korvi::tree

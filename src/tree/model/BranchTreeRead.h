#pragma once
// Trees described as branch lists ("7..1 7..2 ...", parent..child, taxa
// numbered 1..n in the order of the name list, inner nodes above n), with an
// optional list of branch values.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tree/model/MyNode.h"

namespace korvi::tree {

// Builds the tree, sets the root and the rooted flag (two children at the
// root) and appends its Newick text and ";" to treeText. With useValues the
// values become the children's branch lengths; a value list of another length
// sets `message` and the tree is written as a topology.
void BranchListToTree(const std::string& branchList, std::int32_t n, std::unique_ptr<MyNode>& root, bool& rooted,
                      std::string& treeText, std::string& message, bool useValues, bool useNames,
                      const std::string& valueList, const std::vector<std::string>& names);

}  // namespace korvi::tree

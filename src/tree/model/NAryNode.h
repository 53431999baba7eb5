#pragma once
// The drawing node of the tree window: a mirror of a MyNode tree in which
// every node carries the label that shows it. Plain data, so that the layout
// can be computed and tested without a display.

#include <memory>
#include <string>
#include <vector>

#include "tree/model/NodeRelease.h"

namespace korvi::tree {

// Where and what the label of a node shows (leaf name, node number or support).
struct NodeLabel {
    std::string Text;
    double Left = 0.0;
    double Top = 0.0;
    double Width = 0.0;
    double Height = 0.0;
};

class NAryNode {
public:
    NAryNode() = default;
    ~NAryNode() { ReleaseChildren(Children); }
    NAryNode(const NAryNode&) = delete;
    NAryNode& operator=(const NAryNode&) = delete;

    std::vector<std::unique_ptr<NAryNode>> Children;
    NodeLabel Box;
    // Copied from the MyNode; a negative length is drawn as 0.
    double BranchLen = 0.0;
    bool Tip = false;
    // Distance from the root: the parent's value plus the node's branch length.
    double CumulatedBraLen = 0.0;
};

}  // namespace korvi::tree

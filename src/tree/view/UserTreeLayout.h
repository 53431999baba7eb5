#pragma once
// Where the tree editor puts its node labels: tips stacked downwards in tree
// order, each inner node level with the middle of its children, every node
// to the right of its parent by its branch length (and tips by twice a
// label's width more, so that names stand clear of the lines).

#include <vector>

#include "tree/model/MyNode.h"

namespace korvi::tree {

struct UserTreeMetrics {
    double left = 20;         // x of the root's label
    double top = 10;          // y of the first tip's label
    double labelWidth = 10;   // room kept before each tip's label
    double labelHeight = 14;  // height of a label
    double vertSpace = 6;     // gap between neighbouring tips
    double scaleX = 1000;     // pixels per unit of branch length
};

struct PlacedNode {
    const MyNode* node;
    int parent;  // index into the placement, -1 for the root
    double left;
    double top;
};

// Every node, the root first, in pre-order.
std::vector<PlacedNode> LayoutUserTree(const MyNode& root, const UserTreeMetrics& metrics);

// Scale that lets the deepest tip and the names' margin fill the width.
double FitScaleX(const MyNode& root, double width, double nameMargin);

}  // namespace korvi::tree

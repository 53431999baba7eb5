/*
 * Places the nodes of a tree for drawing in one recursive walk. Tips take successive rows as the
 * walk meets them, and an inner node sits at the mean of its children's tops.
 */
#include "tree/view/UserTreeLayout.h"

#include <algorithm>

namespace korvi::tree {

namespace {

// Very short branches still get a visible length.
constexpr double kShortestBranch = 0.00001;

double Place(const MyNode& node, int parent, double x, double& y, const UserTreeMetrics& m,
             std::vector<PlacedNode>& placed) {
    // The slot is taken before the children's, so parents precede children in the list. It is kept
    // as an index because push_back may move the elements.
    const int here = static_cast<int>(placed.size());
    placed.push_back({&node, parent, x, 0});
    double top = 0;
    if (node.Children.empty()) {
        top = y;
        y += m.labelHeight + m.vertSpace;
    } else {
        double sum = 0;
        for (const auto& child : node.Children) {
            const double length = std::max(child->BranchLen, kShortestBranch);
            const double childX = x + length * m.scaleX + (child->Children.empty() ? 2 * m.labelWidth : 0);
            sum += Place(*child, here, childX, y, m, placed);
        }
        // With rows 15 apart from 0, ((a,b),c) puts the inner node at 7.5 and the root at 18.75.
        top = sum / static_cast<double>(node.Children.size());
    }
    placed[static_cast<std::size_t>(here)].top = top;
    return top;
}

double Deepest(const MyNode& node) {
    double deepest = 0;
    for (const auto& child : node.Children)
        deepest = std::max(deepest, child->BranchLen + Deepest(*child));
    return deepest;
}

}  // namespace

std::vector<PlacedNode> LayoutUserTree(const MyNode& root, const UserTreeMetrics& metrics) {
    std::vector<PlacedNode> placed;
    double y = metrics.top;
    Place(root, -1, metrics.left, y, metrics, placed);
    return placed;
}

// A width of 500, a margin of 100 and a depth of 0.5 give 800.
double FitScaleX(const MyNode& root, double width, double nameMargin) {
    const double deepest = Deepest(root);
    // A tree without lengths has nothing to scale: draw it one unit wide.
    return deepest > 0 ? std::max(1.0, (width - nameMargin) / deepest) : 1.0;
}

}  // namespace korvi::tree

/*
 * Gives bounds-checked access to a node's distance and weight arrays, and creates nodes inside the
 * pool that owns them. The arrays are empty until DimDW sizes them, so reading or setting an entry
 * before that raises SubscriptOutOfRange. New nodes are handed out by reference, and links between
 * them are plain pointers into the pool.
 */
#include "tree/model/TreeNode.h"

#include "foundation/RaiseError.h"

namespace korvi::tree {

namespace {

std::size_t CheckedSlot(const std::vector<double>& values, std::int32_t i) {
    if (i < 0 || static_cast<std::size_t>(i) >= values.size())
        RaiseError(errnum::SubscriptOutOfRange, "TreeNode");
    return static_cast<std::size_t>(i);
}

}  // namespace

void TreeNode::DimDW(std::int32_t NumNode) {
    if (NumNode < 0)
        RaiseError(errnum::SubscriptOutOfRange, "TreeNode");
    // assign overwrites old entries too, so a repeated call starts again from zeros.
    dist_.assign(static_cast<std::size_t>(NumNode), 0.0);
    weight_.assign(static_cast<std::size_t>(NumNode), 0.0);
}

void TreeNode::SetNodeDist(std::int32_t i, double value) { dist_[CheckedSlot(dist_, i)] = value; }
double TreeNode::GetNodeDist(std::int32_t i) const { return dist_[CheckedSlot(dist_, i)]; }
void TreeNode::SetNodeWeight(std::int32_t i, double value) { weight_[CheckedSlot(weight_, i)] = value; }
double TreeNode::GetNodeWeight(std::int32_t i) const { return weight_[CheckedSlot(weight_, i)]; }

// Growing a deque at its end leaves references to its elements valid; NewInnerNode relies on this
// while it holds a and b.
TreeNode& TreeNodePool::NewNode() { return records_.emplace_back(); }

TreeNode& TreeNodePool::NewInnerNode(std::int32_t index) {
    TreeNode& a = NewNode();
    TreeNode& b = NewNode();
    TreeNode& c = NewNode();
    a.NextNode = &b;
    b.NextNode = &c;
    c.NextNode = &a;
    a.Index = b.Index = c.Index = index;
    return a;
}

}  // namespace korvi::tree

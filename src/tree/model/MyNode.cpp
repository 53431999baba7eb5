#include "tree/model/MyNode.h"

#include <utility>

#include "foundation/RunError.h"
#include "tree/model/NodeRelease.h"
#include "tree/model/TreeWalk.h"

namespace korvi::tree {

namespace {

// Pre-order walk without recursion; stops at the first node `visit` accepts.
// `descend` says whether the children of a node are searched.
template <class Visit, class Descend>
MyNode* FindPreOrder(MyNode& start, Visit visit, Descend descend) {
    std::vector<MyNode*> stack{&start};
    while (!stack.empty()) {
        MyNode* node = stack.back();
        stack.pop_back();
        if (MyNode* hit = visit(*node))
            return hit;
        if (!descend(*node))
            continue;
        for (auto it = node->Children.rbegin(); it != node->Children.rend(); ++it)
            stack.push_back(it->get());
    }
    return nullptr;
}

// The walks below stop at tips: what hangs below a tip is not part of the tree.
bool IsInner(const MyNode& node) { return !node.Tip; }

}  // namespace

MyNode::~MyNode() { ReleaseChildren(Children); }

MyNode& MyNode::AppendChild(std::unique_ptr<MyNode> child) {
    child->Parent = this;
    Children.push_back(std::move(child));
    return *Children.back();
}

MyNode* MyNode::FindNode(const std::string& sCaption) {
    return FindPreOrder(
        *this, [&](MyNode& n) { return n.Caption == sCaption ? &n : nullptr; },
        [](const MyNode&) { return true; });
}

MyNode* MyNode::FindNodeIndex(std::int32_t lIndex) {
    // Only inner nodes can be found: a leaf answers none even for its own number.
    return FindPreOrder(
        *this, [&](MyNode& n) { return !n.Tip && n.Index == lIndex ? &n : nullptr; },
        [](const MyNode& n) { return !n.Tip; });
}

MyNode* MyNode::FindNodeParent(const std::string& sCaption) {
    return FindPreOrder(
        *this, [&](MyNode& n) { return n.Tip && n.Caption == sCaption ? n.Parent : nullptr; },
        [](const MyNode& n) { return !n.Tip; });
}

void MyNode::GetNumPair(std::int32_t& NumPair) const {
    std::vector<const MyNode*> stack{this};
    while (!stack.empty()) {
        const MyNode& node = *stack.back();
        stack.pop_back();
        if (node.Tip)
            continue;
        if (node.Children.size() < 2)
            throw RunError(errnum::InvalidCall, "GetNumPair",
                           "An inner node of the tree has fewer than two children.");
        const MyNode& c1 = *node.Children[0];
        const MyNode& c2 = *node.Children[1];
        const MyNode* c3 = node.Children.size() > 2 ? node.Children[2].get() : nullptr;
        const bool thirdIsLeaf = c3 && c3->Tip;
        if (c1.Tip && c2.Tip) {
            ++NumPair;
            if (c3)
                stack.push_back(c3);
        } else if (c1.Tip) {
            if (thirdIsLeaf)
                ++NumPair;
            stack.push_back(&c2);
        } else if (c2.Tip) {
            if (thirdIsLeaf)
                ++NumPair;
            stack.push_back(&c1);
        } else {
            stack.push_back(&c2);  // c1 is taken first
            stack.push_back(&c1);
        }
    }
}

void MyNode::GetOTUNameBelowNode() {
    WalkPostOrder(
        *this,
        [](MyNode& node) {
            if (node.Tip) {
                node.OTUName.push_back(node.Caption);
                return;
            }
            for (const auto& child : node.Children)
                node.OTUName.insert(node.OTUName.end(), child->OTUName.begin(), child->OTUName.end());
        },
        IsInner);
}

void MyNode::ScaleBranch(double SoftR) {
    WalkPostOrder(
        *this,
        [SoftR](MyNode& node) {
            if (!node.Tip) {
                if (node.Children.empty())
                    throw RunError(errnum::InvalidCall, "ScaleBranch",
                                   "An inner node of the tree has no children.");
                node.Dist2Tip = node.Children[0]->BranchLen + node.Children[0]->Dist2Tip;
            }
            if (SoftR == 0.0)
                RaiseError(errnum::DivisionByZero, "ScaleBranch");
            node.BranchLen /= SoftR;
        },
        IsInner);
}

}  // namespace korvi::tree

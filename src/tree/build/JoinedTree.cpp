/*
 * Keeps a tree as an array of nodes linked by index, reroots it in place and writes it as Newick
 * text. Links are made child by child, and rerooting then flips the edges between the new root and
 * the old one. The text is written from the stored root, with children in their stored order, so
 * rerooting and rotation must come before it.
 */
#include "tree/build/JoinedTree.h"

#include <charconv>
#include <cmath>
#include <utility>

#include "foundation/RaiseError.h"
#include "tree/model/TreeText.h"

namespace korvi::tree {

JoinedTree::JoinedTree(int leafCount, int nodeCount)
    : leafCount_(leafCount), nodes_(static_cast<std::size_t>(nodeCount)) {}

void JoinedTree::attach(int node, int child, double branchLen) {
    Node& parentNode = nodes_[node];
    // Child slots are fixed in number, so a full node is refused before any link changes.
    if (parentNode.childCount == static_cast<int>(parentNode.child.size()))
        RaiseError(errnum::SubscriptOutOfRange, "JoinedTree");
    parentNode.child[parentNode.childCount++] = child;
    nodes_[child].parent = node;
    nodes_[child].branchLen = branchLen;
}

// Closes the gap and keeps the order of the rest; the child's own parent link stays until attach
// overwrites it.
void JoinedTree::detachChild(int node, int child) {
    Node& n = nodes_[node];
    int kept = 0;
    for (int i = 0; i < n.childCount; ++i)
        if (n.child[i] != child) n.child[kept++] = n.child[i];
    n.childCount = kept;
}

void JoinedTree::reverseParentChain(int node) {
    int below = node;
    int above = nodes_[node].parent;
    double lenAbove = nodes_[node].branchLen;
    nodes_[node].parent = -1;
    root_ = node;
    while (above != -1) {
        // Saved first, because attach overwrites the parent and length of `above`.
        const int next = nodes_[above].parent;
        const double nextLen = nodes_[above].branchLen;
        // Frees the slot that `above` needs next round for its own former parent; the starting
        // node gets none freed, so it must have one spare.
        detachChild(above, below);
        attach(below, above, lenAbove);
        below = above;
        above = next;
        lenAbove = nextLen;
    }
}

void JoinedTree::rotateChildren(int node, int first) {
    Node& n = nodes_[node];
    // Keeps the cyclic order: 3,5,7 with first 7 becomes 5,7,3, then 7,3,5. The turn limit ends
    // the loop when `first` is not a child.
    for (int turns = 0; turns < n.childCount && n.child[0] != first; ++turns) {
        const int moved = n.child[0];
        for (int i = 1; i < n.childCount; ++i) n.child[i - 1] = n.child[i];
        n.child[n.childCount - 1] = moved;
    }
}

std::string JoinedTree::newick(const std::vector<std::string>& names, Lengths lengths,
                               double& treeLen) const {
    const int root = root_;
    // Iterative walk: UPGMA trees of many OTUs can be as deep as they are wide.
    std::string out;
    out.reserve(nodes_.size() * 16);
    struct Frame {
        int node;
        int nextChild;
    };
    std::vector<Frame> stack;
    auto closeNode = [&](int node) {
        if (node == root || lengths == Lengths::None) return;
        const double len = nodes_[node].branchLen;
        out += ':';
        if (lengths == Lengths::Fixed5) {
            out += FormatBranchFixed5(len);
        } else {
            char buffer[32];
            out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, len).ptr);
        }
        // Adds to the caller's starting value, using the unrounded length without its sign.
        treeLen += std::fabs(len);
    };
    auto enter = [&](int node) {
        if (node < leafCount_) {
            out += NewickName(names[node]);
            closeNode(node);
        } else {
            out += '(';
            stack.push_back({node, 0});
        }
    };
    enter(root);
    while (!stack.empty()) {
        Frame& top = stack.back();
        const Node& n = nodes_[top.node];
        if (top.nextChild < n.childCount) {
            if (top.nextChild > 0) out += ',';
            // Advanced before enter, whose push may move the stack and leave `top` dangling.
            const int child = n.child[top.nextChild++];
            enter(child);
        } else {
            const int done = top.node;
            stack.pop_back();
            out += ')';
            closeNode(done);
        }
    }
    out += ';';
    return out;
}

std::string FormatBranchFixed5(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::fixed, 5);
    // Fails when the digits outgrow the buffer, as for 1e100.
    if (result.ec != std::errc()) return "NaN";
    return std::string(buffer, result.ptr);
}

}  // namespace korvi::tree

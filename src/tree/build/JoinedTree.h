#pragma once
// The trees that neighbour joining and UPGMA grow: a fixed pool of nodes with
// parent links and at most three children each, re-rootable, written as
// Newick text with five-decimal branch lengths.

#include <array>
#include <string>
#include <vector>

namespace korvi::tree {

class JoinedTree {
public:
    // Nodes 0..leafCount-1 are the leaves (OTU i is node i); the internal
    // nodes follow them, numbered in the order of their creation.
    JoinedTree(int leafCount, int nodeCount);

    int leafCount() const noexcept { return leafCount_; }
    int parent(int node) const { return nodes_[node].parent; }
    int firstChild(int node) const { return nodes_[node].child[0]; }

    // Appends `child` to the children of `node`, with the length of the
    // branch above the child.
    void attach(int node, int child, double branchLen);

    int root() const noexcept { return root_; }
    void setRoot(int node) noexcept { root_ = node; }

    // Makes `node` the root: every node on the way up gets its former parent
    // appended as its last child, and each branch keeps its length.
    void reverseParentChain(int node);

    // Moves the root's first child to the end until `first` leads.
    void rotateChildren(int node, int first);

    enum class Lengths { None, Fixed5, Exact };

    // The Newick text of the tree below the root followed by ";". With
    // lengths, every node below the root carries ":" and its length (five
    // decimals, or the shortest text that reads back as the same double), and
    // `treeLen` is increased by the sum of the absolute lengths written.
    std::string newick(const std::vector<std::string>& names, Lengths lengths, double& treeLen) const;

private:
    struct Node {
        int parent = -1;
        int childCount = 0;
        std::array<int, 3> child{};
        double branchLen = 0.0;
    };
    void detachChild(int node, int child);

    int leafCount_;
    int root_ = -1;
    std::vector<Node> nodes_;
};

// A branch length with exactly five decimals, "." as decimal sign.
std::string FormatBranchFixed5(double value);

}  // namespace korvi::tree

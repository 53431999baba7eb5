#pragma once
// The node of every tree the program holds in memory: a rooted tree with any
// number of ordered children. A tree is handed around as the owner of its
// root; a node owns its children and points back to its parent.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korvi::tree {

class MyNode {
public:
    MyNode() = default;
    ~MyNode();
    MyNode(const MyNode&) = delete;
    MyNode& operator=(const MyNode&) = delete;

    // Nodes come from large blocks on huge pages: a tree of 100,000 tips
    // would otherwise touch fresh 4 KB pages one at a time, and a first touch
    // is dear. The blocks but one go back once the last node is freed.
    static void* operator new(std::size_t size);
    static void operator delete(void* node, std::size_t size) noexcept;

    // Length of the branch up to the parent.
    double BranchLen = 0.0;
    // A leaf (an OTU); set by the readers.
    bool Tip = false;
    // Non-owning; null at the root.
    MyNode* Parent = nullptr;
    // Time from the node down to the leaves below it.
    double Dist2Tip = 0.0;
    // Leaves 0..N-1, root N, inner nodes N+1... in trees read from Newick.
    std::int32_t Index = 0;
    // Support of the branch above the node.
    double BootstrapVal = 0.0;
    // Levels above the leaves (0 at a leaf).
    std::int32_t NodeHgt = 0;
    std::vector<std::unique_ptr<MyNode>> Children;
    // Leaf name, or the label of an inner node.
    std::string Caption;
    // Repeated time estimates of the node (one per matrix or replicate).
    std::vector<double> T;
    // Names of the leaves below the node, filled by GetOTUNameBelowNode.
    std::vector<std::string> OTUName;
    // Conditional likelihoods of the character states at the node.
    std::vector<double> L;
    bool bNodeDone = false;
    std::int32_t iInd = 0;

    // Appends the child, sets its Parent and returns it.
    MyNode& AppendChild(std::unique_ptr<MyNode> child);

    // Searches, depth first in child order; the first hit wins.
    MyNode* FindNode(const std::string& sCaption);
    MyNode* FindNodeIndex(std::int32_t lIndex);
    MyNode* FindNodeParent(const std::string& sCaption);

    // Adds the number of pairs of sibling leaves (cherries) below the node.
    void GetNumPair(std::int32_t& NumPair) const;
    // Appends to every node's OTUName the names of the leaves below it.
    void GetOTUNameBelowNode();
    // Divides the branch lengths of the subtree by the rate and sets the
    // inner nodes' Dist2Tip.
    void ScaleBranch(double SoftR);
};

}  // namespace korvi::tree

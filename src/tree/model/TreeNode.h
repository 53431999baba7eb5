#pragma once
// The node record of the Fitch-Margoliash least-squares builder. A leaf is one
// record; an inner node is a ring of three records linked by NextNode, and
// BackNode joins the two ends of a branch. The links form cycles, so records
// are owned by the TreeNodePool of their tree, never by each other.

#include <cstdint>
#include <deque>
#include <vector>

namespace korvi::tree {

class TreeNode {
public:
    TreeNode* NextNode = nullptr;
    TreeNode* BackNode = nullptr;
    bool Tip = false;
    // 1-based; leaves first; the three records of an inner node share it.
    std::int32_t Index = 0;
    double BranchLen = 0.0;
    // The fit recomputes this record's branch length.
    bool ITER = false;
    double TriNodeDist = 0.0;

    // Gives the distance and weight arrays NumNode zeroed entries.
    void DimDW(std::int32_t NumNode);
    void SetNodeDist(std::int32_t i, double value);
    double GetNodeDist(std::int32_t i) const;
    void SetNodeWeight(std::int32_t i, double value);
    double GetNodeWeight(std::int32_t i) const;

private:
    std::vector<double> dist_;
    std::vector<double> weight_;
};

// Owns every record of one tree; records keep their addresses while the pool lives.
class TreeNodePool {
public:
    TreeNode& NewNode();
    // Three records with the same Index, linked into a ring.
    TreeNode& NewInnerNode(std::int32_t index);
    std::size_t size() const { return records_.size(); }

private:
    std::deque<TreeNode> records_;
};

}  // namespace korvi::tree

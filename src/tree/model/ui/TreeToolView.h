#pragma once
// The tree-view side of the tree-view tool: a MyNode tree copied into a
// QTreeWidget (each item's text its caption, its UserRole data the branch
// length), written back as Newick text, and the whole view's selection,
// colours, bold face, check marks and visibility set at once. Nodes are
// counted 1.. in the view's pre-order.

#include <cstdint>
#include <string>
#include <vector>

#include <QColor>

#include "tree/model/MyNode.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace korvi::tree {

class TreeToolView {
public:
    void Initialize(QTreeWidget* TV1);

    void MakeNodesSelected(const std::vector<std::int32_t>& tvNodeIndex, std::int32_t lNumNode);
    void GetSelectedNodes(std::vector<std::int32_t>& tvNodeIndex, std::int32_t& lNumNode) const;
    void MakeVisible();
    void SetBackColor(const QColor& lColor);
    void SetForeColor(const QColor& lColor);
    void SetBold(bool Bolded);
    void ClearNode();
    void SetCheck(bool Checked);
    // A last child of ParentNode (a top-level item when null) without text.
    QTreeWidgetItem* AddChildNode(QTreeWidgetItem* ParentNode, const MyNode& ChildNode, bool HasBranch, bool Expanded);
    // As AddChildNode, keyed by the child's caption; a key already used
    // raises a RunError.
    QTreeWidgetItem* AddChildLeaf(QTreeWidgetItem* ParentNode, const MyNode& ChildNode, bool HasBranch, bool Expanded);
    // Copies the subtree below oNode under tvNode.
    void PlantTree(const MyNode& oNode, QTreeWidgetItem* tvNode, bool HasBranch, bool Expanded);
    void GetDist2Tip(const QTreeWidgetItem* tvNode, double& Dist2Tip) const;
    void OutTreeBranchlenTVNode(const QTreeWidgetItem* tvNode, std::string& TreeOut) const;
    void GetTipsBelowNode(const QTreeWidgetItem* tvNode, std::int32_t& NumTips) const;
    void GetLociBelowNode(const QTreeWidgetItem* tvNode, std::vector<std::string>& GlobalRowName,
                          std::int32_t& NumTips) const;

    // The item at the 1-based pre-order index (null past the end).
    QTreeWidgetItem* Node(std::int32_t index) const;
    std::int32_t Count() const;

private:
    std::vector<QTreeWidgetItem*> Nodes() const;
    QTreeWidget* tree_ = nullptr;
};

}  // namespace korvi::tree

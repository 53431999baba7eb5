/*
 * Fills a QTreeWidget from a MyNode tree and reads selections, distances, tip names and Newick
 * text back out of its items. PlantTree copies a subtree in through AddChildNode; from then on the
 * reading methods walk the items alone and do not go back to the MyNode tree. Indexes and
 * whole-view settings rest on Nodes(), a pre-order list built anew at each call. Initialize must
 * come first, as tree_ is null until then.
 */
#include "tree/model/ui/TreeToolView.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "foundation/RaiseError.h"
#include "foundation/ui/QtText.h"
#include "tree/model/TreeText.h"
#include "tree/model/TreeTool.h"

namespace korvi::tree {

namespace {

// Kept apart from Qt::UserRole, which holds the branch length, so that a leaf can carry both.
constexpr int kKeyRole = Qt::UserRole + 1;

// An item that was given no length reads as 0, since an invalid QVariant converts to 0.
double Tag(const QTreeWidgetItem* item) { return item->data(0, Qt::UserRole).toDouble(); }

}  // namespace

void TreeToolView::Initialize(QTreeWidget* TV1) {
    tree_ = TV1;
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(true);
    // Several items must be able to stay selected at once for the index lists of MakeNodesSelected
    // and GetSelectedNodes.
    tree_->setSelectionMode(QAbstractItemView::MultiSelection);
}

// The iterator goes depth first, a parent before its children, and passes collapsed items too, so
// folding a branch does not shift any index.
std::vector<QTreeWidgetItem*> TreeToolView::Nodes() const {
    std::vector<QTreeWidgetItem*> nodes;
    for (QTreeWidgetItemIterator it(tree_); *it; ++it)
        nodes.push_back(*it);
    return nodes;
}

// Index 1 is nodes[0]; zero and negative indexes give null too. The test against 1 comes before
// the cast, which would turn a negative index into a huge one.
QTreeWidgetItem* TreeToolView::Node(std::int32_t index) const {
    const std::vector<QTreeWidgetItem*> nodes = Nodes();
    return index >= 1 && static_cast<std::size_t>(index) <= nodes.size() ? nodes[static_cast<std::size_t>(index - 1)]
                                                                         : nullptr;
}

std::int32_t TreeToolView::Count() const { return static_cast<std::int32_t>(Nodes().size()); }

// Adds to the selection already there. lNumNode, not the vector's size, sets how many entries are
// read, and the items before a bad index stay selected when the error is raised.
void TreeToolView::MakeNodesSelected(const std::vector<std::int32_t>& tvNodeIndex, std::int32_t lNumNode) {
    for (std::int32_t k = 0; k < lNumNode; ++k) {
        QTreeWidgetItem* item = Node(tvNodeIndex.at(static_cast<std::size_t>(k)));
        if (!item)
            RaiseError(errnum::SubscriptOutOfRange, "TreeTool",
                       "The tree list has no node " + std::to_string(tvNodeIndex[k]) + " to select; it holds " +
                           std::to_string(Count()) + ".");
        item->setSelected(true);
    }
}

// tvNodeIndex grows when needed but is not cut down, so just its first lNumNode entries count:
// with 5 old entries and nodes 2 and 4 selected, it starts 2, 4 and the last three are stale.
void TreeToolView::GetSelectedNodes(std::vector<std::int32_t>& tvNodeIndex, std::int32_t& lNumNode) const {
    const std::vector<QTreeWidgetItem*> nodes = Nodes();
    lNumNode = 0;
    for (std::size_t k = 0; k < nodes.size(); ++k)
        if (nodes[k]->isSelected()) {
            if (static_cast<std::size_t>(lNumNode) >= tvNodeIndex.size())
                tvNodeIndex.resize(static_cast<std::size_t>(lNumNode) + 1);
            tvNodeIndex[static_cast<std::size_t>(lNumNode++)] = static_cast<std::int32_t>(k + 1);
        }
}

// scrollToItem opens the collapsed parents of an item, so the loop unfolds the tree and leaves the
// view at its last item.
void TreeToolView::MakeVisible() {
    for (QTreeWidgetItem* item : Nodes())
        tree_->scrollToItem(item);
}

void TreeToolView::SetBackColor(const QColor& lColor) {
    for (QTreeWidgetItem* item : Nodes())
        item->setBackground(0, lColor);
}

void TreeToolView::SetForeColor(const QColor& lColor) {
    for (QTreeWidgetItem* item : Nodes())
        item->setForeground(0, lColor);
}

void TreeToolView::SetBold(bool Bolded) {
    for (QTreeWidgetItem* item : Nodes()) {
        QFont font = item->font(0);
        font.setBold(Bolded);
        item->setFont(0, font);
    }
}

void TreeToolView::ClearNode() { tree_->clear(); }

// Setting a check state is also what makes the box appear on an item that had none.
void TreeToolView::SetCheck(bool Checked) {
    for (QTreeWidgetItem* item : Nodes())
        item->setCheckState(0, Checked ? Qt::Checked : Qt::Unchecked);
}

QTreeWidgetItem* TreeToolView::AddChildNode(QTreeWidgetItem* ParentNode, const MyNode& ChildNode, bool HasBranch,
                                            bool Expanded) {
    auto* item = ParentNode ? new QTreeWidgetItem(ParentNode) : new QTreeWidgetItem(tree_);
    if (HasBranch)
        item->setData(0, Qt::UserRole, ChildNode.BranchLen);
    item->setExpanded(Expanded);
    return item;
}

// The key is tested before the item is made, so a duplicate leaves the view unchanged. An item
// without a key reads as an empty one, so an empty caption clashes with it.
QTreeWidgetItem* TreeToolView::AddChildLeaf(QTreeWidgetItem* ParentNode, const MyNode& ChildNode, bool HasBranch,
                                            bool Expanded) {
    const QString key = toQString(ChildNode.Caption);
    for (const QTreeWidgetItem* item : Nodes())
        if (item->data(0, kKeyRole).toString() == key)
            RaiseError(errnum::InvalidCall, "TreeTool",
                       "The tree list already holds a leaf keyed " + QuotedValue(ChildNode.Caption) +
                           "; every leaf needs a key of its own.");
    QTreeWidgetItem* item = AddChildNode(ParentNode, ChildNode, HasBranch, Expanded);
    item->setData(0, kKeyRole, key);
    return item;
}

void TreeToolView::PlantTree(const MyNode& oNode, QTreeWidgetItem* tvNode, bool HasBranch, bool Expanded) {
    for (const auto& child : oNode.Children) {
        // Counted before the item is added, tips included. In a view holding just tvNode, a first
        // uncaptioned inner child shows "1"; if it has two tips, a second one shows "4".
        const std::int32_t before = Count();
        QTreeWidgetItem* item = AddChildNode(tvNode, *child, HasBranch, Expanded);
        const bool numbered = !child->Children.empty() && child->Caption.empty();
        item->setText(0, numbered ? QString::number(before) : toQString(child->Caption));
        item->setExpanded(Expanded);
        if (!child->Children.empty())
            PlantTree(*child, item, HasBranch, Expanded);
    }
}

// Follows first children down and adds their lengths to the caller's value, so the caller sets the
// start. Lengths 0.2 and 0.3 on the way add 0.5; tvNode's own length is left out. The result holds
// for other tips only where they are equally far.
void TreeToolView::GetDist2Tip(const QTreeWidgetItem* tvNode, double& Dist2Tip) const {
    for (const QTreeWidgetItem* node = tvNode; node->childCount() > 0; node = node->child(0))
        Dist2Tip += Tag(node->child(0));
}

// Appends text such as "(a:0.1,(b:0.2,c:0.2):0.3)": inner captions, tvNode's own length and the
// closing ";" are not written.
void TreeToolView::OutTreeBranchlenTVNode(const QTreeWidgetItem* tvNode, std::string& TreeOut) const {
    TreeOut += '(';
    for (int k = 0; k < tvNode->childCount(); ++k) {
        const QTreeWidgetItem* child = tvNode->child(k);
        if (child->childCount() > 0)
            OutTreeBranchlenTVNode(child, TreeOut);
        else
            TreeOut += fromQString(child->text(0));
        TreeOut += ':' + TreeToolLengthText(Tag(child));
        if (k + 1 < tvNode->childCount())
            TreeOut += ',';
    }
    TreeOut += ')';
}

// Adds to NumTips; a tvNode that is itself a tip adds nothing.
void TreeToolView::GetTipsBelowNode(const QTreeWidgetItem* tvNode, std::int32_t& NumTips) const {
    for (int k = 0; k < tvNode->childCount(); ++k) {
        const QTreeWidgetItem* child = tvNode->child(k);
        if (child->childCount() == 0)
            ++NumTips;
        else
            GetTipsBelowNode(child, NumTips);
    }
}

// Names are written from position NumTips on, in view order, so calls can be chained to fill one
// list. The list is not enlarged; names stored before the error stay in it.
void TreeToolView::GetLociBelowNode(const QTreeWidgetItem* tvNode, std::vector<std::string>& GlobalRowName,
                                    std::int32_t& NumTips) const {
    for (int k = 0; k < tvNode->childCount(); ++k) {
        const QTreeWidgetItem* child = tvNode->child(k);
        if (child->childCount() > 0) {
            GetLociBelowNode(child, GlobalRowName, NumTips);
            continue;
        }
        if (NumTips < 0 || static_cast<std::size_t>(NumTips) >= GlobalRowName.size())
            RaiseError(errnum::SubscriptOutOfRange, "TreeTool",
                       "The name list has room for " + std::to_string(GlobalRowName.size()) +
                           " names, fewer than the leaves below the node.");
        GlobalRowName[static_cast<std::size_t>(NumTips++)] = fromQString(child->text(0));
    }
}

}  // namespace korvi::tree

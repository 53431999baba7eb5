/*
 * Parses Newick text into a tree of MyNode, optionally re-roots it at a named tip, and writes it
 * back with branch lengths. Each public reading goes through ReadNHTree, which copies the caller's
 * names into names_, parses and captions the tree, then re-roots if asked. names_ is overwritten
 * with the tip labels in reading order, while the re-rooting name comes from the caller's own
 * list. Parsing and re-rooting run under GuardStep, and the caller receives the tree only at the
 * end.
 */
#include "tree/model/TreeTool.h"

#include <cmath>

#include "foundation/ErrHandler.h"
#include "foundation/RaiseError.h"
#include "tree/model/NHTreeRead.h"
#include "tree/model/TreeText.h"

namespace korvi::tree {

namespace {

constexpr const char* kTreeToolSource = "TreeTool";

// Captions in the order of the "(" that opens each inner node, and the tip
// labels in reading order; the counter of inner nodes starts at the root's 1.
void Caption(MyNode& node, std::int32_t& inner, std::vector<std::string>& names, std::size_t& tips) {
    // Written as a test for "greater than 0", so NaN becomes 0 as well as negative lengths.
    node.BranchLen = node.BranchLen > 0 ? node.BranchLen : 0.0;
    if (node.Children.empty()) {
        // The list's size is the limit on leaves; with fewer leaves, the entries past the last tip
        // keep their old names.
        if (tips >= names.size())
            RaiseError(errnum::SubscriptOutOfRange, kTreeToolSource,
                       "The tree has more leaves than the name list has room for.");
        names[tips++] = node.Caption;
        node.Tip = true;
        return;
    }
    node.Tip = false;
    // The number is taken before the children are visited: in ((a,b),c) the root becomes "1" and
    // the node over a and b "2". Labels the inner nodes had in the text are replaced.
    node.Caption = std::to_string(inner++);
    for (auto& child : node.Children)
        Caption(*child, inner, names, tips);
}

}  // namespace

std::string TreeToolLengthText(double x) {
    const double rounded = std::nearbyint(x * 1e5) / 1e5;
    std::string text = FormatFixed(rounded, 5);
    // The point stops the removal of zeros, so 100.00000 becomes "100." and then "100", while
    // 2.50000 becomes "2.5".
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.')
        text.pop_back();
    return text == "-0" ? "0" : text;
}

// Appends to TreeOut without clearing it. Inner captions and the root's own length are left out,
// and the closing ";" is the caller's to add.
void OutTreeBranchlen(const MyNode& node, std::string& TreeOut) {
    TreeOut += '(';
    for (std::size_t k = 0; k < node.Children.size(); ++k) {
        const MyNode& child = *node.Children[k];
        if (child.Children.empty())
            TreeOut += child.Caption;
        else
            OutTreeBranchlen(child, TreeOut);
        TreeOut += ':' + TreeToolLengthText(child.BranchLen);
        if (k + 1 < node.Children.size())
            TreeOut += ',';
    }
    TreeOut += ')';
}

std::unique_ptr<MyNode> TreeTool::ParseTreeText(const std::string& sNHTree) {
    std::unique_ptr<MyNode> root;
    std::string error;
    // Parents are the nodes themselves, not looked up by caption, so a tip
    // may carry any label, numbers included.
    if (!korvi::tree::ReadNHTree(sNHTree, root, false, error, "")) Refuse(errnum::InvalidCall, kTreeToolSource, error);
    std::int32_t inner = 1;
    std::size_t tips = 0;
    Caption(*root, inner, names_, tips);
    return root;
}

// The first tip with the label, depth first; inner nodes are never taken,
// whatever their captions.
MyNode* FindTip(MyNode& node, const std::string& label) {
    if (node.Children.empty())
        return node.Caption == label ? &node : nullptr;
    for (auto& child : node.Children)
        if (MyNode* found = FindTip(*child, label))
            return found;
    return nullptr;
}

void TreeTool::ReRoot(std::unique_ptr<MyNode>& root, const std::string& tip) {
    MyNode* found = FindTip(*root, tip);
    // A tip that is not found and one without a parent both end in the refusal below.
    MyNode* parent = found ? found->Parent : nullptr;
    if (!parent) Refuse(errnum::InvalidCall, kTreeToolSource, "The re-rooting name " + tip + " is not a tip of the tree.");
    ReverseParentChain(root, *parent);
    auto& children = root->Children;
    // Rotates the children until the tip comes first, keeping their cyclic order: (a,b,t) becomes
    // (b,t,a), then (t,a,b). This ends only if the tip is among the root's children, so
    // ReverseParentChain must have made its parent the root. Moving the owning pointers leaves the
    // nodes in place, and found stays valid.
    while (children.front().get() != found) {
        auto first = std::move(children.front());
        children.erase(children.begin());
        children.push_back(std::move(first));
    }
}

bool TreeTool::ReadNHTree(const std::string& sNHTree, const std::vector<std::string>& sOTUname,
                          std::unique_ptr<MyNode>& RootNode, bool bReRoot, std::int32_t RootNum) {
    // A fresh copy for each call: Caption needs its room and overwrites it, and the caller's list
    // must stay intact for the lookup by RootNum.
    names_ = sOTUname;
    std::unique_ptr<MyNode> root;
    if (GuardStep([&] { root = ParseTreeText(sNHTree); }) == StepResult::Aborted)
        return false;
    // The test for a null root matters because only Aborted ends the call early; the callers below
    // repeat it before they use the tree.
    if (bReRoot && root &&
        GuardStep([&] {
            if (RootNum < 0 || static_cast<std::size_t>(RootNum) >= sOTUname.size())
                Refuse(errnum::SubscriptOutOfRange, kTreeToolSource, "No name to re-root at.");
            ReRoot(root, sOTUname[static_cast<std::size_t>(RootNum)]);
        }) == StepResult::Aborted)
        return false;
    // On the early returns above, RootNode still holds what the caller passed in.
    RootNode = std::move(root);
    return true;
}

bool TreeTool::ReRootNHTree(const std::string& sNHTree, const std::vector<std::string>& sOTUname,
                            std::int32_t RootNum, std::string& ReRootedNHTree) {
    std::unique_ptr<MyNode> root;
    if (!ReadNHTree(sNHTree, sOTUname, root, true, RootNum) || !root)
        return false;
    OutTreeBranchlen(*root, ReRootedNHTree);
    ReRootedNHTree += ';';
    return true;
}

void TreeTool::GetNumPair(const std::string& sNHTree, const std::vector<std::string>& sOTUname,
                          std::int32_t& NumPair) {
    std::unique_ptr<MyNode> root;
    // NumPair is left as it was when no tree could be read.
    if (ReadNHTree(sNHTree, sOTUname, root, false, 0) && root)
        root->GetNumPair(NumPair);
}

}  // namespace korvi::tree

/*
 * Edits a tree by cutting and regrafting nodes in memory, then writes the result to text and reads
 * that text back as the current tree. A drop that is carried out ends in Rebuild, and once the
 * text has been read back the nodes the caller passed in are gone and must be fetched again from
 * MyRoot. The last entry of StoredTrees_ is the text of the current tree; Undo drops it and
 * replots the one before. NodeCP_ points into the live tree and is emptied by a replot, so
 * calibration times have to be set after the last edit.
 */
#include "tree/view/UserTreeEdit.h"

#include <algorithm>
#include <cmath>

#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "tree/model/NHTreeRead.h"
#include "tree/model/NarySupport.h"
#include "tree/model/Phylogeny.h"
#include "tree/model/TreeText.h"

namespace korvi::tree {

std::string TreeSavedMessage(const std::string& path) {
    return "The tree has been saved to file " + path + " (in NH format).";
}

namespace {

void Inform(const std::string& text, MsgIcon icon = MsgIcon::Information) {
    host().messageBox({text, MsgButtons::OK, icon, "", 1});
}

// Takes the node out of its parent's children and hands over its ownership.
std::unique_ptr<MyNode> Detach(MyNode& node) {
    // The node must have a parent; the root cannot be detached this way. Erasing shifts the later
    // siblings, so iterators into the parent's children do not survive the call. A caller that
    // ignores the returned pointer deletes the node with its whole clade.
    MyNode& parent = *node.Parent;
    const auto it = std::find_if(parent.Children.begin(), parent.Children.end(),
                                 [&](const auto& child) { return child.get() == &node; });
    std::unique_ptr<MyNode> owned = std::move(*it);
    parent.Children.erase(it);
    owned->Parent = nullptr;
    return owned;
}

std::unique_ptr<MyNode> InnerNode(double branchLen) {
    auto node = std::make_unique<MyNode>();
    node->BranchLen = branchLen;
    return node;
}

// `above` carries the length summed from the root down to this node. A root with a tip at 0.3 and
// an inner node at 0.1 whose longest tip branch is 0.4 gives 0.5.
double MaxRootToTip(const MyNode& node, double above) {
    if (node.Children.empty())
        return above;
    double deepest = 0.0;
    for (const auto& child : node.Children)
        deepest = std::max(deepest, MaxRootToTip(*child, above + child->BranchLen));
    return deepest;
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

constexpr const char* kReplaceQuestion = "The existing tree in the tree panel will be replaced. Proceed?";

}  // namespace

bool IsDescendant(const MyNode& S, const MyNode& T) {
    // The walk starts at T's parent, so a node does not count as its own descendant.
    for (const MyNode* node = T.Parent; node; node = node->Parent)
        if (node == &S)
            return true;
    return false;
}

void JoinSiblings(MyNode& S, MyNode& T, double newBranchLen) {
    MyNode& P = *S.Parent;
    // With two children the new node would become P's only child and group nothing. With three, a
    // dropped on b in (a,b,c) leaves c beside a new node that holds b and a.
    if (P.Children.size() == 2)
        return;
    auto N = InnerNode(newBranchLen);
    N->AppendChild(Detach(T));
    N->AppendChild(Detach(S));
    P.AppendChild(std::move(N));
}

void CollapseIntoParent(MyNode& S, MyNode& T) {
    // Each Detach shortens S.Children, which ends the loop. The children have to leave before S is
    // detached below, because S is deleted there with whatever it still holds.
    while (!S.Children.empty())
        T.AppendChild(Detach(*S.Children.back()));
    Detach(S);
}

// Works in three steps: cut S out, graft it with T under a new node N, then dissolve the parent S
// left if it has one child. T must not be S, lie below S or be S's parent; DropOnNode sorts those
// cases out first.
void MoveNextTo(std::unique_ptr<MyNode>& root, MyNode& S, MyNode& T, double newBranchLen) {
    MyNode* P = S.Parent;
    double length = 0.0;
    MyNode* G = nullptr;
    std::unique_ptr<MyNode> movedS;
    // P keeps at least two children here and stays as it is. This is the only case in which N gets
    // newBranchLen; in the others its length is 0.
    if (P->Children.size() > 2) {
        movedS = Detach(S);
        length = newBranchLen;
    } else if (P->Parent) {
        G = P->Parent;
        movedS = Detach(S);
    } else {
        // S hangs from a root of two: the root's other child becomes the root.
        const auto other = std::find_if(P->Children.begin(), P->Children.end(),
                                        [&](const auto& child) { return child.get() != &S; });
        if (other == P->Children.end())
            return;
        // Both children must be out of the old root before `root` is assigned, since the
        // assignment deletes it. P dangles from then on, and G stays null so that it is not
        // touched again.
        std::unique_ptr<MyNode> newRoot = Detach(**other);
        movedS = Detach(S);
        root = std::move(newRoot);
    }
    auto N = InnerNode(length);
    // The parent is read before Detach clears T.Parent. Without a parent T is the root itself,
    // which `root` owns, so ownership moves through `root` instead.
    if (MyNode* parentOfT = T.Parent) {
        N->AppendChild(Detach(T));
        N->AppendChild(std::move(movedS));
        parentOfT->AppendChild(std::move(N));
    } else {
        N->AppendChild(std::move(root));
        N->AppendChild(std::move(movedS));
        root = std::move(N);
    }
    // In ((a,b),c,d) with a dropped on c, b is now alone under P: it moves up to G and P goes,
    // leaving d, b and the new node with c and a.
    if (G) {
        if (!P->Children.empty())
            G->AppendChild(Detach(*P->Children.back()));
        Detach(*P);
    }
}

bool DeleteClade(std::unique_ptr<MyNode>& root, MyNode& S) {
    MyNode* P = S.Parent;
    if (!P)
        return false;
    // The root node stays and takes over the children of W, the sibling of S: deleting S from
    // (S,(a,b)) leaves a root with a and b. If W is a tip, nothing has been changed yet when false
    // is returned.
    if (P->Children.size() == 2 && !P->Parent) {
        MyNode& W = *(P->Children[0].get() == &S ? P->Children[1] : P->Children[0]);
        if (W.Children.empty())
            return false;
        while (!W.Children.empty())
            P->AppendChild(Detach(*W.Children.back()));
        Detach(S);
        Detach(W);
    } else if (P->Children.size() == 2) {
        MyNode& W = *(P->Children[0].get() == &S ? P->Children[1] : P->Children[0]);
        // W moves up to the grandparent first; S is still inside P and is deleted along with it.
        P->Parent->AppendChild(Detach(W));
        Detach(*P);
    } else {
        Detach(S);
    }
    (void)root;
    return true;
}

// Heights are settled from the tips up, before the branches are measured. With tips at height 0
// and unit 0.01, ((a,b),c) puts the inner node at 1 and the root at 2, so c gets 0.02 and the
// other branches 0.01.
void SetCladogramLengths(MyNode& node, double unit) {
    if (node.Children.empty())
        return;
    std::int32_t highest = 0;
    for (const auto& child : node.Children) {
        SetCladogramLengths(*child, unit);
        highest = std::max(highest, child->NodeHgt);
    }
    node.NodeHgt = highest + 1;
    for (const auto& child : node.Children)
        child->BranchLen = unit * (node.NodeHgt - child->NodeHgt);
}

// ---- the editor ----------------------------------------------------------------

UserTreeEditor::UserTreeEditor(Mode mode) : mode_(mode) {}

const std::string& UserTreeEditor::CurrentTree() const {
    if (StoredTrees_.empty()) Refuse(errnum::SubscriptOutOfRange, "frmUserTree", "There is no tree in the editor.");
    return StoredTrees_.back();
}

void UserTreeEditor::RecordTree(const std::string& text) {
    // Makes room before adding: with a limit of 4 and four trees stored, the oldest goes and the
    // list holds four again.
    while (static_cast<std::int32_t>(StoredTrees_.size()) >= lMaxNumTree_)
        StoredTrees_.pop_front();
    StoredTrees_.push_back(text);
}

bool UserTreeEditor::Replot(const std::string& text) {
    std::unique_ptr<MyNode> root;
    std::string error;
    // The text is read into a local root, so a failed read leaves the current tree, its
    // calibration points and the stored list untouched.
    if (!ReadNHTree(text, root, false, error, ""))
        return false;
    if (mode_.bNoBranch)
        SetCladogramLengths(*root, 0.01);
    sngNewBranchLen_ = MaxRootToTip(*root, 0.0) / 2;
    MyRoot_ = std::move(root);
    // The map holds plain pointers to nodes of the tree that was just replaced.
    NodeCP_.clear();
    return true;
}

bool UserTreeEditor::PlotUserTree(const std::string& TreeStr) {
    if (!Replot(TreeStr))
        return false;
    RecordTree(TreeStr);
    return true;
}

// Without branch lengths only the topology is written, and Replot computes the cladogram lengths
// anew after each edit.
std::string UserTreeEditor::TreeText(const MyNode& root) const {
    std::string text;
    if (mode_.bNoBranch) {
        TreeToNHTopology(root, text);
    } else {
        double unused = 0.0;
        TreeToNHString(root, text, unused);
    }
    return text + ";";
}

void UserTreeEditor::Rebuild() {
    const std::string text = TreeText(*MyRoot_);
    if (Replot(text))
        RecordTree(text);
}

void UserTreeEditor::DropOnNode(MyNode& S, MyNode& T) {
    // Must come first: a node shares its parent with itself and would otherwise be taken for its
    // own sibling.
    if (&S == &T)
        return;
    if (IsDescendant(S, T)) {
        Inform("You should not drop a clade onto a descencent of the clade.");
        return;
    }
    if (S.Parent && S.Parent == T.Parent) {
        JoinSiblings(S, T, sngNewBranchLen_);
    } else if (S.Parent == &T) {
        if (S.Children.empty())
            Inform("There is no obvious operation by dropping a leaf onto its parental node.");
        else
            CollapseIntoParent(S, T);
    } else {
        MoveNextTo(MyRoot_, S, T, sngNewBranchLen_);
    }
    Rebuild();
}

void UserTreeEditor::DropOnBin(MyNode& S) {
    // The root has no place to be cut from, and a tree needs two leaves.
    if (!DeleteClade(MyRoot_, S)) {
        // A refused deletion leaves S in place, so its parent can still be read to choose the
        // message.
        Inform(S.Parent ? "The clade cannot be deleted: the tree would keep a single leaf."
                        : "The root cannot be deleted.");
        return;
    }
    Rebuild();
}

void UserTreeEditor::EditUndo() {
    if (StoredTrees_.size() <= 1) {
        Inform("There is no backed tree in memory");
        return;
    }
    StoredTrees_.pop_back();
    // Replot does not record, so stepping back adds no entry to the list.
    Replot(StoredTrees_.back());
    undoEnabled_ = StoredTrees_.size() > 1;
}

void UserTreeEditor::OptionMaxNumTree() {
    const std::optional<std::string> reply =
        host().inputBox({"Enter the number of topologies to keep", "Input", std::to_string(lMaxNumTree_)});
    const std::optional<double> typed = reply ? FiniteNumber(TrimWhiteSpace(*reply)) : std::nullopt;
    if (!typed) {
        Inform("The number of saved trees should be an integer.", MsgIcon::None);
        return;
    }
    // Rounding comes before the check, so 0.4 becomes 0 and is refused, while 2.7 becomes 3.
    const double number = std::nearbyint(*typed);
    if (number <= 0) {
        Inform("The number of saved trees should be at least 1");
        return;
    }
    // The cap keeps the conversion within 32 bits. Surplus trees are dropped at once, oldest
    // first, so the current one stays.
    lMaxNumTree_ = static_cast<std::int32_t>(std::min(number, 1e9));
    while (static_cast<std::int32_t>(StoredTrees_.size()) > lMaxNumTree_)
        StoredTrees_.pop_front();
}

bool UserTreeEditor::CalibrateNode(MyNode& node) {
    if (node.Children.empty())
        return false;
    std::optional<std::string> reply;
    do {
        reply = host().inputBox({"Please enter time in millions of years, e.g., 0.5 for 500000 years\r\n\r\n"
                                 "If you have previously set this node as a calibration node, setting it to 0 will "
                                 "remove its status as a calibration node.",
                                 "Calibration data", FormatFixed(node.Dist2Tip, 5)});
    } while (!reply);
    SetCalibration(node, RequireTypedNumber(*reply, "Calibration data"));
    return node.Dist2Tip != 0.0;
}

// A time of 0 means no calibration, so an entry is erased only when the node had a time before.
void UserTreeEditor::SetCalibration(MyNode& node, double time) {
    const double old = node.Dist2Tip;
    node.Dist2Tip = time;
    if (time != 0.0)
        NodeCP_[node.Index] = &node;
    else if (old != 0.0)
        NodeCP_.erase(node.Index);
}

std::optional<UserTreeEditor::Export> UserTreeEditor::ExportTree() {
    const bool rootedNeeded = mode_.bTreeForClockTest || mode_.bTreeForDating || mode_.bOutTreeRooted;
    if (rootedNeeded && MyRoot_ && MyRoot_->Children.size() > 2) {
        Inform("The root has more than two child nodes. Please drag child nodes to each other to make a rooted "
               "tree with only two child nodes.");
        return std::nullopt;
    }
    if (StoredTrees_.empty())
        return std::nullopt;
    Export out;
    out.sExportTree = StoredTrees_.back();
    if (mode_.bTreeForDating && NodeCP_.empty()) {
        Inform("You have not set any calibration point.");
        return std::nullopt;
    }
    // The clock test gets two trees, the unrooted one on the first line and the stored rooted one
    // after it. An inner child of the root becomes the new root and takes the other child in:
    // ((a,b),c) turns into a root with a, b and c.
    if (mode_.bTreeForClockTest && MyRoot_->Children.size() == 2) {
        MyNode& X = *MyRoot_->Children[0];
        MyNode& Y = *MyRoot_->Children[1];
        MyNode& keep = X.Children.empty() ? Y : X;
        MyNode& joined = X.Children.empty() ? X : Y;
        std::unique_ptr<MyNode> newRoot = Detach(keep);
        newRoot->AppendChild(Detach(joined));
        MyRoot_ = std::move(newRoot);
        out.sExportTree = TreeText(*MyRoot_) + "\r\n" + out.sExportTree;
    }
    out.bRooted = MyRoot_->Children.size() == 2;
    // With the list empty a second export returns nothing; MyRoot_ is kept for TakeRoot.
    StoredTrees_.clear();
    return out;
}

namespace {

TreeEvaluator*& InstalledEvaluator() {
    static TreeEvaluator* installed = nullptr;
    return installed;
}

}  // namespace

void InstallTreeEvaluator(TreeEvaluator* evaluator) { InstalledEvaluator() = evaluator; }

std::optional<std::string> UserTreeEditor::Evaluate(TreeEvaluator* evaluator) {
    if (!evaluator) evaluator = InstalledEvaluator();
    if (!evaluator) {
        Inform("Parsimony evaluation is not available yet in this version.");
        return std::nullopt;
    }
    std::int32_t OutGroupOpt = 0;
    std::int32_t OutGroupNum = 1;
    // The first tip directly under the root serves as outgroup, as c does in ((a,b),c). If the
    // root has no such tip, option 0 and number 1 are passed.
    for (const auto& child : MyRoot_->Children)
        if (child->Children.empty()) {
            OutGroupOpt = 1;
            OutGroupNum = evaluator->SequencePosition(child->Caption);
            break;
        }
    // A copy, because EvalOne takes the string by non-const reference and the stored text must not
    // change.
    std::string sTree = CurrentTree();
    double NumStep = 0, CI = 0, RI = 0, RC = 0;
    if (!evaluator->EvalOne(OutGroupOpt, OutGroupNum, sTree, NumStep, CI, RI, RC))
        return std::nullopt;
    return FormatFixed(NumStep, 0) + "," + FormatFixed(CI, 2) + "," + FormatFixed(RI, 2) + "," + FormatFixed(RC, 2);
}

bool UserTreeEditor::ReplaceTree(std::string text) {
    text = Trimmed(text);
    TreeTypeNH0Dated1MRC2 type = TreeTypeNH0Dated1MRC2::NH;
    std::string prepared;
    bool noBranch = false;
    std::string error;
    // Checked before anything is cleared, so text refused here leaves the current tree and its
    // undo list alone.
    if (!PrepareTreeString(type, text, prepared, noBranch, error)) {
        Inform(error);
        return false;
    }
    if (!noBranch)
        RemoveBranchLen(prepared);
    // This outlasts the call: later edits of the tree are written without lengths too.
    mode_.bNoBranch = true;
    StoredTrees_.clear();
    MyRoot_.reset();
    NodeCP_.clear();
    return PlotUserTree(prepared);
}

void UserTreeEditor::OpenTreeFile() {
    if (!StoredTrees_.empty() &&
        host().messageBox({kReplaceQuestion, MsgButtons::YesNo, MsgIcon::None, "", 1}) == MsgResult::No)
        return;
    FileDialogRequest request;
    request.title = "Open tree file";
    request.filter = "Tree files (*.dnd *.tre *.mrc *.nhm);;All files (*)";
    const std::optional<std::string> path = host().openFile(request);
    std::string text;
    if (path && GuardStep([&] { text = ReadTreeFileText(*path); }) != StepResult::Done) return;
    ReplaceTree(text);
}

void UserTreeEditor::PasteTree(const std::string& clipboardText) {
    if (host().messageBox({kReplaceQuestion, MsgButtons::YesNo, MsgIcon::None, "", 1}) == MsgResult::No)
        return;
    ReplaceTree(clipboardText);
}

void UserTreeEditor::SaveTree() const {
    FileDialogRequest request;
    request.title = "Supply a file name and leave the extension as is.";
    request.filter = "Tree files (*.DND);;All files (*)";
    const std::optional<std::string> path = host().saveFile(request);
    if (!path || path->empty())
        return;
    ReplaceTextFile(*path, CurrentTree());
    host().messageBox({TreeSavedMessage(*path),
                       MsgButtons::OK, MsgIcon::None, "File Saved", 1});
}

}  // namespace korvi::tree

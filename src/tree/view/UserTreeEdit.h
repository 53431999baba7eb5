#pragma once
// The tree editor without its window: the tree surgery that drops of node
// labels make (move a clade next to another, join siblings, dissolve a node
// into its parent, delete a clade), the list of trees kept for Undo, the
// calibration points of dating, and the export of the finished tree. The
// window only turns mouse drags and menu clicks into these calls and draws
// the tree the editor holds.

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <memory>
#include <string>

#include "tree/model/MyNode.h"

namespace korvi::tree {

// The box that says a tree has been saved to the file, and in which format.
std::string TreeSavedMessage(const std::string& path);

// True when T lies below S (a tip has nothing below it).
bool IsDescendant(const MyNode& S, const MyNode& T);

// S and T are children of one parent: they become sisters under a new node
// (nothing changes when they are the parent's only two children).
void JoinSiblings(MyNode& S, MyNode& T, double newBranchLen);
// T is the parent of S, an inner node: S's children move to T (last first)
// and S goes.
void CollapseIntoParent(MyNode& S, MyNode& T);
// S becomes the sister of T under a new node that takes T's place; the
// node S leaves behind is dissolved when it keeps one child. T may be the
// root, which then hangs below the new root beside S.
void MoveNextTo(std::unique_ptr<MyNode>& root, MyNode& S, MyNode& T, double newBranchLen);
// Removes S's clade, dissolving a parent left with one child. False (and
// nothing changed) for the root, and for a clade whose removal would leave
// a single tip.
bool DeleteClade(std::unique_ptr<MyNode>& root, MyNode& S);

// Parsimony scores of one tree over the loaded sequences; the tree editor
// asks it through this interface, so that the editor does not depend on the
// parsimony code.
class TreeEvaluator {
public:
    virtual ~TreeEvaluator() = default;
    // Tree length, consistency, retention and rescaled consistency indices.
    // False when no scores could be computed (the evaluator told the user).
    virtual bool EvalOne(std::int32_t OutGroupOpt, std::int32_t OutGroupNum, std::string& sTree, double& NumStep,
                         double& CI, double& RI, double& RC) = 0;
    // 1-based position of the name among the loaded sequences (the last
    // when it occurs twice); 0 when absent.
    virtual std::int32_t SequencePosition(const std::string& name) const = 0;
};

// The evaluator the editor asks when its caller names none. The program
// installs the one over the loaded sequences together with its parsimony
// commands, so that every road to the editor's evaluation has it.
void InstallTreeEvaluator(TreeEvaluator* evaluator);

class UserTreeEditor {
public:
    struct Mode {
        bool bNoBranch = true;
        bool bTreeForClockTest = false;
        bool bOutTreeRooted = false;
        bool bTreeForDating = false;
    };
    struct Export {
        std::string sExportTree;
        bool bRooted = false;
    };

    explicit UserTreeEditor(Mode mode);

    // Reads the tree text and records it. False when its parentheses do not
    // balance: then nothing is drawn and nothing recorded.
    bool PlotUserTree(const std::string& TreeStr);
    // Opened or pasted tree text (Newick or NEXUS): a new list of stored trees
    // with this tree alone, always without branch lengths. False with the
    // message shown when the text holds no tree.
    bool ReplaceTree(std::string text);

    const MyNode* MyRoot() const { return MyRoot_.get(); }
    MyNode* MyRoot() { return MyRoot_.get(); }
    const std::deque<std::string>& StoredTrees() const { return StoredTrees_; }
    const std::string& CurrentTree() const;
    bool UndoEnabled() const { return undoEnabled_; }
    std::int32_t lMaxNumTree() const { return lMaxNumTree_; }
    // Half of the longest root-to-tip length: the length of nodes that drops create.
    double sngNewBranchLen() const { return sngNewBranchLen_; }
    const Mode& mode() const { return mode_; }

    // A label dropped on another. Refusals tell the user through the Host.
    void DropOnNode(MyNode& S, MyNode& T);
    // A label dropped on the waste bin.
    void DropOnBin(MyNode& S);
    void EditUndo();
    // Asks for the number of topologies to keep.
    void OptionMaxNumTree();

    // Calibration points: internal nodes with a time other than 0.
    const std::map<std::int32_t, MyNode*>& NodeCP() const { return NodeCP_; }
    // Asks for the time of the node (calibration mode); a tip is left alone.
    // True when the node is a calibration point afterwards.
    bool CalibrateNode(MyNode& node);
    void SetCalibration(MyNode& node, double time);

    // Export/Exit: the text handed back, or nothing when the export is
    // refused (the user was told why) or there is no tree.
    std::optional<Export> ExportTree();
    // Hands the exported tree over (GetCalibPoint).
    std::unique_ptr<MyNode> TakeRoot() { return std::move(MyRoot_); }

    // Parsimony scores of the current tree as "TL,CI,RI,RC"; nothing when the
    // evaluator gave none.
    std::optional<std::string> Evaluate(TreeEvaluator* evaluator);
    // File > Open and Edit > Paste: ask before the tree on screen is
    // replaced, then ReplaceTree.
    void OpenTreeFile();
    void PasteTree(const std::string& clipboardText);
    // File > Save: asks for a file, writes the current tree and tells the user.
    void SaveTree() const;

private:
    void RecordTree(const std::string& text);
    bool Replot(const std::string& text);
    void Rebuild();
    std::string TreeText(const MyNode& root) const;

    Mode mode_;
    std::deque<std::string> StoredTrees_;
    std::int32_t lMaxNumTree_ = 4;
    std::unique_ptr<MyNode> MyRoot_;
    std::map<std::int32_t, MyNode*> NodeCP_;
    double sngNewBranchLen_ = 0.01;
    bool undoEnabled_ = true;
};

// Cladogram lengths: every inner node's height is one more than its
// highest child's, and a child's branch is unit times the difference, so
// that all tips end at one depth.
void SetCladogramLengths(MyNode& node, double unit);

}  // namespace korvi::tree

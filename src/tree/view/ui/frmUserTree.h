#pragma once
// "Tree Tool": the tree editor's window. Node labels are dragged with the
// mouse onto other labels or onto the waste bin; a right click on an inner
// node of a tree for dating asks for its time. Every change is made by the
// plain editor (tree/view/UserTreeEdit.h); the window draws what it holds.

#include <QDialog>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tree/view/UserTreeEdit.h"
#include "tree/view/UserTreeLayout.h"

class QAction;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpinBox;

namespace korvi::tree {

class UserTreeCanvas;

class frmUserTree : public QDialog {
    Q_OBJECT
public:
    explicit frmUserTree(QWidget* parent = nullptr);
    ~frmUserTree() override;

    // The two doors. True when the user finished with Export/Exit; the
    // outputs are left alone otherwise. A text whose parentheses do not
    // balance is not shown and gives false at once.
    static bool DrawUserTree(std::string& TreeStr, std::string& sTreeOut, bool bNoBranch, bool bTreeForClockTest,
                             bool& bRooted, bool bWinClade, bool bOutTreeRooted, TreeEvaluator* evaluator = nullptr,
                             QWidget* parent = nullptr);
    static bool GetCalibPoint(std::string& TreeStr, std::string& sTreeOut, std::unique_ptr<MyNode>& MyRoot,
                              std::map<std::int32_t, MyNode*>& NodeCP, bool bTreeForDating,
                              QWidget* parent = nullptr);

    // Starts the editor on the tree without showing the window (what the
    // doors do before they show it). False when the text cannot be drawn.
    bool PlotUserTree(const std::string& TreeStr, UserTreeEditor::Mode mode, bool bWinClade,
                      TreeEvaluator* evaluator);

    UserTreeEditor& editor() { return *editor_; }
    // The label of a node on screen (null when the node has none).
    QLabel* LabelOf(const MyNode* node) const;
    std::optional<UserTreeEditor::Export> exported() const { return exported_; }
    // Draws the editor's tree afresh (after changes made to the editor directly).
    void RedrawTree();

private:
    friend class UserTreeCanvas;
    // Starts the editor and shows the window modally; true when exported.
    bool EditModally(const std::string& TreeStr, const UserTreeEditor::Mode& mode, bool bWinClade,
                     TreeEvaluator* evaluator);
    void buildMenus();
    void buildControls();
    // Drag and drop of labels, reported by the canvas.
    void DragOver(QLabel* dragged, QLabel* target);
    void DropOnLabel(QLabel* dragged, QLabel* target);
    void DropOnBin(QLabel* dragged);
    void CalibrateLabel(QLabel* label);
    const MyNode* NodeOfLabel(const QLabel* label) const;

    void cmdEval_Click();
    void EditUndo_Click();
    void EditCopyNH_Click();
    void EditPasteNH_Click();
    void FileOpen_Click();
    void FileSave_Click();
    void FileExit_Click();
    void HelpHelp_Click();
    void OptionMaxNumTree_Click();

    std::unique_ptr<UserTreeEditor> editor_;
    TreeEvaluator* evaluator_ = nullptr;
    std::optional<UserTreeEditor::Export> exported_;
    UserTreeMetrics metrics_;
    std::vector<PlacedNode> placed_;
    std::vector<QLabel*> labels_;
    QLabel* lastTarget_ = nullptr;

    QScrollArea* frPic_ = nullptr;
    UserTreeCanvas* Picture1_ = nullptr;
    QLabel* Image1_ = nullptr;
    QSpinBox* UpDownFontSize_ = nullptr;
    QSpinBox* UpDownLineThick_ = nullptr;
    QPushButton* cmdEval_ = nullptr;
    QLabel* lblCurLike_ = nullptr;
    QLabel* lblPrevLike_ = nullptr;
    QAction* EditUndo_ = nullptr;
    int lineThick_ = 2;
    double horizontalFactor_ = 1.0;
};

}  // namespace korvi::tree

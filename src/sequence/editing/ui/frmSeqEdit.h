#pragma once
// The sequence editor: names in a narrow left panel, rulers and sequences in
// a wide right panel, one sequence per line, the two panels scrolled line by
// line in step. The rules of what may be typed where live in SeqEditPanels;
// this window draws the panels and passes keys, menus and the clipboard on.

#include <QDialog>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sequence/editing/SeqEditPanels.h"

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QSplitter;
class QStatusBar;

namespace korvi::sequence {

class SeqEditPanelView;

class frmSeqEdit : public QDialog {
    Q_OBJECT
public:
    frmSeqEdit(SeqEditPanels& panels, QWidget* parent = nullptr);

    // Shows the editor modally on the sequences; true when the user accepted
    // the edits on leaving, which then replace sSeq, sSeqName, lNumSeq,
    // lSeqLen and bAligned. sSeqType is only read.
    static bool AlignSeq(std::vector<std::string>& sSeq, std::vector<std::string>& sSeqName, std::int32_t& lNumSeq,
                         std::int32_t& lSeqLen, const std::string& sSeqType, bool& bAligned,
                         QWidget* parent = nullptr);

    SeqEditPanels& panels() { return panels_; }
    bool accepted() const { return accepted_; }

    void SeqAddNew_Click();
    void SeqExit_Click();
    void EditAlignOnly_Click();
    void EditUndo_Click();
    void EditCut_Click();
    void EditCopy_Click();
    void EditPaste_Click();
    void EditFind_Click();
    void EditFindNext_Click();
    void ViewSeqPanelBackColor_Click();
    void ViewSeqPanelFont_Click();
    void ViewSeqNamePanelForeColor_Click();
    void ViewSeqNamePanelBackColor_Click();
    void ViewSeqnamePanelFont_Click();

    // The colour and font dialogs; nothing when cancelled. Tests put
    // scripted choosers here.
    std::function<std::optional<QColor>(const QColor& last)> chooseColor;
    std::function<std::optional<QFont>(const QFont& last)> chooseFont;

    // Esc leaves as the close box does.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    QAction* MenuItem(QMenu* menu, const char* name, const QString& caption, void (frmSeqEdit::*handler)());
    SeqEditPanelView& view(EditPanel which);
    bool PanelKey(EditPanel which, QKeyEvent* event);
    void Refresh(EditPanel which);
    void KeepRowsInStep();
    // Runs the leaving procedure; true when the window may close.
    bool Leave();
    // Hides the window and ends its modal loop without asking anything.
    void Unload();
    void ChooseFont(EditPanel which);

    SeqEditPanels& panels_;
    SeqEditPanelView* rtfSeqName_;
    SeqEditPanelView* rtfSeq_;
    QSplitter* splitter_;
    QStatusBar* sbStatusBar_;
    QLabel* statusPanels_[4];
    QProgressBar* ProgressBar1_;
    QAction* EditAlignOnly_ = nullptr;
    EditPanel focused_ = EditPanel::Seqs;
    bool accepted_ = false;
    bool leaving_ = false;
};

}  // namespace korvi::sequence

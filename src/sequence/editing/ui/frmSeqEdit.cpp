/*
 * Builds the sequence editor's window around a SeqEditPanels object, which holds the texts and
 * decides on every edit. Keys reach PanelKey through each view's onKey, menu items reach the
 * _Click handlers, and both act on the panel named by focused_ before the view is refreshed from
 * the changed text. The two views share one row height and have their vertical scroll bars tied
 * together. Quit, Esc and the close box all pass through Leave, which sets accepted_; AlignSeq
 * hands the edits back only when that is true.
 */
#include "sequence/editing/ui/frmSeqEdit.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QColorDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

#include <array>
#include <climits>

#include "foundation/ErrHandler.h"
#include "foundation/rtfUtil.h"
#include "foundation/ui/FixedPitchFont.h"
#include "foundation/ui/QtText.h"
#include "sequence/editing/ui/SeqEditPanelView.h"

namespace korvi::sequence {

namespace {

// Every letter in the colour the program's coloured views give it; typed
// lower-case letters like their capitals, the rulers and other signs black.
std::function<QColor(char)> LetterColors(bool bIsAA) {
    // The colours are worked out once, so that painting a character costs only a table lookup. The
    // shared pointer keeps the table alive inside the returned function, and copies of that
    // function use the same table.
    auto table = std::make_shared<std::array<QColor, 128>>();
    for (int c = 0; c < 128; ++c) {
        // For example 'g' is 103, and 103 - 97 + 65 gives 71, which is 'G'.
        const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c);
        // A negative index means that the character has no entry in the colour table, and it
        // becomes black.
        const int index = ResidueColorIndex(upper, bIsAA);
        const RgbColor rgb = index >= 0 ? ColorTableEntry(bIsAA, index) : RgbColor{0, 0, 0};
        (*table)[c] = QColor(rgb.red, rgb.green, rgb.blue);
    }
    // char may be signed, so a byte such as 0xE9 could arrive as -23 and index before the table.
    // The cast makes it 233, which the range test sends to black.
    return [table](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 128 ? (*table)[byte] : QColor(Qt::black);
    };
}

}  // namespace

// panels is kept by reference and must outlive the window. Form_Load comes last because it uses
// the views, the status bar and the key handlers set up before it.
frmSeqEdit::frmSeqEdit(SeqEditPanels& panels, QWidget* parent) : QDialog(parent), panels_(panels) {
    setObjectName("frmSeqEdit");
    setWindowTitle("Sequence Editor");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);

    rtfSeqName_ = new SeqEditPanelView(panels_.panel(EditPanel::Names), this);
    rtfSeqName_->setObjectName("rtfSeqName");
    rtfSeq_ = new SeqEditPanelView(panels_.panel(EditPanel::Seqs), this);
    rtfSeq_->setObjectName("rtfSeq");
    rtfSeq_->setLetterColors(LetterColors(panels_.bIsAA()));
    // Equal viewports on both sides keep the last lines in step too.
    for (SeqEditPanelView* v : {rtfSeqName_, rtfSeq_}) v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The bar is hidden but still holds the scroll position, which the connections below keep
    // equal to that of the sequence panel.
    rtfSeqName_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName("splitter");
    splitter_->addWidget(rtfSeqName_);
    splitter_->addWidget(rtfSeq_);
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 4);
    splitter_->setChildrenCollapsible(false);

    sbStatusBar_ = new QStatusBar(this);
    sbStatusBar_->setObjectName("sbStatusBar");
    sbStatusBar_->setSizeGripEnabled(false);
    const std::array<const char*, 4> texts = {"Number of sequence: ", "Length of sequences: ", "Type mode: ", "Cap"};
    for (int i = 0; i < 4; ++i) {
        statusPanels_[i] = new QLabel(texts[i], sbStatusBar_);
        statusPanels_[i]->setObjectName(QString("sbStatusBarPanel%1").arg(i + 1));
        statusPanels_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        sbStatusBar_->addWidget(statusPanels_[i], i == 0 ? 2 : 1);
    }
    // The bar covers the second panel's text, as it always has.
    ProgressBar1_ = new QProgressBar(statusPanels_[1]);
    ProgressBar1_->setObjectName("ProgressBar1");
    // A layout without margins inside the label stretches the progress bar over the whole label
    // and follows its size.
    auto* inPanel = new QHBoxLayout(statusPanels_[1]);
    inPanel->setContentsMargins(0, 0, 0, 0);
    inPanel->addWidget(ProgressBar1_);

    auto* bar = new QMenuBar(this);
    QMenu* seqMenu = bar->addMenu("Sequence");
    MenuItem(seqMenu, "SeqAddNew", "Add a new sequence", &frmSeqEdit::SeqAddNew_Click);
    // With a null handler nothing is connected, and the item stays disabled.
    MenuItem(seqMenu, "SeqDelete", "Delete a sequence", nullptr)->setEnabled(false);
    seqMenu->addSeparator();
    MenuItem(seqMenu, "SeqExit", "Quit Sequence Editor", &frmSeqEdit::SeqExit_Click);
    QMenu* editMenu = bar->addMenu("Edit");
    EditAlignOnly_ = MenuItem(editMenu, "EditAlignOnly", "Align only", &frmSeqEdit::EditAlignOnly_Click);
    EditAlignOnly_->setCheckable(true);
    editMenu->addSeparator();
    // The key is only written into the caption here, as it is for Paste. These items have no
    // shortcut of their own; Ctrl+Z and Ctrl+V arrive through PanelKey, whereas Cut, Copy and Find
    // set real shortcuts.
    MenuItem(editMenu, "EditUndo", "Undo" + QString(54, ' ') + "Ctrl+Z", &frmSeqEdit::EditUndo_Click);
    MenuItem(editMenu, "EditCut", "Cut", &frmSeqEdit::EditCut_Click)->setShortcut(QKeySequence("Ctrl+X"));
    MenuItem(editMenu, "EditCopy", "Copy", &frmSeqEdit::EditCopy_Click)->setShortcut(QKeySequence("Ctrl+C"));
    MenuItem(editMenu, "EditPaste", "Paste" + QString(52, ' ') + "Ctrl+V", &frmSeqEdit::EditPaste_Click);
    editMenu->addSeparator();
    MenuItem(editMenu, "EditFind", "Find", &frmSeqEdit::EditFind_Click)->setShortcut(QKeySequence("Ctrl+F"));
    MenuItem(editMenu, "EditFindNext", "Find next ", &frmSeqEdit::EditFindNext_Click)->setShortcut(QKeySequence("F3"));
    QMenu* viewMenu = bar->addMenu("View");
    QMenu* seqPanel = viewMenu->addMenu("Sequence panel");
    MenuItem(seqPanel, "ViewSeqPanelBackColor", "Background color", &frmSeqEdit::ViewSeqPanelBackColor_Click);
    MenuItem(seqPanel, "ViewSeqPanelFont", "Font", &frmSeqEdit::ViewSeqPanelFont_Click);
    QMenu* namePanel = viewMenu->addMenu("Sequence name panel");
    MenuItem(namePanel, "ViewSeqNamePanelForeColor", "Foreground color", &frmSeqEdit::ViewSeqNamePanelForeColor_Click);
    MenuItem(namePanel, "ViewSeqNamePanelBackColor", "Background color", &frmSeqEdit::ViewSeqNamePanelBackColor_Click);
    MenuItem(namePanel, "ViewSeqnamePanelFont", "Font", &frmSeqEdit::ViewSeqnamePanelFont_Click);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(bar);
    layout->addWidget(splitter_, 1);
    layout->addWidget(sbStatusBar_);
    resize(860, 560);
    // 172 + 688 fills the width of 860 in the ratio 1 to 4, the same as the stretch factors above.
    splitter_->setSizes({172, 688});

    // which is captured by value, since the loop variable is gone when a key or focus signal
    // arrives. focused_ keeps the last panel used, so that a menu command still knows its target.
    for (EditPanel which : {EditPanel::Names, EditPanel::Seqs}) {
        view(which).onKey = [this, which](QKeyEvent* event) { return PanelKey(which, event); };
        connect(&view(which), &SeqEditPanelView::focused, this, [this, which] { focused_ = which; });
    }
    // Each bar drives the other, so either panel may be scrolled. This does not run in circles,
    // because a QScrollBar emits valueChanged only when its value really changes.
    connect(rtfSeq_->verticalScrollBar(), &QScrollBar::valueChanged, rtfSeqName_->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(rtfSeqName_->verticalScrollBar(), &QScrollBar::valueChanged, rtfSeq_->verticalScrollBar(),
            &QScrollBar::setValue);

    chooseColor = [this](const QColor& last) -> std::optional<QColor> {
        // A cancelled dialog returns an invalid colour, which becomes an empty optional.
        const QColor color = QColorDialog::getColor(last, this);
        return color.isValid() ? std::optional<QColor>(color) : std::nullopt;
    };
    chooseFont = [this](const QFont& last) -> std::optional<QFont> {
        bool ok = false;
        // Monospaced only: the panels are a grid of columns.
        const QFont font = QFontDialog::getFont(&ok, last, this, "Font", QFontDialog::MonospacedFonts);
        // The font alone cannot tell a cancel, as the dialog then returns the one it started with;
        // ok decides.
        return ok ? std::optional<QFont>(font) : std::nullopt;
    };
    Form_Load();
}

// Goes through GuardCommand for each handler, so the _Click methods need no guard of their own
// when called from the menu.
QAction* frmSeqEdit::MenuItem(QMenu* menu, const char* name, const QString& caption, void (frmSeqEdit::*handler)()) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(name);
    if (handler) connect(item, &QAction::triggered, this, [this, handler] { GuardCommand([&] { (this->*handler)(); }); });
    return item;
}

void frmSeqEdit::Form_Load() {
    statusPanels_[0]->setText("Number of sequence: " + QString::number(panels_.lEditNumSeq()));
    // Fonts come before KeepRowsInStep, because the common row height is taken from them.
    for (SeqEditPanelView* v : {rtfSeqName_, rtfSeq_}) v->setPanelFont(FixedPitchFont("Courier", 9));
    KeepRowsInStep();
    // An editor opened on no sequences starts with a new one. This must precede the Refresh calls,
    // which bring the views up to date with the text.
    if (panels_.lEditNumSeq() == 0) GuardCommand([this] { panels_.AddNewSeq(); });
    statusPanels_[2]->setText("Insert");
    ProgressBar1_->setRange(0, 100);
    ProgressBar1_->setValue(0);
    ProgressBar1_->setTextVisible(false);
    Refresh(EditPanel::Names);
    Refresh(EditPanel::Seqs);
    rtfSeq_->setFocus();
}

bool frmSeqEdit::AlignSeq(std::vector<std::string>& sSeq, std::vector<std::string>& sSeqName, std::int32_t& lNumSeq,
                          std::int32_t& lSeqLen, const std::string& sSeqType, bool& bAligned, QWidget* parent) {
    // panels is declared before the window that refers to it, and so is destroyed after it.
    SeqEditPanels panels(sSeq, sSeqName, lNumSeq, sSeqType);
    frmSeqEdit window(panels, parent);
    window.exec();
    // Without acceptance nothing below runs, so none of the caller's values are assigned here.
    if (!window.accepted()) return false;
    sSeq = std::move(panels.sEditSeq);
    sSeqName = std::move(panels.sEditName);
    lNumSeq = panels.lEditNumSeq();
    // The length is counted in 64 bits and capped to fit the caller's 32: 3,000,000,000 would be
    // returned as 2,147,483,647.
    lSeqLen = static_cast<std::int32_t>(std::min<std::int64_t>(panels.lMaxSeqLen, INT32_MAX));
    bAligned = panels.bEditAligned;
    return true;
}

SeqEditPanelView& frmSeqEdit::view(EditPanel which) { return which == EditPanel::Names ? *rtfSeqName_ : *rtfSeq_; }

void frmSeqEdit::Refresh(EditPanel which) { view(which).refresh(); }

// Rows of unequal height would drift apart line by line. With natural heights of 14 and 18, both
// panels get 18. The sequence panel's scroll position then wins. Call this after any change of
// font.
void frmSeqEdit::KeepRowsInStep() {
    const int height = std::max(rtfSeqName_->naturalRowHeight(), rtfSeq_->naturalRowHeight());
    rtfSeqName_->setRowHeight(height);
    rtfSeq_->setRowHeight(height);
    rtfSeqName_->verticalScrollBar()->setValue(rtfSeq_->verticalScrollBar()->value());
}

bool frmSeqEdit::PanelKey(EditPanel which, QKeyEvent* event) {
    // Set before anything else, because the Edit handlers called below work on focused_ and not on
    // which.
    focused_ = which;
    bool handled = true;
    GuardCommand([&] {
        // These come before the test for modifiers, which would otherwise turn Ctrl+Z and the like
        // away as not handled.
        if (event->matches(QKeySequence::Undo)) return EditUndo_Click();
        if (event->matches(QKeySequence::Paste)) return EditPaste_Click();
        if (event->matches(QKeySequence::Cut)) return EditCut_Click();
        if (event->matches(QKeySequence::Copy)) return EditCopy_Click();
        switch (event->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            // Enter and Insert are taken but do nothing: a line stands for one sequence, so typing
            // must not break it, and the view gets no chance to act on them.
            case Qt::Key_Insert: return;
            case Qt::Key_Backspace: panels_.Erase(which, true); return;
            case Qt::Key_Delete: panels_.Erase(which, false); return;
            default: break;
        }
        const QString typed = event->text();
        // Keys without text, such as the arrows, and unknown key combinations are handed back as
        // not taken, which leaves caret movement to the view.
        if (typed.isEmpty() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            handled = false;
            return;
        }
        // One event may carry several characters, so each is typed in turn. A refused one, such as
        // U+00E9 or a tab, is skipped while the key still counts as taken.
        for (QChar c : typed) {
            // Every character the panels take is ASCII; the rest is refused.
            if (c.unicode() >= 0x20 && c.unicode() < 0x7F) panels_.Type(which, static_cast<char>(c.unicode()));
        }
    });
    return handled;
}

void frmSeqEdit::SeqAddNew_Click() {
    panels_.AddNewSeq();
    // A new sequence concerns both panels, since each shows one line for it.
    Refresh(EditPanel::Names);
    Refresh(EditPanel::Seqs);
    rtfSeq_->setFocus();
}

void frmSeqEdit::EditAlignOnly_Click() {
    panels_.bAlignOnly = !panels_.bAlignOnly;
    // A click has already toggled the checkable item. Setting the tick from the flag keeps the two
    // equal even when this method is called directly.
    EditAlignOnly_->setChecked(panels_.bAlignOnly);
}

void frmSeqEdit::EditUndo_Click() {
    panels_.Undo(focused_);
    Refresh(focused_);
}

void frmSeqEdit::EditCut_Click() {
    // An empty result leaves the clipboard as it was; the panel is refreshed either way.
    if (const std::optional<std::string> cut = panels_.Cut(focused_)) QGuiApplication::clipboard()->setText(toQString(*cut));
    Refresh(focused_);
}

void frmSeqEdit::EditCopy_Click() {
    const PanelText& text = panels_.panel(focused_);
    // Without a selection the clipboard keeps what it held, as the clearing comes only afterwards.
    if (!text.hasSelection()) return;
    QGuiApplication::clipboard()->clear();
    QGuiApplication::clipboard()->setText(toQString(text.selectedText()));
}

void frmSeqEdit::EditPaste_Click() {
    panels_.Paste(focused_, fromQString(QGuiApplication::clipboard()->text()));
    Refresh(focused_);
}

void frmSeqEdit::EditFind_Click() {
    panels_.Find(focused_);
    Refresh(focused_);
    // Focus goes back to the searched panel, so that the next keys reach it.
    view(focused_).setFocus();
}

void frmSeqEdit::EditFindNext_Click() {
    panels_.FindNext(focused_);
    Refresh(focused_);
    view(focused_).setFocus();
}

void frmSeqEdit::ViewSeqPanelBackColor_Click() {
    if (const std::optional<QColor> color = chooseColor(rtfSeq_->background())) rtfSeq_->setBackground(*color);
}

void frmSeqEdit::ViewSeqNamePanelBackColor_Click() {
    if (const std::optional<QColor> color = chooseColor(rtfSeqName_->background())) rtfSeqName_->setBackground(*color);
}

void frmSeqEdit::ViewSeqNamePanelForeColor_Click() {
    const std::optional<QColor> color = chooseColor(rtfSeqName_->foreground());
    if (!color) return;
    rtfSeqName_->setForeground(*color);
    rtfSeq_->setFocus();
}

void frmSeqEdit::ChooseFont(EditPanel which) {
    const std::optional<QFont> font = chooseFont(view(which).panelFont());
    if (!font) return;
    view(which).setPanelFont(*font);
    // The new font may need higher or lower rows, and the other panel has to follow.
    KeepRowsInStep();
}

void frmSeqEdit::ViewSeqPanelFont_Click() { ChooseFont(EditPanel::Seqs); }
void frmSeqEdit::ViewSeqnamePanelFont_Click() { ChooseFont(EditPanel::Names); }

// Stay is the only outcome that keeps the window open. Accepted sets accepted_; any other outcome
// closes the window with accepted_ false, and AlignSeq then drops the edits.
bool frmSeqEdit::Leave() {
    const SeqEditPanels::Leaving outcome = panels_.Leave();
    if (outcome == SeqEditPanels::Leaving::Stay) return false;
    accepted_ = outcome == SeqEditPanels::Leaving::Accepted;
    return true;
}

void frmSeqEdit::Unload() {
    // Raised before the dialog is rejected, so that reject() or closeEvent() called from now on
    // ends without running Leave a second time. The dialog result is a rejection even for accepted
    // edits, which is why callers must read accepted() instead.
    leaving_ = true;
    QDialog::reject();
}

void frmSeqEdit::SeqExit_Click() {
    if (Leave()) Unload();
}

// Esc arrives here. The first pass asks through SeqExit_Click, and if the user stays, the dialog
// simply remains open.
void frmSeqEdit::reject() {
    if (leaving_) return QDialog::reject();
    GuardCommand([this] { SeqExit_Click(); });
}

void frmSeqEdit::closeEvent(QCloseEvent* event) {
    // The close box leaves as "Quit Sequence Editor" does; a close made by
    // the program (its own end) asks nothing and hands nothing back.
    if (!leaving_ && event->spontaneous()) {
        // Starts as false, so the window closes only if Leave ran to its end and agreed.
        bool mayClose = false;
        GuardCommand([&] { mayClose = Leave(); });
        if (!mayClose) {
            event->ignore();
            return;
        }
    }
    event->accept();
    // Accepting the event is not enough: Unload also marks the window as leaving and ends the
    // modal loop.
    Unload();
}

}  // namespace korvi::sequence

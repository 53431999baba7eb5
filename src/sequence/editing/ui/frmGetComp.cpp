/*
 * Lets the user pick sequences of the buffer tSeq() by moving their names between two lists, then
 * has ComplementChosen work on the picked ones. The constructor builds the window, connects the
 * buttons and fills the left list. "Go!" turns the texts in the right list back into sequence
 * indexes and replaces the buffer with the changed copy. done_ records that this happened, and
 * ChooseAndComplement returns it when the modal loop ends.
 */
#include "sequence/editing/ui/frmGetComp.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/QtText.h"
#include "foundation/ui/SimpTool.h"
#include "foundation/ui/WinAPI.h"
#include "foundation/ui/WinAPIUtilDepend.h"
#include "sequence/SeqBuffer.h"
#include "sequence/editing/Complement.h"

namespace korvi::sequence {

using namespace named;

namespace {

// Both lists keep their entries sorted by text, so an entry's row says nothing about its place in
// the buffer. Code that needs the sequence must work from the entry's text.
QListWidget* ChooserList(const char* name, QWidget* parent) {
    auto* list = Named(new QListWidget(parent), name);
    list->setSortingEnabled(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return list;
}

}  // namespace

frmGetComp::frmGetComp(QWidget* parent) : QDialog(parent) {
    setObjectName("frmGetComp");
    setWindowTitle("Get Complementary Sequence");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    frame_ = Frame("Frame1", "Choose Sequences to get their complement:", this);
    frame_->setStyleSheet("QGroupBox#Frame1 { font-weight: bold; }");  // the caption only, not the lists
    List1_ = ChooserList("List1", frame_);
    List2_ = ChooserList("List2", frame_);
    auto* right = Button("cmdShiftRight", "---->", frame_);
    auto* left = Button("cmdShiftLeft", "<----", frame_);
    auto* rightAll = Button("cmdShiftRightAll", "Add all", frame_);
    auto* leftAll = Button("cmdShiftLeftAll", "Remove all", frame_);
    cmdDone_ = Button("cmdDone", "Go!", frame_);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    for (auto* b : {right, left, rightAll, leftAll, cmdDone_}) buttons->addWidget(b);
    buttons->addStretch();
    auto* grid = new QGridLayout(frame_);
    grid->addWidget(Label("Label4", "Available Sequences", frame_), 0, 0);
    grid->addWidget(Label("Label3", "Chosen Sequences", frame_), 0, 2);
    grid->addWidget(List1_, 1, 0);
    grid->addLayout(buttons, 1, 1);
    grid->addWidget(List2_, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame_);
    resize(620, 420);

    connect(right, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdShiftRight_Click(); }); });
    connect(left, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdShiftLeft_Click(); }); });
    // A double click runs the same handler as the arrow button that moves entries out of that
    // list; the lambda drops the item the signal passes.
    connect(List1_, &QListWidget::itemDoubleClicked, this, [this] { GuardCommand([this] { cmdShiftRight_Click(); }); });
    connect(List2_, &QListWidget::itemDoubleClicked, this, [this] { GuardCommand([this] { cmdShiftLeft_Click(); }); });
    connect(rightAll, &QPushButton::clicked, this, &frmGetComp::cmdShiftRightAll_Click);
    connect(leftAll, &QPushButton::clicked, this, &frmGetComp::cmdShiftLeftAll_Click);
    connect(cmdDone_, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdDone_Click(); }); });
    Form_Activate();
}

// Clearing both lists first means that a second call neither doubles the entries nor keeps earlier
// choices.
void frmGetComp::Form_Activate() {
    List1_->clear();
    List2_->clear();
    FillNumberedList(*List1_, tSeq().sSeqName, tSeq().lNumSeq);
}

void frmGetComp::cmdShiftRight_Click() { ShiftList(*List1_, *List2_, false); }
void frmGetComp::cmdShiftLeft_Click() { ShiftList(*List2_, *List1_, false); }
// The third argument tells whether the target list already holds entries: false when nothing is
// chosen yet, true when two are.
void frmGetComp::cmdShiftRightAll_Click() { CopyAllListItems(*List1_, *List2_, List2_->count() > 0, true); }
void frmGetComp::cmdShiftLeftAll_Click() { CopyAllListItems(*List2_, *List1_, List1_->count() > 0, true); }

void frmGetComp::cmdDone_Click() {
    if (List2_->count() == 0) {
        host().message("Please select sequences in the left (by highlighting) and click them to the right. Then click "
                       "the Go button.",
                       MsgButtons::OK, MsgIcon::Information, "Help");
        return;
    }
    // The index comes from the entry's text, checked against lNumSeq, because the sorted row
    // cannot give it.
    std::vector<std::int32_t> chosen;
    for (int k = 0; k < List2_->count(); ++k)
        chosen.push_back(ChosenSeqIndex(fromQString(List2_->item(k)->text()), tSeq().lNumSeq));
    // Complemented in a copy: an error leaves the buffer as it was.
    SeqBuffer changed = tSeq();
    // The order matters: the buffer is replaced only after ComplementChosen has returned, and
    // done_ is set only after that. accept() hides the chooser before the message appears, but
    // exec() returns only once this handler has finished.
    ComplementChosen(changed, chosen);
    tSeq() = std::move(changed);
    done_ = true;
    accept();
    host().message("It's done. You should now realign the sequences using CLUSTAL", MsgButtons::OK, MsgIcon::None,
                   "Information");
}

// The window lives on the stack, so done_ can still be read after exec(). Closing without "Go!"
// leaves it false.
bool frmGetComp::ChooseAndComplement(QWidget* parent) {
    frmGetComp window(parent);
    window.exec();
    return window.done_;
}

}  // namespace korvi::sequence

/*
 * Sorts the sequences of the shared buffer into named groups and builds PHYLTEST text from them.
 * Form_Activate fills the left list and starts text_ with the header; each accepted Go appends the
 * records of the right list and empties it, so a sequence once written cannot enter a second
 * group. bDone_ means that at least one group is written, bComplete_ that no sequence is left;
 * reject reads both, and OutPHYL returns text_ only if bDone_ still holds.
 */
#include "seqio/buffer/ui/frmOutPHYL.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "foundation/ErrHandler.h"
#include "seqio/buffer/ui/GuardedClick.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/QtText.h"
#include "foundation/ui/SimpTool.h"
#include "foundation/ui/WinAPI.h"
#include "foundation/ui/WinAPIUtilDepend.h"
#include "seqio/buffer/SubsetChoice.h"
#include "seqio/formats/Phyltest.h"
#include "sequence/SeqBuffer.h"

namespace korvi::seqio {

using named::Button;
using named::Label;
using named::Named;

namespace {

QListWidget* List(const char* name, QWidget* parent) {
    auto* list = Named(new QListWidget(parent), name);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setMinimumSize(220, 260);
    QFont plain = list->font();
    plain.setBold(false);
    list->setFont(plain);
    return list;
}

}  // namespace

frmOutPHYL::frmOutPHYL(QWidget* parent) : QDialog(parent) {
    setObjectName("frmOutPHYL");
    setWindowTitle("Output in Brevik's PHYLTEST format");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* outer = new QVBoxLayout(this);
    Frame1_ = Named(new QGroupBox("Move sequences to the right, enter a group ID, and click Go!", this), "Frame1");
    QFont bold = Frame1_->font();
    bold.setBold(true);
    Frame1_->setFont(bold);
    Frame1_->hide();
    outer->addWidget(Frame1_);
    auto* grid = new QGridLayout(Frame1_);
    grid->addWidget(Label("Label4", "Available Sequences", Frame1_), 0, 0);
    grid->addWidget(Label("Label3", "Chosen Sequences", Frame1_), 0, 2);
    List1_ = List("List1", Frame1_);
    List2_ = List("List2", Frame1_);
    grid->addWidget(List1_, 1, 0);
    grid->addWidget(List2_, 1, 2);
    auto* middle = new QVBoxLayout;
    QPushButton* toRight = Button("cmdToRight", "---->", Frame1_);
    QPushButton* toLeft = Button("cmdToLeft", "<----", Frame1_);
    QPushButton* addAll = Button("cmdAddAll", "Add all", Frame1_);
    QPushButton* removeAll = Button("cmdRemoveAll", "Remove all", Frame1_);
    for (QPushButton* b : {toRight, toLeft, addAll, removeAll}) middle->addWidget(b);
    middle->addStretch();
    grid->addLayout(middle, 1, 1);
    auto* groupRow = new QHBoxLayout;
    groupRow->addWidget(Label("Label1", "Enter a one-word group ID:", Frame1_));
    Text1_ = Named(new QLineEdit(Frame1_), "Text1");
    QFont plain = Text1_->font();
    plain.setBold(false);
    Text1_->setFont(plain);
    groupRow->addWidget(Text1_);
    QPushButton* go = Button("cmdGo", "Go!", Frame1_);
    groupRow->addWidget(go);
    grid->addLayout(groupRow, 2, 0, 1, 3);

    OnClick(toRight, this, [this] { cmdToRight_Click(); });
    OnClick(toLeft, this, [this] { cmdToLeft_Click(); });
    OnClick(addAll, this, [this] { cmdAddAll_Click(); });
    OnClick(removeAll, this, [this] { cmdRemoveAll_Click(); });
    OnClick(go, this, [this] { cmdGo_Click(); });
}

// Must run before the window is shown: it resets the flags and puts the header in text_, to which
// the records are later appended. Cancelling the description box does not stop the output; the
// description is then empty.
void frmOutPHYL::Form_Activate() {
    Frame1_->show();
    List1_->clear();
    List2_->clear();
    const sequence::SeqBuffer& b = sequence::tSeq();
    FillNumberedList(*List1_, b.sSeqName, b.lNumSeq);
    const std::optional<std::string> description =
        host().inputBox({"Enter a brief description of the sequences", "Brevik's PHYLTEST Output", ""});
    text_ = PhyltestHeader(description.value_or(""), b.sSeqType == "AA", b.lNumSeq, b.lSeqLen);
    bDone_ = false;
    bComplete_ = false;
}

// A group of one is named after its sequence.
void frmOutPHYL::ProposeGroupID() {
    // Any count but one clears the box, so an ID typed before a move is lost and has to be entered
    // after the last move.
    if (List2_->count() != 1) {
        Text1_->clear();
        return;
    }
    const QString item = List2_->item(0)->text();
    // The text after the last blank is taken, since an ID must be one word: an item "3 Homo
    // sapiens" would propose "sapiens". Without a blank lastIndexOf gives -1, and mid(0) keeps the
    // whole text.
    Text1_->setText(item.mid(item.lastIndexOf(' ') + 1));
}

void frmOutPHYL::cmdToRight_Click() {
    ShiftList(*List1_, *List2_, false);
    ProposeGroupID();
}

void frmOutPHYL::cmdToLeft_Click() {
    ShiftList(*List2_, *List1_, false);
    ProposeGroupID();
}

void frmOutPHYL::cmdAddAll_Click() {
    CopyAllListItems(*List1_, *List2_, true, true);
    ProposeGroupID();
}

void frmOutPHYL::cmdRemoveAll_Click() {
    CopyAllListItems(*List2_, *List1_, true, true);
    ProposeGroupID();
}

// Both checks come before text_ is touched, so a refused click leaves the groups and the lists as
// they were.
void frmOutPHYL::cmdGo_Click() {
    if (List2_->count() == 0) {
        host().message("Please select items in the left (by highlighting) and click them to the right. Then click the "
                       "Go button.",
                       MsgButtons::OK, MsgIcon::Information, "Help");
        return;
    }
    const std::string group = fromQString(Text1_->text());
    if (!IsOneWordGroupID(group)) {
        host().message("Please enter a one-word group ID (no blanks, no braces).", MsgButtons::OK,
                       MsgIcon::Information, "Help");
        return;
    }
    const sequence::SeqBuffer& b = sequence::tSeq();
    // U becomes T only for RNA, never in a protein buffer, and only in the copy made for the
    // record.
    const bool nucleotides = b.bIsRNA && b.sSeqType != "AA";
    for (int row = 0; row < List2_->count(); ++row) {
        // The index is read back from the item's text because rows change as items move between
        // the lists; a value outside 0 to lNumSeq - 1 is skipped.
        const std::int32_t i = SubsetItemIndex(fromQString(List2_->item(row)->text()));
        if (i < 0 || i >= b.lNumSeq) continue;
        std::string seq = b.sSeq[static_cast<std::size_t>(i)];
        if (nucleotides) std::replace(seq.begin(), seq.end(), 'U', 'T');
        text_ += PhyltestRecord(b.sSeqName[static_cast<std::size_t>(i)], group, seq, b.lSeqLen);
    }
    List2_->clear();
    bDone_ = true;
    // With five sequences, a first group of two leaves three at the left and the window open; a
    // second group of those three empties both lists and closes it.
    if (List1_->count() == 0) {
        bComplete_ = true;
        Frame1_->hide();
        accept();
    }
}

// Only partial output raises the question. Any answer but Yes clears bDone_, which makes OutPHYL
// return an empty string. Sequences in the right list not yet confirmed with Go are not in the
// text either way.
void frmOutPHYL::reject() {
    if (bDone_ && !bComplete_ &&
        host().message("Not every sequence has been placed in a group. Keep the groups written so far?",
                       MsgButtons::YesNo, MsgIcon::Question) != MsgResult::Yes)
        bDone_ = false;
    QDialog::reject();
}

std::string frmOutPHYL::OutPHYL(QWidget* parent) {
    frmOutPHYL window(parent);
    window.Form_Activate();
    window.exec();
    return window.bDone_ ? window.text_ : std::string();
}

}  // namespace korvi::seqio

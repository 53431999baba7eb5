/*
 * Lets the user split the buffer's sequences into two lists and then rewrites the shared buffer by
 * that choice. The constructor builds the controls and fills the left list, arrows and double
 * clicks move items, and cmdDone_Click turns the right list into sequence indexes for
 * ApplySubsetChoice. bDelete_ sets the titles, hides two buttons and is passed on with the choice.
 * Until Go is accepted only the lists change, so the window can be closed before that without
 * touching the buffer.
 */
#include "seqio/buffer/ui/frmSaveSubset.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/ErrHandler.h"
#include "seqio/buffer/ui/GuardedClick.h"
#include "foundation/Host.h"
#include "foundation/ui/QtText.h"
#include "foundation/ui/SimpTool.h"
#include "foundation/ui/WinAPIUtilDepend.h"
#include "seqio/buffer/SubsetChoice.h"
#include "sequence/SeqBuffer.h"
#include "foundation/HostRequests.h"

namespace korvi::seqio {

namespace {

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

}  // namespace

frmSaveSubset::frmSaveSubset(bool bDelete, QWidget* parent) : QDialog(parent), bDelete_(bDelete) {
    setObjectName("frmSaveSubset");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* outer = new QVBoxLayout(this);
    Frame1_ = new QGroupBox(this);
    Frame1_->setObjectName("Frame1");
    QFont bold = Frame1_->font();
    bold.setBold(true);
    Frame1_->setFont(bold);
    outer->addWidget(Frame1_);
    auto* grid = new QGridLayout(Frame1_);

    auto* label1 = new QLabel("Available Sequences", Frame1_);
    label1->setObjectName("Label1");
    auto* label2 = new QLabel("Chosen Sequences", Frame1_);
    label2->setObjectName("Label2");
    grid->addWidget(label1, 0, 0, 1, 2);
    grid->addWidget(label2, 0, 3, 1, 2);
    auto makeList = [this](const char* name) {
        auto* list = new QListWidget(Frame1_);
        list->setObjectName(name);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setMinimumSize(260, 290);
        QFont plain = list->font();
        plain.setBold(false);  // the frame's bold is for its titles, not the names
        list->setFont(plain);
        return list;
    };
    List1_ = makeList("List1");
    List2_ = makeList("List2");
    grid->addWidget(List1_, 1, 0, 1, 2);
    grid->addWidget(List2_, 1, 3, 1, 2);

    auto* middle = new QVBoxLayout;
    QPushButton* right = Button(Frame1_, "cmdShiftRight", "---->");
    QPushButton* left = Button(Frame1_, "cmdShiftLeft", "<----");
    QPushButton* rightAll = Button(Frame1_, "cmdShiftRightAll", "Add all");
    QPushButton* leftAll = Button(Frame1_, "cmdShiftLeftAll", "Remove all");
    QPushButton* done = Button(Frame1_, "cmdDone", "Go!");
    QPushButton* cancel = Button(Frame1_, "cmdCancel", "Cancel");
    for (QPushButton* b : {right, left, rightAll, leftAll, done}) middle->addWidget(b);
    middle->addSpacing(20);
    middle->addWidget(cancel);
    middle->addStretch();
    grid->addLayout(middle, 1, 2);
    // In delete mode the buttons for whole lists are hidden; extended selection still lets the
    // user mark many rows and move them with the arrows.
    rightAll->setVisible(!bDelete_);
    leftAll->setVisible(!bDelete_);

    QPushButton* find1 = Button(Frame1_, "cmdFind1", "Find");
    QPushButton* find2 = Button(Frame1_, "cmdFind2", "Find");
    chkExactMatch1_ = new QCheckBox("Exact match", Frame1_);
    chkExactMatch1_->setObjectName("chkExactMatch1");
    chkExactMatch2_ = new QCheckBox("Exact match", Frame1_);
    chkExactMatch2_->setObjectName("chkExactMatch2");
    grid->addWidget(find1, 2, 0);
    grid->addWidget(chkExactMatch1_, 2, 1);
    grid->addWidget(find2, 2, 3);
    grid->addWidget(chkExactMatch2_, 2, 4);

    OnClick(right, this, [this] { ShiftList(*List1_, *List2_, true); });
    OnClick(left, this, [this] { ShiftList(*List2_, *List1_, true); });
    OnClick(rightAll, this, [this] { MoveAll(*List1_, *List2_); });
    OnClick(leftAll, this, [this] { MoveAll(*List2_, *List1_); });
    OnClick(done, this, [this] { cmdDone_Click(); });
    OnClick(cancel, this, [this] { reject(); });
    OnClick(find1, this, [this] { Find(*List1_, *chkExactMatch1_); });
    OnClick(find2, this, [this] { Find(*List2_, *chkExactMatch2_); });
    // The clicked item is not passed on: the handler moves whatever is selected in the list, just
    // as the arrow button does.
    connect(List1_, &QListWidget::itemDoubleClicked, this,
            [this] { GuardCommand([this] { ShiftList(*List1_, *List2_, true); }); });
    connect(List2_, &QListWidget::itemDoubleClicked, this,
            [this] { GuardCommand([this] { ShiftList(*List2_, *List1_, true); }); });
    // This comes last because Form_Activate writes to the frame and the lists built above;
    // HandleSubSet then needs only exec.
    GuardCommand([this] { Form_Activate(); });
}

void frmSaveSubset::Form_Activate() {
    Frame1_->setTitle(bDelete_ ? "Choose sequences to be deleted" : "Choose sequences to be saved");
    setWindowTitle(bDelete_ ? "Delete sequences" : "Save subset of sequences");
    List1_->clear();
    List2_->clear();
    const sequence::SeqBuffer& b = sequence::tSeq();
    // The numbers written with the names are what cmdDone_Click later reads back, so the item text
    // must reach the right list unchanged.
    FillNumberedList(*List1_, b.sSeqName, b.lNumSeq);
}

// Every item goes, in number order, whatever the target held.
void frmSaveSubset::MoveAll(QListWidget& from, QListWidget& to) {
    if (from.count() == 0) return;
    // ShiftList takes the selected items, so selecting all first moves the whole list.
    from.selectAll();
    ShiftList(from, to, true);
}

void frmSaveSubset::Find(QListWidget& list, const QCheckBox& exact) {
    // The old selection goes before the question, so a cancel or an empty answer leaves nothing
    // marked.
    list.clearSelection();
    const std::optional<std::string> answer = host().inputBox({"String to search:", "Input string", ""});
    if (!answer || answer->empty()) return;
    const QString text = toQString(*answer);
    for (int i = 0; i < list.count(); ++i) {
        QListWidgetItem* item = list.item(i);
        // The exact search compares the whole text of a row without regard to case and stops at
        // the first hit. The other one looks for the text anywhere in a row, minds the case and
        // marks every hit: "sap" finds a row with "Homo sapiens", "SAP" does not.
        if (exact.isChecked()) {
            if (item->text().compare(text, Qt::CaseInsensitive) == 0) {
                item->setSelected(true);
                return;
            }
        } else if (item->text().contains(text, Qt::CaseSensitive)) {
            item->setSelected(true);
        }
    }
}

void frmSaveSubset::cmdDone_Click() {
    if (List2_->count() == 0) {
        host().message(
            "Please select items in the left (by highlighting) and click them to the right. Then click the Go button.",
            MsgButtons::OK, MsgIcon::Information, "Help");
        return;
    }
    std::vector<std::int32_t> chosen;
    // The row cannot serve as the index, since it depends on what else was moved: the fifth
    // sequence, alone in the right list, sits in row 0.
    for (int i = 0; i < List2_->count(); ++i) chosen.push_back(SubsetItemIndex(fromQString(List2_->item(i)->text())));
    ApplySubsetChoice(sequence::tSeq(), std::move(chosen), bDelete_);
    // accept comes after the buffer is rewritten, so Accepted, and with it true from HandleSubSet,
    // means that the change has been made.
    accept();
}

bool frmSaveSubset::HandleSubSet(bool bDelete, QWidget* parent) {
    frmSaveSubset window(bDelete, parent);
    return window.exec() == QDialog::Accepted;
}

}  // namespace korvi::seqio

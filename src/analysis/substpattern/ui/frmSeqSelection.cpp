/*
 * Lets the user pick sequences or sequence pairs in a two-list dialog and turns the picked entries
 * into indices. GetSeqInd builds the window, whose constructor fills the left list, and blocks
 * until it closes; cmdDone_Click converts the right list into choice_ and sets bDone_, which
 * decides whether the caller's choice is written. Pair mode goes through label storage shared in
 * the sequence module, which is emptied at the end of each call.
 */
#include "analysis/substpattern/ui/frmSeqSelection.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/ErrHandler.h"
#include "foundation/ui/QtText.h"
#include "foundation/ui/SimpTool.h"
#include "sequence/SeqBuffer.h"
#include "sequence/SeqUtilDepend.h"

namespace korvi::analysis::substpattern {

frmSeqSelection::frmSeqSelection(const std::vector<std::string>& sSeqName, std::int32_t lNumSeq, bool bSeqPair,
                                 QWidget* parent)
    : QDialog(parent), bSeqPair_(bSeqPair), lNumSeq_(lNumSeq) {
    SetUpDialog(*this, "frmSeqSelection", "Choose sequences for analysis");
    auto* outer = new QVBoxLayout(this);
    QGroupBox* frame = chooser_.Build(this, "", "Available Sequences", "Chosen Sequences", "Label4", "Label3",
                                      ListOrder::Sorted, MoveOn::Click);
    QPushButton* cancel = NamedButton(frame, "cmdCancel", "Cancel");
    QPushButton* ok = NamedButton(frame, "cmdDone", "OK");
    chooser_.middle->setRowMinimumHeight(4, 24);
    chooser_.AddControl(cancel, 5);
    chooser_.AddControl(ok, 6);
    chooser_.middle->setRowStretch(7, 1);
    outer->addWidget(frame);
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(ok, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdDone_Click(); }); });
    if (bSeqPair) {
        // The labels must be built before the loop reads them; the list holds its own copies of
        // the text.
        sequence::BuildPairLabels(lNumSeq);
        for (const std::string& label : sequence::sPairLabel()) chooser_.List1->addItem(toQString(label));
    } else {
        FillNumberedList(*chooser_.List1, sSeqName, lNumSeq);
    }
    if (chooser_.List1->count() > 0) chooser_.List1->setCurrentRow(0);
}

void frmSeqSelection::cmdDone_Click() {
    if (chooser_.List2->count() == 0) {
        ShowHelp(kChoosePairsHelp);
        return;
    }
    // Entries are identified by their text, so lNumSeq_ and bSeqPair_ must be the values the list
    // was filled with.
    choice_ = SeqIndOfEntries(ListTexts(*chooser_.List2), lNumSeq_, bSeqPair_);
    bDone_ = true;
    accept();
}

bool frmSeqSelection::GetSeqInd(const std::vector<std::string>& sSeqName, std::int32_t lNumSeq, bool bSeqPair,
                                SeqIndChoice& choice, QWidget* parent) {
    // The labels are built for this showing only; later users build their own.
    struct ClearLabels {
        // Runs on every way out, including an exception from the window's constructor; being
        // declared before the window, it is destroyed after it.
        ~ClearLabels() {
            sequence::sPairLabel().clear();
            sequence::lNumPair() = 0;
        }
    } clearLabels;
    frmSeqSelection window(sSeqName, lNumSeq, bSeqPair, parent);
    window.exec();
    if (!window.done()) return false;
    choice = window.choice();
    return true;
}

}  // namespace korvi::analysis::substpattern

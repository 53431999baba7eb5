/*
 * Builds a modal dialog whose radio buttons carry the numeric values of the DoWhat and RidWhat
 * enums as their ids, so that a click becomes a choice by a plain cast. The constructor creates
 * the widgets first and calls Form_Load last, since that looks buttons up by id. On Run, choice()
 * gathers both selections and the raw texts of the boxes, and the work is done on a copy of the
 * global buffer that is moved back on success. SeqManipulate then reads the result from the
 * members of the closed window.
 */
#include "sequence/editing/ui/frmSeqManipulate.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "foundation/CancelRequest.h"
#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/ProgressBarSink.h"
#include "foundation/ui/QtText.h"
#include "sequence/SeqBuffer.h"
#include "sequence/editing/DegenerateCodons.h"

namespace korvi::sequence {

using namespace named;

namespace {

// The index serves twice: in the object name, as in optDoWhat(6), and as the group id that
// idClicked delivers and button(id) looks up. It must therefore equal the enum value it stands
// for, whatever row the button is shown in.
QRadioButton* Option(QButtonGroup* group, const char* array, int index, const QString& caption, QWidget* parent) {
    auto* option = new QRadioButton(caption, parent);
    option->setObjectName(QString("%1(%2)").arg(array).arg(index));
    group->addButton(option, index);
    return option;
}

QLineEdit* NumberBox(const char* name, const QString& text, QWidget* parent) {
    QLineEdit* box = Box(name, text, parent);
    box->setAlignment(Qt::AlignRight);
    box->setMaximumWidth(90);
    return box;
}

QPushButton* InfoButton(const char* name, QWidget* parent) {
    QPushButton* button = Button(name, "?", parent);
    button->setFixedWidth(26);
    return button;
}

void Info(const char* text) { host().message(text, MsgButtons::OK, MsgIcon::Information, "Info"); }

}  // namespace

// A function-local static, so the choice outlives each window, which SeqManipulate builds on the
// stack for a single showing. Through the returned reference optRidWhat_Click writes the choice
// and choice() reads it; before the first click it is AllGaps.
RidWhat& frmSeqManipulate::chosenDeletion() {
    static RidWhat chosen = RidWhat::AllGaps;
    return chosen;
}

frmSeqManipulate::frmSeqManipulate(QWidget* parent) : QDialog(parent) {
    setObjectName("frmSeqManipulate");
    setWindowTitle("Sequence manipulation");
    // CustomizeWindowHint drops the default title bar hints, so just the ones listed here apply.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    optDoWhat_ = new QButtonGroup(this);
    optRidWhat_ = new QButtonGroup(this);
    auto* grid = new QGridLayout;
    const auto row = [&](int r, int index, const QString& caption, QWidget* beside = nullptr) {
        grid->addWidget(Option(optDoWhat_, "optDoWhat", index, caption, this), r, 0);
        if (beside) grid->addWidget(beside, r, 1);
    };
    auto* help = InfoButton("cmdHelpDegenerate", this);
    txtSeqLenThreshold_ = NumberBox("txtSeqLenThreshold", "300", this);
    txtRightMost_ = NumberBox("txtRightMost", "3", this);
    // The hint is real text in the box, not a placeholder, so choice() passes it on for as long as
    // the user leaves it there.
    txtSeqToKeep_ = Named(new QPlainTextEdit(toQString(std::string(kSeqToKeepHint)), this), "txtSeqToKeep");
    txtSeqToKeep_->setFixedHeight(80);
    row(0, 0, "Sort sequences by name");
    row(1, 1, "Sort sequences by length");
    row(2, 2, "Degenerate synonymous codons", help);
    row(3, 3, "To purine and pyrimidine");
    row(4, 4, "Polymorphic sites only");
    row(5, 5, "Monomorphic sites only");
    row(6, 6, "Keep seq. longer than", txtSeqLenThreshold_);
    row(7, 7, "Keep rightmost sites", txtRightMost_);
    row(8, 8, "Keep specific seqs");
    grid->addWidget(txtSeqToKeep_, 9, 0, 1, 2);
    // The name box takes up grid row 9, so from here the row runs one ahead of the option id:
    // "Delete ..." is id 10 in row 11.
    row(10, 9, "Unassigned");
    row(11, 10, "Delete ...");

    frRidWhat_ = Frame("frRidWhat", "", this);
    auto* rid = new QGridLayout(frRidWhat_);
    const auto ridRow = [&](int r, int index, const QString& caption, QWidget* box = nullptr, QWidget* info = nullptr) {
        rid->addWidget(Option(optRidWhat_, "optRidWhat", index, caption, frRidWhat_), r, 0);
        if (box) rid->addWidget(box, r, 1);
        if (info) rid->addWidget(info, r, 2);
    };
    txtSite5_ = NumberBox("txtSite5", "3", frRidWhat_);
    txtSite3_ = NumberBox("txtSite3", "3", frRidWhat_);
    txtSiteMiddle_ = NumberBox("txtSiteMiddle", "N1,N2", frRidWhat_);
    auto* info5 = InfoButton("cmdInfoSite5", frRidWhat_);
    auto* info3 = InfoButton("cmdInfoSite3", frRidWhat_);
    auto* infoMiddle = InfoButton("cmdInfoMiddle", frRidWhat_);
    ridRow(0, 0, "All gaps");
    // No button has id 1: the ids jump from 0 to 2 and from here run one ahead of the row. Closing
    // the gap would shift the later buttons onto other RidWhat values.
    ridRow(1, 2, "5' end segments", txtSite5_, info5);
    ridRow(2, 3, "3' end segments", txtSite3_, info3);
    ridRow(3, 4, "Middle segments", txtSiteMiddle_, infoMiddle);
    ridRow(4, 5, "Ambiguous nuc, AA or codon");
    ridRow(5, 6, "Sites with shared gaps");
    ridRow(6, 7, "Sequences with '?'");
    grid->addWidget(frRidWhat_, 12, 0, 1, 2);

    ProgressBar1_ = Named(new QProgressBar(this), "ProgressBar1");
    ProgressBar1_->setTextVisible(false);
    auto* run = Button("cmdRun", "Run", this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ProgressBar1_, 1);
    bottom->addWidget(run);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(bottom);
    // Tab leads from the option that has the focus at the start to its threshold and on to Run, so
    // the default operation needs no mouse.
    setTabOrder(optDoWhat_->button(6), txtSeqLenThreshold_);
    setTabOrder(txtSeqLenThreshold_, run);

    connect(optDoWhat_, &QButtonGroup::idClicked, this, &frmSeqManipulate::optDoWhat_Click);
    connect(optRidWhat_, &QButtonGroup::idClicked, this, &frmSeqManipulate::optRidWhat_Click);
    connect(run, &QPushButton::clicked, this, &frmSeqManipulate::cmdRun_Click);
    connect(help, &QPushButton::clicked, this, &frmSeqManipulate::cmdHelpDegenerate_Click);
    connect(info5, &QPushButton::clicked, this,
            [] { Info("Enter a positive integer (e.g., to delete the first 11 sites, enter 11)."); });
    connect(info3, &QPushButton::clicked, this,
            [] { Info("Enter a positive integer (e.g., to delete sites from 1111 on, enter 1111)."); });
    connect(infoMiddle, &QPushButton::clicked, this, [] {
        Info("Enter two positive integers separated by a comma (e.g., to delete sites from 11 to 23 inclusive, "
             "enter 11, 23)");
    });
    Form_Load();
}

void frmSeqManipulate::Form_Load() {
    const bool aa = tSeq().sSeqType == "AA";
    // Codon degeneration and purine/pyrimidine recoding need nucleotides, so both are disabled for
    // amino acid sequences.
    optDoWhat_->button(2)->setEnabled(!aa);
    optDoWhat_->button(3)->setEnabled(!aa);
    // A gap can be shared at a site only if the sites of the sequences correspond, hence the need
    // for aligned sequences.
    optRidWhat_->button(6)->setEnabled(tSeq().bAligned);
    // The focus starts on "Keep seq. longer than", which selects it.
    optDoWhat_->button(6)->setChecked(true);
    // setChecked does not emit idClicked, so the handler is called by hand; it sets doWhat_ and
    // hides the name box and the deletion frame.
    optDoWhat_Click(6);
    optDoWhat_->button(6)->setFocus();
}

// Shows the extra controls just for the option that uses them, the name box for 8 and the deletion
// frame for 10. The resize comes last because it depends on what is visible by then.
void frmSeqManipulate::optDoWhat_Click(int Index) {
    txtSeqToKeep_->setVisible(Index == 8);
    frRidWhat_->setVisible(Index == 10);
    doWhat_ = static_cast<DoWhat>(Index);
    adjustSize();
}

void frmSeqManipulate::optRidWhat_Click(int Index) { chosenDeletion() = static_cast<RidWhat>(Index); }

void frmSeqManipulate::cmdHelpDegenerate_Click() {
    host().message(DegenerateCodonsHelp(), MsgButtons::OK, MsgIcon::Information, "Help");
}

// Takes the entries as they stand: the numbers stay text, unchecked, and the fields that the
// chosen operation has no use for are filled in too.
SeqManipulateChoice frmSeqManipulate::choice() const {
    SeqManipulateChoice c;
    c.doWhat = doWhat_;
    c.ridWhat = chosenDeletion();
    c.txtSeqLenThreshold = fromQString(txtSeqLenThreshold_->text());
    c.txtRightMost = fromQString(txtRightMost_->text());
    // The box's lines end in CR LF, as the name list expects.
    c.txtSeqToKeep = fromQString(txtSeqToKeep_->toPlainText().replace("\n", "\r\n"));
    c.txtSite5 = fromQString(txtSite5_->text());
    c.txtSite3 = fromQString(txtSite3_->text());
    c.txtSiteMiddle = fromQString(txtSiteMiddle_->text());
    return c;
}

void frmSeqManipulate::cmdRun_Click() {
    // Set before the work starts, so it also holds for a run that is refused or fails. Only the
    // cancelled path below changes it to Stopped.
    outcome_ = Outcome::Ran;
    GuardCommand([this] {
        // A copy: a stop, a refusal or an error leaves the buffer as it was.
        SeqBuffer work = tSeq();
        bool identical = false;
        ProgressBarSink progress(ProgressBar1_);
        RunEnd end = RunEnd::Done;
        // The lambda hands its result out through end, which therefore means something only when
        // the call returns true.
        if (!RunUnlessCancelled([&] { end = RunSeqManipulation(work, choice(), identical, progress); })) {
            // The user's Stop ends the run and the window, as if never run.
            outcome_ = Outcome::Stopped;
            reject();
            return;
        }
        // Unlike a cancelled run, this end neither closes the window nor touches the buffer, so
        // the user can change the entries and press Run again. outcome_ stays Ran.
        if (end == RunEnd::Stopped) return;
        // Reached only by a completed run, so the buffer, the flag and the closing of the window
        // change together.
        tSeq() = std::move(work);
        identical_ = identical;
        accept();
    });
}

// Both results are read after exec() returns, while the window still exists. bIdenticalSeq is
// overwritten in each case and comes back false unless a run was completed.
frmSeqManipulate::Outcome frmSeqManipulate::SeqManipulate(bool& bIdenticalSeq, QWidget* parent) {
    frmSeqManipulate window(parent);
    window.exec();
    bIdenticalSeq = window.identical_;
    return window.outcome_;
}

}  // namespace korvi::sequence

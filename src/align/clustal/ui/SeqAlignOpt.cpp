/*
 * Runs a modal options dialog in one of two modes, which a static entry point selects. The entry
 * point builds the window as a local, fills the members its mode needs, runs it and copies results
 * to the caller if bDone_ is set. Pressing "Go!" checks the typed values and then either aligns at
 * once or stores an argument list. bDone_, and not the dialog's return code, is the sign of
 * success, because a failed alignment closes the window through accept() as well. The user tree is
 * read when its box is ticked and kept as text until "Go!" uses it.
 */
#include "align/clustal/ui/SeqAlignOpt.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>


#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/QtText.h"

namespace korvi::align {

using namespace named;

namespace {

// The list cannot be edited, so setCurrentText takes effect only for a text that is among the
// entries. A default missing from ClustalMatrixList would silently leave the first entry selected.
QComboBox* MatrixList(const char* name, bool bIsAA, QWidget* parent) {
    auto* list = Named(new QComboBox(parent), name);
    list->setEditable(false);
    for (const std::string& m : ClustalMatrixList(bIsAA)) list->addItem(toQString(m));
    list->setCurrentText(toQString(ClustalDefaultMatrix(bIsAA)));
    return list;
}

QString MatrixLabel(bool bIsAA) { return bIsAA ? "Protein weight matrix" : "DNA weight matrix"; }

}  // namespace

// Builds the widgets with the start values of a default ClustalChoices. The positions in txtPair_
// and txtMult_ are a contract with choices() and boxOf(), which address the boxes by index, so a
// box moved here must be moved there too.
SeqAlignOpt::SeqAlignOpt(bool bIsAA, bool bOptionsOnly, QWidget* parent)
    : QDialog(parent), bIsAA_(bIsAA), bOptionsOnly_(bOptionsOnly) {
    setObjectName("SeqAlignOpt");
    setWindowTitle("Choose Alignment Options");
    // CustomizeWindowHint drops the default title bar hints, so that just the title and the close
    // button named here are asked for.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    const ClustalChoices defaults;

    auto* FrPairOpt = Frame("FrPairOpt", "Pair-wise alignment options", this);
    auto* pairGrid = new QGridLayout;
    // Names the label after its frame and row, so row 2 of FrPairOpt gives "lblPair2". The label
    // is returned because the matrix rows set their text afterwards: MatrixLabel yields a QString,
    // while this parameter is a plain C string.
    const auto row = [](QGridLayout* grid, QWidget* frame, int r, const char* label, QWidget* control) {
        auto* l = Label(("lbl" + std::string(frame->objectName() == "FrPairOpt" ? "Pair" : "Mult") +
                         std::to_string(r)).c_str(), label, frame);
        grid->addWidget(l, r, 0);
        grid->addWidget(control, r, 1);
        return l;
    };
    const auto box = [](const char* name, const std::string& text, QWidget* frame) {
        QLineEdit* b = Box(name, toQString(text), frame);
        b->setAlignment(Qt::AlignRight);
        return b;
    };
    txtPair_ = {box("txtPair0", defaults.pairGapOpen, FrPairOpt), box("txtPair1", defaults.pairGapExt, FrPairOpt)};
    cboPair_ = MatrixList("cboPair", bIsAA, FrPairOpt);
    row(pairGrid, FrPairOpt, 0, "Gap open penalty (0 to 100)", txtPair_[0]);
    row(pairGrid, FrPairOpt, 1, "Gap extension penalty (0 to 10)", txtPair_[1]);
    row(pairGrid, FrPairOpt, 2, "", cboPair_)->setText(MatrixLabel(bIsAA));
    optSpeed0_ = Named(new QRadioButton("Constant gap penalty (GE=GO)", FrPairOpt), "optSpeed0");
    optSpeed1_ = Named(new QRadioButton("Affine function gap penalty", FrPairOpt), "optSpeed1");
    optSpeed1_->setChecked(true);
    pairGrid->addWidget(optSpeed0_, 3, 0, 1, 2);
    pairGrid->addWidget(optSpeed1_, 4, 0, 1, 2);
    FrPairOpt->setLayout(pairGrid);

    auto* FrMultOpt = Frame("FrMultOpt", "Multiple alignment options", this);
    auto* multGrid = new QGridLayout;
    // The null entry stands for grid row 3, which holds the matrix list, so that an index equals
    // its row and the transition weight comes to index 4. Code that loops over txtMult_ must
    // expect the null.
    txtMult_ = {box("txtMult0", defaults.multGapOpen, FrMultOpt), box("txtMult1", defaults.multGapExt, FrMultOpt),
                box("txtMult2", defaults.maxDiv, FrMultOpt), nullptr};
    cboMult_ = MatrixList("cboMult", bIsAA, FrMultOpt);
    row(multGrid, FrMultOpt, 0, "Gap open penalty (0 to 100)", txtMult_[0]);
    row(multGrid, FrMultOpt, 1, "Gap extension penalty (0 to 10)", txtMult_[1]);
    row(multGrid, FrMultOpt, 2, "Delay divergent sequences (0 to 100)", txtMult_[2]);
    row(multGrid, FrMultOpt, 3, "", cboMult_)->setText(MatrixLabel(bIsAA));
    // Only nucleotide windows have an element 4. With protein data the vector ends after four
    // entries, and reading txtMult_[4] would go past its end.
    if (!bIsAA) {
        txtMult_.push_back(box("txtMult4", defaults.transWeight, FrMultOpt));
        row(multGrid, FrMultOpt, 4, "DNA Transitions Weight (0 to 1)", txtMult_[4]);
    }
    chkDelGap_ = Check("chkDelGap", "Delete all gaps before alignment (leave blank for unaligned sequences)",
                       FrMultOpt);
    chkKeepOrder_ = Check("chkKeepOrder", "Keep original sequence order", FrMultOpt, true);
    // The argument list of the options-only mode is always built with the input order, so there
    // the box stays ticked and cannot be changed.
    chkKeepOrder_->setEnabled(!bOptionsOnly);
    chkUsertree_ = Check("chkUsertree", "User tree", FrMultOpt);
    auto* cmdHelp = Button("cmdHelp", "?", FrMultOpt);
    cmdHelp->setFixedWidth(cmdHelp->sizeHint().height());
    lblUserTree_ = Label("lblUserTree", "", FrMultOpt);
    lblUserTree_->setVisible(false);
    multGrid->addWidget(chkDelGap_, 5, 0, 1, 2);
    multGrid->addWidget(chkKeepOrder_, 6, 0, 1, 2);
    auto* treeRow = new QHBoxLayout;
    treeRow->addWidget(chkUsertree_);
    treeRow->addWidget(cmdHelp);
    treeRow->addStretch();
    multGrid->addLayout(treeRow, 7, 0, 1, 2);
    multGrid->addWidget(lblUserTree_, 8, 0, 1, 2);
    FrMultOpt->setLayout(multGrid);

    lblInfo_ = Label("lblInfo", "", this);
    ProgressBar1_ = Named(new QProgressBar(this), "ProgressBar1");
    ProgressBar1_->setVisible(false);
    auto* cmdCancel = Button("cmdCancel", "Cancel", this);
    auto* cmdDone = Button("cmdDone", "Go!", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblInfo_, 1);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdDone);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FrPairOpt);
    layout->addWidget(FrMultOpt);
    layout->addWidget(ProgressBar1_);
    layout->addLayout(buttons);
    // Ties the window to its size hint: it grows and shrinks when the tree label or other widgets
    // appear or vanish, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The signal is clicked and not toggled because clicked is not emitted by setChecked. The
    // handler can therefore untick the box itself without being called again.
    connect(chkUsertree_, &QCheckBox::clicked, this, &SeqAlignOpt::chkUsertree_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &SeqAlignOpt::cmdHelp_Click);
    connect(cmdDone, &QPushButton::clicked, this, &SeqAlignOpt::cmdDone_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &SeqAlignOpt::cmdCancel_Click);
}

// Hands over the texts as typed, without any check; CheckClustalChoices judges them later. For
// protein data transWeight keeps its default, as there is no box to read.
ClustalChoices SeqAlignOpt::choices() const {
    ClustalChoices c;
    c.bIsAA = bIsAA_;
    c.pairGapOpen = fromQString(txtPair_[0]->text());
    c.pairGapExt = fromQString(txtPair_[1]->text());
    c.pairMatrix = fromQString(cboPair_->currentText());
    c.multGapOpen = fromQString(txtMult_[0]->text());
    c.multGapExt = fromQString(txtMult_[1]->text());
    c.maxDiv = fromQString(txtMult_[2]->text());
    c.multMatrix = fromQString(cboMult_->currentText());
    if (!bIsAA_) c.transWeight = fromQString(txtMult_[4]->text());
    return c;
}

// Finds the box to focus after a refusal. Index 4 exists whenever TransWeight is asked for,
// because the check skips that value for protein data.
QLineEdit* SeqAlignOpt::boxOf(ClustalBox box) const {
    switch (box) {
        case ClustalBox::TransWeight: return txtMult_[4];
        case ClustalBox::PairGapOpen: return txtPair_[0];
        case ClustalBox::PairGapExt: return txtPair_[1];
        case ClustalBox::MultGapOpen: return txtMult_[0];
        case ClustalBox::MultGapExt: return txtMult_[1];
        case ClustalBox::MaxDiv: return txtMult_[2];
    }
    return txtPair_[0];
}

bool SeqAlignOpt::DoClustal(std::vector<std::string>& sSeq, std::vector<std::string>& sName, std::int32_t lNumSeq,
                            std::int32_t& lSeqLen, bool& bAligned, bool bIsAA, QWidget* parent) {
    SeqAlignOpt window(bIsAA, false, parent);
    const auto n = static_cast<std::size_t>(lNumSeq);
    // Copies the first lNumSeq entries, so both vectors must hold at least that many. The run
    // works on these copies, which keeps the caller's arrays as they were after Cancel or a
    // failure.
    window.request_.seqs.assign(sSeq.begin(), sSeq.begin() + static_cast<std::ptrdiff_t>(n));
    window.request_.names.assign(sName.begin(), sName.begin() + static_cast<std::ptrdiff_t>(n));
    window.request_.bIsAA = bIsAA;
    window.exec();
    if (!window.bDone_) return false;
    // Overwrites existing elements and does not resize, so the result must not hold more sequences
    // than the caller's vectors. Elements beyond the result keep their old content.
    std::copy(window.result_.seqs.begin(), window.result_.seqs.end(), sSeq.begin());
    std::copy(window.result_.names.begin(), window.result_.names.end(), sName.begin());
    lSeqLen = window.result_.length;
    bAligned = true;
    return true;
}

bool SeqAlignOpt::GetAlignOption(bool bIsAA, std::vector<std::string>& pieces, std::string& sOpt,
                                 const std::string& sInputFasFile, const std::string& sAlnFile,
                                 std::string& sGuideTreeFile, bool& bDelGap, const std::vector<std::string>& names,
                                 QWidget* parent) {
    SeqAlignOpt window(bIsAA, true, parent);
    window.input_ = sInputFasFile;
    window.output_ = sAlnFile;
    window.names_ = names;
    window.exec();
    if (!window.bDone_) return false;
    pieces = window.pieces_;
    sOpt = JoinArguments(pieces);
    // Empty when no user tree was written, so an older file name in the caller's variable is
    // cleared as well.
    sGuideTreeFile = window.guideTree_;
    bDelGap = window.bDelGap_;
    return true;
}

void SeqAlignOpt::chkUsertree_Click() {
    GuardCommand([this] {
        // The former tree is dropped on each click, before anything is asked. Unticking the box or
        // giving up in the file dialog thus cannot leave an earlier tree in use.
        sUserTreeText_.clear();
        if (chkUsertree_->isChecked()) {
            lblUserTree_->setVisible(true);
            std::string path;
            if (const auto tree = ChooseUserTree(path)) {
                lblUserTree_->setText(toQString(path));
                sUserTreeText_ = *tree;
                // Leaves before the lines below, which hide the label again for both an unticked
                // box and a tree that was not accepted.
                return;
            }
            chkUsertree_->setChecked(false);
        }
        lblUserTree_->clear();
        lblUserTree_->setVisible(false);
    });
}

void SeqAlignOpt::cmdHelp_Click() {
    host().message("If you have multiple sets of sequence data in the input file, leave the 'User tree' option black "
                   "unless you want to use the same tree to guide the aligment of all sets of sequences.",
                   MsgButtons::OK, MsgIcon::Information);
}

void SeqAlignOpt::cmdDone_Click() {
    GuardCommand([this] {
        // Runs ahead of both modes, since each builds on checked values. On a refusal the window
        // stays open with the cursor in the box at fault.
        if (const auto refused = CheckClustalChoices(choices())) {
            host().message(refused->message, MsgButtons::OK, MsgIcon::None, "Error!");
            boxOf(refused->box)->setFocus();
            return;
        }
        if (bOptionsOnly_)
            storeOptions();
        else
            runAlignment();
    });
}

// Ends the options-only mode. bDone_ is set last, after the tree file and the arguments are ready,
// so leaving early by return or exception does not count as success.
void SeqAlignOpt::storeOptions() {
    ClustalFiles files{input_, output_, {}, true};
    // A ticked box alone is not enough; without a stored tree text the run goes on without a user
    // tree.
    if (chkUsertree_->isChecked() && !sUserTreeText_.empty()) {
        std::string why;
        // The tree must carry the placeholder names that the caller writes into the input file, or
        // its tips would not match the sequences. If the names cannot be replaced, the reason is
        // shown and the window stays open.
        const auto tree = UserTreeWithPlaceholders(sUserTreeText_, names_, why);
        if (!tree) {
            host().message(why, MsgButtons::OK, MsgIcon::Exclamation, "Error!");
            return;
        }
        // The suffix is added to the whole name, so "a.fas" gives "a.fas.dnd". The path has to be
        // set before ClustalArguments is called, which adds /USETREE= when it is not empty.
        files.userTree = input_ + ".dnd";
        WriteTextFile(files.userTree, *tree);
        guideTree_ = files.userTree;
    }
    pieces_ = ClustalArguments(choices(), files);
    bDelGap_ = chkDelGap_->isChecked();
    bDone_ = true;
    accept();
}

// Fills the request anew on each "Go!", so a second try after a refusal uses the changed options.
// The sequences and names were put into request_ by DoClustal and are left alone.
void SeqAlignOpt::runAlignment() {
    request_.choices = choices();
    request_.delGap = chkDelGap_->isChecked();
    request_.keepOrder = chkKeepOrder_->isChecked();
    request_.userTree = chkUsertree_->isChecked() ? sUserTreeText_ : std::string();
    lblInfo_->setText(toQString("Working...... Aligning " + std::to_string(request_.seqs.size()) +
                                " sequences. Please be patient."));
    // repaint() draws at once, whereas a normal update would wait for the event loop, which does
    // not get its turn before the next call.
    lblInfo_->repaint();
    result_ = RunClustalAlignment(request_);
    switch (result_.outcome) {
        case ClustalOutcome::Aligned: bDone_ = true; break;
        case ClustalOutcome::Refused:
            lblInfo_->clear();
            host().message(result_.error, MsgButtons::OK, MsgIcon::Exclamation, "Error!");
            return;  // the window stays open for another choice
        // This case and ReadFailed show their message and then close the window with bDone_ still
        // false, so DoClustal returns false and the caller's data stay unchanged.
        case ClustalOutcome::LibraryFailed:
            host().message("Error encountered in alignment\r\n\r\n" + result_.error, MsgButtons::OK,
                           MsgIcon::Exclamation, "Error!");
            break;
        case ClustalOutcome::ReadFailed:
            host().message("Error reading aligned file\r\n\r\n" + result_.error, MsgButtons::OK,
                           MsgIcon::Information);
            break;
    }
    accept();
}

void SeqAlignOpt::cmdCancel_Click() { reject(); }

}  // namespace korvi::align

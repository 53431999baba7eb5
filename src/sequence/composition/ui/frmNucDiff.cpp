/*
 * Runs a modal dialog that collects settings for a nucleotide-difference comparison and keeps the
 * resulting report as text. NucDiff copies the caller's sequences into a Data object, opens the
 * window and hands the report back if a run finished. The constructor builds the widgets, wires
 * the buttons and then calls Form_Activate, which adapts the window to one of three modes:
 * sequence pairs, two sets, or large. cmdDone_Click packs the settings into a NucDiffInput and
 * passes it to the comparison function for that mode. The distance-matrix box is tied to the
 * chooser, because outside large mode it is open only while the whole pair list is chosen.
 */
#include "sequence/composition/ui/frmNucDiff.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"
#include "foundation/ui/ProgressBarSink.h"
#include "foundation/ui/QtText.h"
#include "sequence/SeqBuffer.h"
#include "sequence/SeqUtilDepend.h"
#include "sequence/composition/reports/NucDiffReport.h"
#include "sequence/composition/reports/TwoSetComparison.h"

namespace korvi::sequence {

// Takes data_ over by move, so the window works on its own copy for as long as it is open. The
// widgets are created with a Qt parent, which deletes them, so the raw pointers in the class need
// no cleanup.
frmNucDiff::frmNucDiff(Data data, bool bTwoSets, bool bLarge, QWidget* parent)
    : QDialog(parent), data_(std::move(data)), bTwoSets_(bTwoSets), bLarge_(bLarge) {
    SetUpDialog(*this, "frmNucDiff", "Nucleotide Differences");
    auto* outer = new QVBoxLayout(this);
    Frame1_ = chooser_.Build(this, "Choose Sequence pairs for counting nucleotide differences",
                             "Available Sequence Pairs", "Chosen Sequence Pairs", "Label1", "Label2");
    chooser_.middle->setRowStretch(4, 1);
    outer->addWidget(Frame1_);

    frDeleteOpt_ = new QGroupBox("Options", this);
    frDeleteOpt_->setObjectName("frDeleteOpt");
    auto* options = new QGridLayout(frDeleteOpt_);
    optDelete0_ = new QRadioButton("Site-wise", frDeleteOpt_);
    optDelete0_->setObjectName("optDelete(0)");
    optDelete1_ = new QRadioButton("Pair-wise deletion", frDeleteOpt_);
    optDelete1_->setObjectName("optDelete(1)");
    // The two radio buttons share a parent, so Qt makes them mutually exclusive and reading
    // optDelete0_ alone tells which treatment is chosen.
    optDelete0_->setChecked(true);
    auto* lblGenDist = new QLabel("Genetic distance:", frDeleteOpt_);
    lblGenDist->setObjectName("lblGenDist");
    cboGenDist_ = new QComboBox(frDeleteOpt_);
    cboGenDist_->setObjectName("cboGenDist");
    // The names must stand in the order of the NucDiffDist values, since the combo position is
    // cast from the enum here and back to it in cmdDone_Click.
    for (const char* name : kNucDiffDistNames) cboGenDist_->addItem(name);
    cboGenDist_->setCurrentIndex(static_cast<int>(NucDiffDist::F84));
    chkPooledOnly_ = new QCheckBox("Pooled output only", frDeleteOpt_);
    chkPooledOnly_->setObjectName("chkPooledOnly");
    lblOG_ = new QLabel("Choose outgroup:", frDeleteOpt_);
    lblOG_->setObjectName("lblOG");
    cboOG_ = new QComboBox(frDeleteOpt_);
    cboOG_->setObjectName("cboOG");
    cboOG_->setMinimumContentsLength(12);
    chkOutMat_ = new QCheckBox("Output distance matrix", frDeleteOpt_);
    chkOutMat_->setObjectName("chkOutMat");
    QPushButton* go = NamedButton(frDeleteOpt_, "cmdDone", "Go!");
    options->addWidget(optDelete0_, 0, 0);
    options->addWidget(optDelete1_, 0, 1);
    options->addWidget(lblGenDist, 1, 0);
    options->addWidget(cboGenDist_, 1, 1);
    options->addWidget(chkPooledOnly_, 2, 0);
    options->addWidget(chkOutMat_, 2, 1);
    options->addWidget(lblOG_, 3, 0);
    options->addWidget(cboOG_, 3, 1);
    options->addWidget(go, 4, 1, Qt::AlignRight);
    outer->addWidget(frDeleteOpt_);
    ProgressBar1_ = new QProgressBar(this);
    ProgressBar1_->setObjectName("ProgressBar1");
    ProgressBar1_->setValue(0);
    outer->addWidget(ProgressBar1_);

    // Turns a member function into a slot that runs through GuardCommand. The slot takes no
    // argument, so the checked flag that clicked carries is dropped.
    const auto guarded = [this](auto body) {
        return [this, body] { GuardCommand([this, body] { (this->*body)(); }); };
    };
    connect(go, &QPushButton::clicked, this, guarded(&frmNucDiff::cmdDone_Click));
    connect(chkOutMat_, &QCheckBox::clicked, this, guarded(&frmNucDiff::chkOutMat_Click));
    connect(chooser_.cmdShiftRight, &QPushButton::clicked, this, [this] {
        FillOutgroupList();
        const auto n = static_cast<int>(data_.seqs.size());
        // n sequences form n * (n - 1) / 2 distinct pairs, so with 5 sequences the matrix box
        // opens when List2 holds 10 labels. With fewer pairs a full matrix would have gaps.
        if (!bTwoSets_ && chooser_.List2->count() == n * (n - 1) / 2) AllowMatrix(true);
    });
    // Taking anything back out of List2 breaks the full set of pairs, so the matrix option is
    // withdrawn without counting.
    connect(chooser_.cmdShiftLeft, &QPushButton::clicked, this, [this] {
        FillOutgroupList();
        AllowMatrix(false);
    });
    // No mode test is needed here, because Form_Activate leaves the two move-all buttons enabled
    // in pair mode only.
    connect(chooser_.cmdShiftRightAll, &QPushButton::clicked, this, [this] { AllowMatrix(true); });
    connect(chooser_.cmdShiftLeftAll, &QPushButton::clicked, this, [this] { AllowMatrix(false); });
    // Comes last because Form_Activate touches the chooser and option widgets built above.
    GuardCommand([this] { Form_Activate(); });
}

// The box is cleared as well as disabled, since cmdDone_Click reads its checked state without
// asking whether it is enabled. Clearing it from code emits no clicked signal, so chkOutMat_Click
// does not run.
void frmNucDiff::AllowMatrix(bool allowed) {
    if (!allowed) chkOutMat_->setChecked(false);
    chkOutMat_->setEnabled(allowed);
}

void frmNucDiff::Form_Activate() {
    chkOutMat_->setEnabled(false);
    const bool pairMode = !bTwoSets_ && !bLarge_;
    // Large mode forces pooled output and hides the chooser. The matrix box is opened at once, as
    // there is no pair selection to wait for; chkOutMat_Click asks for confirmation instead.
    if (bLarge_) {
        chkPooledOnly_->setChecked(true);
        chkPooledOnly_->setEnabled(false);
        chkOutMat_->setEnabled(true);
        Frame1_->hide();
    }
    lblOG_->setVisible(bTwoSets_ && !bLarge_);
    cboOG_->setVisible(bTwoSets_ && !bLarge_);
    // When only two sets are compared, this box is hidden and stays unchecked, so bPooledOnly goes
    // into the input as false.
    chkPooledOnly_->setVisible(!bTwoSets_ || bLarge_);
    chooser_.cmdShiftRightAll->setEnabled(pairMode);
    chooser_.cmdShiftLeftAll->setEnabled(pairMode);
    // Large mode ends here, which spares it from building a list entry for each pair.
    if (bLarge_) return;
    chooser_.List1->clear();
    chooser_.List2->clear();
    const auto n = static_cast<std::int32_t>(data_.seqs.size());
    if (bTwoSets_) {
        chooser_.leftTitle->setText("Sequences in Set1");
        chooser_.rightTitle->setText("Sequences in Set2");
        for (std::int32_t i = 0; i < n; ++i)
            chooser_.List1->addItem(toQString(std::to_string(i + 1) + ". " + data_.names[i]));
    } else {
        // Pair labels live outside the window and are read back through lNumPair() and
        // sPairLabel(). For an ancestral file name they are not rebuilt, and the labels already
        // held are listed.
        if (!IsAncestralFileName(data_.sSeqFile)) BuildPairLabels(n);
        for (std::int32_t k = 0; k < lNumPair(); ++k) chooser_.List1->addItem(toQString(sPairLabel()[k]));
    }
    // Preselecting the first row gives the move button something to act on straight away.
    if (chooser_.List1->count() > 0) chooser_.List1->item(0)->setSelected(true);
}

void frmNucDiff::FillOutgroupList() {
    if (chooser_.List1->count() <= 2) return;
    cboOG_->clear();
    // Entries follow the order of the indices from List1, because cmdDone_Click passes on the
    // combo position and not a sequence number. If indices 0, 2 and 5 remain, position 1 stands
    // for sequence 2.
    for (std::int32_t s : ChosenIndices(*chooser_.List1)) cboOG_->addItem(toQString(data_.names.at(s)));
    cboOG_->setCurrentIndex(0);
}

void frmNucDiff::chkOutMat_Click() {
    // The question is asked only when the box has just been ticked in large mode; unticking needs
    // no consent.
    if (!bLarge_ || !chkOutMat_->isChecked()) return;
    const std::string text = "You have " + std::to_string(data_.seqs.size()) +
                             " sequences, and the distance matrix will be quite large. Do you really wish to output "
                             "the distance matrix?";
    if (host().message(text, MsgButtons::YesNo) == MsgResult::No) chkOutMat_->setChecked(false);
}

void frmNucDiff::cmdDone_Click() {
    // Answering No leaves the window open with its settings intact, so the user can switch to
    // pair-wise deletion and press the button again.
    if (optDelete0_->isChecked() &&
        host().message("You have chosen sitewise deletion which will delete all sites that contain gaps or unresolved "
                       "nucleotides. If some of your sequences have many gaps or unresolved sites, you may have no or "
                       "few sites left. In this case you should choose pairwise deletion. If you wish to go back to "
                       "choose pairwise deletion, click 'No', otherwise click 'Yes'",
                       MsgButtons::YesNo) == MsgResult::No)
        return;
    NucDiffInput in;
    in.seqs = data_.seqs;
    in.names = data_.names;
    in.lSeqLen = data_.lSeqLen;
    in.bIsDNA = data_.bIsDNA;
    in.sSeqFile = data_.sSeqFile;
    // An empty selection gives index -1, which is raised to 0 so that the cast yields the first
    // distance.
    in.dist = static_cast<NucDiffDist>(std::max(cboGenDist_->currentIndex(), 0));
    in.bSiteWise = optDelete0_->isChecked();
    in.bPooledOnly = chkPooledOnly_->isChecked();
    in.bOutMat = chkOutMat_->isChecked();
    ProgressBarSink progress(ProgressBar1_);
    if (bTwoSets_) {
        if (chooser_.List2->count() == 0) {
            ShowHelp("Please select sequences in the left (by highlighting) and click them to the right. Then click "
                     "the Go button.");
            return;
        }
        if (chooser_.List1->count() == 0) {
            ShowHelp("Neither of the two list boxes should be empty for sequence comparison between two sets of "
                     "sequences. Please select sequences in the right (by highlighting) and click them to the left. "
                     "Then click the Go button.");
            return;
        }
        // The sets are passed as sequence indices. The outgroup is a combo position, and it is -1
        // while the combo has not been filled.
        TwoSetInput sets{std::move(in), ChosenIndices(*chooser_.List1), ChosenIndices(*chooser_.List2),
                         cboOG_->currentIndex()};
        sResult_ = CompareTwoSets(sets, progress);
    } else if (bLarge_) {
        sResult_ = CompareAllPairs(in, progress);
    } else {
        if (chooser_.List2->count() == 0) {
            ShowHelp("Please select sequence pairs in the left (by highlighting) and click them to the right. Then "
                     "click the Go button.");
            return;
        }
        // Chosen pairs are handed over as their label text, so the comparison has to find the
        // sequences from the labels.
        std::vector<std::string> labels;
        for (int i = 0; i < chooser_.List2->count(); ++i)
            labels.push_back(fromQString(chooser_.List2->item(i)->text()));
        sResult_ = CompareChosenPairs(in, labels, progress);
    }
    // Set only after a report has been stored. An early return or an exception from the comparison
    // skips this line, and NucDiff then reports no result.
    bDone_ = true;
    accept();
}

// Only the first lNumSeq entries are copied, so both vectors must hold at least that many. Success
// is judged by done() and not by the return value of exec().
bool frmNucDiff::NucDiff(const std::vector<std::string>& sSeq, const std::vector<std::string>& sName,
                         std::int32_t lNumSeq, std::int32_t lSeqLen, bool bIsDNA, bool bTwoSets, std::string& sOut,
                         bool bLarge, const std::string& sSeqFile, QWidget* parent) {
    Data data{{sSeq.begin(), sSeq.begin() + lNumSeq}, {sName.begin(), sName.begin() + lNumSeq}, lSeqLen, bIsDNA,
              sSeqFile};
    frmNucDiff window(std::move(data), bTwoSets, bLarge, parent);
    window.exec();
    if (!window.done()) return false;
    sOut = window.result();
    return true;
}

}  // namespace korvi::sequence

/*
 * Asks which job to run on several sets of sequences and hands the answer back as a choice record;
 * the job itself is not run here. MultDoWhat shows the window modally and copies the choice out
 * after "Run". The position in the job list ties the parts together: it picks the description, the
 * option frames to show and the controls to read. Whether the input is aligned fixes the list at
 * construction, so position 2 is parsimony for aligned input and alignment for unaligned.
 * Descriptions and controls must exist before Form_Load runs, as it uses both.
 */
#include "seqio/buffer/ui/frmMultFileTask.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "foundation/ErrHandler.h"
#include "seqio/buffer/ui/GuardedClick.h"
#include "foundation/Host.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/QtText.h"

namespace korvi::seqio {

using named::Button;
using named::Check;
using named::Frame;
using named::Label;
using named::Named;

namespace {

// Two line ends, so the text that follows starts below one blank line; kBreak merely starts a new
// line. For the job descriptions, cboJob_Click takes the carriage returns out again before the
// text is shown.
const char* const kBlank = "\r\n\r\n";
const char* const kBreak = "\r\n";

// Qt makes radio buttons with the same parent exclude one another, so passing the frame as parent
// turns each frame into a group of its own: picking an aligner leaves the clock test as it was.
// Within a frame one call at most should pass checked as true, since a later one would uncheck the
// earlier.
QRadioButton* Option(const char* name, const char* caption, QGroupBox* frame, QVBoxLayout* column, bool checked = false) {
    auto* option = Named(new QRadioButton(caption, frame), name);
    option->setChecked(checked);
    column->addWidget(option);
    return option;
}

QVBoxLayout* Column(QGroupBox* frame) { return new QVBoxLayout(frame); }

// Returns the texts in the order in which Form_Load fills the job list, because cboJob_Click finds
// a text by list position. Aligned input has ten texts for ten items, unaligned input three for
// three. Adding, dropping or moving a job therefore means changing both places, and the MultJob
// values that the positions are cast to.
std::vector<std::string> JobDescriptions(bool aligned) {
    const std::string see = " You can then click 'Phylogenetics|Robinson-Foulds distance among trees' to do further analysis.";
    const std::string perSetPhylip = "For multiple set of aligned Nuc|AA|Codon sequences in PHYLIP format";
    std::vector<std::string> d;
    d.push_back(std::string("Batch convert of sequence format") + kBlank +
                "Choose one of the output sequence format and click 'Run' to convert sequence format.");
    if (aligned) {
        d.push_back(std::string("Distance-based phylogenetics for multiple sets of aligned input sequences") + kBlank +
                    "This function will compute one of the evolutionary distances you chose, and use one of the "
                    "tree-building algorithms (e.g., NJ, FastME) to build trees." + see);
        d.push_back(std::string("Phylogenetics with maximum parsimony for multiple sets of aligned Nuc|AA|Codon sequences") +
                    kBlank + "This function will use either the Fitch algorithm or Sankoff algorithm + a step matrix to build trees." + see);
        d.push_back(std::string("Phylogenetics with maximum likelihood for multiple sets of aligned Nuc|AA|Codon sequences") +
                    kBlank + "This function will take the likelihood approach to build trees." + see);
        d.push_back("Test substitution saturation of multiple sets of aligned sequences.");
        d.push_back(std::string("Perform relative-rate tests or tree-based test of molecular clock.") + kBlank +
                    "1. Relative rate test" + kBlank + perSetPhylip +
                    ", you will choose two ingroup species and an outgroup species and the likelihood-based relative "
                    "rate will be carried out in each of the datasets in your input file." + kBlank +
                    "2. Tree-based test of molecular clock" + kBlank + perSetPhylip +
                    ", you will input/draw a rooted tree, and the function will carry out tree-based likelihood ratio "
                    "tests of moleuclar clock for each of the datasets in your input file.");
        d.push_back(std::string("Perform two types of dating:") + kBlank + "1. Dating with internal node calibration" +
                    kBlank + perSetPhylip +
                    ", you will input/draw a rooted tree, click one or more internal nodes to specify internal "
                    "calibration point, and the function will perform the distance-based dating for each of the "
                    "datasets in your input file." + kBlank + "2 Tip-Dating" + kBlank + perSetPhylip +
                    " with sampling times specified in SeqName (e.g., HIV1XYZ@1940), you will input/draw a rooted "
                    "tree, and the function will perform tip-dating for each of the datasets in your input file.");
        d.push_back(std::string("Find best-fit substitution model") + kBlank +
                    "For multiple set of aligned nucleotide sequences in PHYLIP format, you will input/draw an "
                    "unrooted tree, , and the function will find the best-fit substitution model based on likelihood "
                    "ratio test for nested models and information-theoretic indices for each of the datasets in your "
                    "input file.");
        // The three sets have 5, 10 and 3 columns, so each joined sequence has 18. The gap that S1
        // has in the second set is carried over as it stands.
        d.push_back(std::string("Suppose you have the following three sets of data") + kBlank + "S1 AACGT" + kBreak +
                    "S2 AACGT" + kBreak + "S3 AACGT" + kBlank + "S1 CGTT--GGAA" + kBreak + "S2 CGTTAAGGAA" + kBreak +
                    "S3 CGTTAAGGAA" + kBlank + "S1 CGT" + kBreak + "S2 CGT" + kBreak + "S3 CGT" + kBlank +
                    "This operation will generate" + kBlank + "S1 AACGTCGTT--GGAACGT" + kBreak +
                    "S2 AACGTCGTTAAGGAACGT" + kBreak + "S3 AACGTCGTTAAGGAACGT");
        d.push_back("Run external phylogenetic programs that handles multiple sets of data (PAML|PHYLIP|PHYML)");
        // Leaving here keeps the two lists apart. The texts below take positions 1 and 2 for
        // unaligned input, the places that distance trees and parsimony have in the aligned list.
        return d;
    }
    // Shared by both kinds of alignment described below. With M = 3 sets of N = 4 sequences the
    // file holds 12 sequences, and numbers 1, 5 and 9 have the same name.
    const std::string sets =
        ", with N sequences per set (i.e., the FASTA file will have M*N sequences, with Seq(1), Seq(N+1), "
        "Seq(2*N+1), ..., having the same name.";
    d.push_back(std::string("Distance-based phylogenetics for unaligned input sequences") + kBlank +
                "This function will perform pairwise alignment, compute one of the simultaneously estimated "
                "evolutionary distance based on pairwise alignment, , and use one of the tree-building algorithms "
                "(e.g., NJ, FastME) to build trees." + see);
    d.push_back(std::string("Performs two type of alignment for multiple sets of data") + kBlank +
                "1. Align multiple sets of nucleotide/AA sequences" + kBlank +
                "You may have a FASTA file with M sets of nuc|AA sequences" + sets +
                " The data may arise from sequence simulation with indels so that sequences will have different "
                "lengths. You want to align each set of sequences to produce a file of M sets of aliged sequences in "
                "PHYLIP format. This function will do this for you." + kBlank + "2. Align multiple sets of codon sequences" +
                kBlank + "You may have a FASTA file with M sets of codon sequences" + sets + " You want to" + kBreak +
                "1) translated the codon sequences into AA sequences according to a chosen genetic code" + kBreak +
                "2) align each set of AA sequences" + kBreak +
                "3) align the codon sequences according to the aligned AA sequences.");
    return d;
}

}  // namespace

frmMultFileTask::frmMultFileTask(bool bAligned, std::int32_t Nuc0AA1Cod2, std::int32_t NumSet, QWidget* parent)
    : QDialog(parent), bAligned_(bAligned), kind_(Nuc0AA1Cod2), numSet_(NumSet) {
    setObjectName("frmMultFileTask");
    setWindowTitle("Analyzing multiple sets of sequences");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    descriptions_ = JobDescriptions(bAligned);
    BuildControls();
    // Comes last because it fills the lists and calls cboJob_Click, which shows and hides the
    // frames and reads descriptions_; before BuildControls the widget pointers are not set.
    GuardCommand([this] { Form_Load(); });
}

// Creates the widgets with the window or one of its frames as parent, so Qt deletes them together
// with the window. In the groups that cmdRun_Click reads, one button has no stored pointer and is
// recognised by the others being off: ClustalW, for example, is chosen when neither MAFFT nor
// MUSCLE is checked.
void frmMultFileTask::BuildControls() {
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(Label("lblJob", "Choose job to perform", this));
    cboJob_ = Named(new QComboBox(this), "cboJob");
    outer->addWidget(cboJob_);
    chkTreeOnly_ = Check("chkTreeOnly", "Get trees only", this);
    outer->addWidget(chkTreeOnly_);

    frSeqFmt_ = Frame("frSeqFmt", "", this);
    auto* fmtRow = new QHBoxLayout(frSeqFmt_);
    fmtRow->addWidget(Label("lblSeqFmt", "Choose sequence format to export", frSeqFmt_));
    cboSeqFmt_ = Named(new QComboBox(frSeqFmt_), "cboSeqFmt");
    fmtRow->addWidget(cboSeqFmt_);
    outer->addWidget(frSeqFmt_);

    frExport_ = Frame("frExport", "", this);
    auto* exportRow = new QHBoxLayout(frExport_);
    exportRow->addWidget(Label("lblNumOutFile2", "Number of output files:", frExport_));
    lblNumOutFile_ = Label("lblNumOutFile", "1", frExport_);
    exportRow->addWidget(lblNumOutFile_);
    udNumOutFile_ = Named(new QSpinBox(frExport_), "udNumOutFile");
    exportRow->addWidget(udNumOutFile_);
    QPushButton* help = Button("cmdHelp", "?", frExport_);
    help->setFixedWidth(32);
    exportRow->addWidget(help);
    exportRow->addStretch();
    outer->addWidget(frExport_);

    frAlign_ = Frame("frAlign", "", this);
    QVBoxLayout* alignColumn = Column(frAlign_);
    optNucAA_ = Option("optNucAA", "Align as nuc.  sequences", frAlign_, alignColumn);
    // Codon alignment starts checked whatever the input is, even where this frame stays hidden.
    // That is why cmdRun_Click looks at kind_ as well before it reports a codon alignment.
    Option("optCodon", "Align as codon sequences", frAlign_, alignColumn, true);
    outer->addWidget(frAlign_);

    frAlign2_ = Frame("frAlign2", "", this);
    QVBoxLayout* alignerColumn = Column(frAlign2_);
    Option("optBuiltinClustal", "Built-in ClustalW", frAlign2_, alignerColumn, true);
    optExternalMAFFT_ = Option("optExternalMAFFT", "External MAFFT (mafft.bat)", frAlign2_, alignerColumn);
    optExternalMUSCLE_ = Option("optExternalMUSCLE", "External MUSCLE", frAlign2_, alignerColumn);
    outer->addWidget(frAlign2_);

    frML_ = Frame("frML", "", this);
    QVBoxLayout* mlColumn = Column(frML_);
    optDNAML_ = Option("optDNAML", "DNAML", frML_, mlColumn, true);
    Option("optDNAMLPlus", "DNAML+ (more options)", frML_, mlColumn)->setEnabled(false);
    outer->addWidget(frML_);

    frClock_ = Frame("frClock", "", this);
    QVBoxLayout* clockColumn = Column(frClock_);
    optRelativeRatetest_ = Option("optRelativeRatetest", "Relative rate test", frClock_, clockColumn, true);
    optTreeML_ = Option("optTreeML", "Tree-based likelihood ratio test", frClock_, clockColumn);
    Option("optTreeLS", "Tree-based least-square method", frClock_, clockColumn);
    outer->addWidget(frClock_);

    frDating_ = Frame("frDating", "", this);
    QVBoxLayout* datingColumn = Column(frDating_);
    Option("optInternalCalib", "Internal node calibration", frDating_, datingColumn);
    Option("optTipDate", "Tip-dating", frDating_, datingColumn, true);
    outer->addWidget(frDating_);

    outer->addWidget(Label("Label1", "Job Description:", this));
    txtJobInfo_ = Named(new QPlainTextEdit(this), "txtJobInfo");
    txtJobInfo_->setReadOnly(true);
    txtJobInfo_->setMinimumSize(460, 170);
    outer->addWidget(txtJobInfo_);

    auto* buttons = new QHBoxLayout;
    QPushButton* run = Button("cmdRun", "Run", this);
    QPushButton* close = Button("cmdClose", "Cancel", this);
    buttons->addStretch();
    buttons->addWidget(run);
    buttons->addWidget(close);
    outer->addLayout(buttons);
    // Holds the window at the layout's size hint, so it grows and shrinks as cboJob_Click shows
    // and hides the frames.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // The activated signal is sent when the user picks an item and not on setCurrentIndex.
    // Form_Load must therefore call cboJob_Click itself, and cboSeqFmt_Click can put its list back
    // to FASTA without being called again.
    connect(cboJob_, &QComboBox::activated, this, [this] { GuardCommand([this] { cboJob_Click(); }); });
    connect(cboSeqFmt_, &QComboBox::activated, this, [this] { GuardCommand([this] { cboSeqFmt_Click(); }); });
    // The label is more than decoration: cmdRun_Click reads the number of files from its text.
    // Without this link the answer would stay at the initial 1.
    connect(udNumOutFile_, &QSpinBox::valueChanged, this,
            [this](int value) { lblNumOutFile_->setText(QString::number(value)); });
    OnClick(help, this, [this] { cmdHelp_Click(); });
    OnClick(run, this, [this] { cmdRun_Click(); });
    OnClick(close, this, [this] { cmdClose_Click(); });
}

// Fills the lists and brings the window to its first state. The order of the job items is part of
// the result, since the position is cast to MultJob here and reported to the caller as DoWhat.
void frmMultFileTask::Form_Load() {
    cboJob_->clear();
    cboJob_->addItems({"Convert file format", "Distance-based phylogenetics"});
    if (bAligned_) {
        cboJob_->addItems({"Maximum parsimony phylogenetics", "Maximum likelihood phylogenetics",
                           "Test substitution saturation", "Test molecular clock", "Dating",
                           "Find best-fit substitution model", "Concatenate to a supermatrix",
                           "Run external PAML|PHYLIP|PHYML"});
    } else {
        cboJob_->addItem("Align multiple sets of seqs.");
    }
    // Distance trees stand in both lists at the same position, so this start is valid for aligned
    // and unaligned input alike.
    cboJob_->setCurrentIndex(static_cast<int>(MultJob::DistanceTrees));
    cboJob_Click();
    cboSeqFmt_->addItems({"FASTA", "MEGA", "PHYLIP", "PAUP/NEXUS", "PAML"});
    cboSeqFmt_->setCurrentIndex(0);
    // Keeps the number of files from exceeding the number of sets: 20 sets allow 1 to 20 files. A
    // count of 0 or less still gives the valid range 1 to 1.
    udNumOutFile_->setRange(1, std::max(numSet_, 1));
    udNumOutFile_->setValue(1);
}

// Hides the job-specific controls first and then shows those of the chosen job, so the previous
// job need not be known. A job without options, such as the saturation test, falls to the default
// and shows its description alone. Hiding does not reset a control: "Get trees only" ticked for
// distance trees is still ticked after a change to likelihood.
void frmMultFileTask::cboJob_Click() {
    for (QWidget* w : std::initializer_list<QWidget*>{frSeqFmt_, frML_, frClock_, frAlign_, frDating_, chkTreeOnly_,
                                                      frExport_, frAlign2_})
        w->hide();
    const int job = cboJob_->currentIndex();
    switch (static_cast<MultJob>(job)) {
        case MultJob::Convert: frSeqFmt_->show(); frExport_->show(); break;
        case MultJob::DistanceTrees: chkTreeOnly_->show(); break;
        case MultJob::ParsimonyOrAlign:
            if (bAligned_) {
                chkTreeOnly_->show();
            } else {
                frAlign2_->show();
                // Nucleotide or codon alignment is a question for codon input, kind 2. For the
                // other kinds the choice of aligner is what remains.
                if (kind_ == 2) frAlign_->show();
            }
            break;
        case MultJob::LikelihoodTrees: chkTreeOnly_->show(); frML_->show(); break;
        case MultJob::Clock: frClock_->show(); break;
        case MultJob::Dating: frDating_->show(); break;
        default: break;
    }
    // Covers -1, which Qt gives when nothing is selected, and a position beyond the texts; the box
    // then keeps what it showed.
    if (job >= 0 && static_cast<std::size_t>(job) < descriptions_.size())
        txtJobInfo_->setPlainText(toQString(descriptions_[static_cast<std::size_t>(job)]).remove('\r'));
}

// Position 0 is FASTA, which can hold sequences of unequal length, so it passes without a message.
// With unaligned input another choice, say PHYLIP, is explained and then taken back to FASTA;
// aligned input may use the whole list.
void frmMultFileTask::cboSeqFmt_Click() {
    if (bAligned_ || cboSeqFmt_->currentIndex() <= 0) return;
    host().message("The input sequences are not aligned. The " + fromQString(cboSeqFmt_->currentText()) +
                   " format requires aligned sequences. Please choose 'Align multiple sets of seqs.'");
    cboSeqFmt_->setCurrentIndex(0);
}

// Explains the spin box with the actual number of sets. With 20 sets, 1 stands for one file of 20
// sets and 20 for 20 files of one set; a value between them splits the sets over that many files.
void frmMultFileTask::cmdHelp_Click() {
    const std::string N = std::to_string(numSet_);
    host().message("You have the option to choose a value between 1 and " + N + kBlank +
                       "Choosing 1 will output a file with " + N + " data sets." + kBreak + "Choosing " + N +
                       " willing output to " + N + " files, each with one data set." + kBreak +
                       "Choosing a number M between 1 and " + N + " will split the " + N +
                       " into M files, which is useful when you want to run these M files in parallel on multi-node "
                       "servers.",
                   MsgButtons::OK, MsgIcon::None, "Help");
}

// Records the list position and the options that the chosen job reads; the other fields keep what
// MultDoWhat put there before the window opened. The meaning of lOption depends on the job, so
// DoWhat has to be looked at first: 2 is PHYLIP for a conversion, codon alignment for the
// alignment job and the least-square method for the clock test.
void frmMultFileTask::cmdRun_Click() {
    choice_.DoWhat = cboJob_->currentIndex();
    switch (static_cast<MultJob>(choice_.DoWhat)) {
        case MultJob::Convert:
            // Unaligned sets go out as FASTA, into as many files as aligned ones.
            choice_.lOption = bAligned_ ? cboSeqFmt_->currentIndex() : 0;
            // The file count travels as text. Four files in PHYLIP format from aligned input give
            // lOption 2 and sOption "4".
            choice_.sOption = fromQString(lblNumOutFile_->text());
            break;
        case MultJob::DistanceTrees: choice_.bTreeOnly = chkTreeOnly_->isChecked(); break;
        case MultJob::ParsimonyOrAlign:
            if (bAligned_) {
                choice_.bTreeOnly = chkTreeOnly_->isChecked();
            } else {
                // Gives 2 for codon input to be aligned as codons, otherwise 0. Amino acid input,
                // kind 1, gives 0 although the hidden codon button is checked.
                choice_.lOption = kind_ == 2 && !optNucAA_->isChecked() ? 2 : 0;
                choice_.sOption = optExternalMAFFT_->isChecked()    ? "MAFFT"
                                  : optExternalMUSCLE_->isChecked() ? "MUSCLE"
                                                                    : "CLUSTAL";
            }
            break;
        case MultJob::LikelihoodTrees:
            choice_.bTreeOnly = chkTreeOnly_->isChecked();
            choice_.lOption = optDNAML_->isChecked() ? 0 : 1;
            break;
        // Relative rate is 0 and the likelihood ratio test 1; 2 is the least-square button,
        // inferred from the other two being off.
        case MultJob::Clock: choice_.lOption = optRelativeRatetest_->isChecked() ? 0 : optTreeML_->isChecked() ? 1 : 2; break;
        default: break;
    }
    // MultDoWhat looks at this flag and not at the result of exec, so a window closed without
    // "Run" counts as cancelled.
    bOK_ = true;
    accept();
}

// Aligned input asks for confirmation first, and an answer other than Yes leaves the window open
// with its settings. For unaligned input the first test already fails, so no question appears and
// the window closes at once.
void frmMultFileTask::cmdClose_Click() {
    if (bAligned_ && host().message("Everything not saved will be lost with 'Cancel'. Proceed?", MsgButtons::YesNo) !=
                         MsgResult::Yes)
        return;
    reject();
}

// Works on a copy of the caller's record, so leaving without "Run" returns false and changes
// nothing in it. The copy is made after construction and before exec, in time for cmdRun_Click to
// write into it.
bool frmMultFileTask::MultDoWhat(bool bAligned, std::int32_t Nuc0AA1Cod2, std::int32_t NumSet, MultJobChoice& choice,
                                 QWidget* parent) {
    frmMultFileTask window(bAligned, Nuc0AA1Cod2, NumSet, parent);
    window.choice_ = choice;
    // Options the job does not read keep the caller's values; those it reads start from their reset state.
    window.choice_.lOption = 0;
    window.choice_.sOption.clear();
    window.exec();
    if (!window.bOK_) return false;
    const auto job = static_cast<MultJob>(window.choice_.DoWhat);
    choice.DoWhat = window.choice_.DoWhat;
    // Jobs up to the clock test hand back the option fields as well; for later ones, such as
    // dating, DoWhat is the one field that changes. Distance trees return lOption 0, an empty
    // sOption and the state of the tick box, while a conversion returns the caller's own
    // bTreeOnly.
    if (job <= MultJob::Clock) {
        choice.lOption = window.choice_.lOption;
        choice.sOption = window.choice_.sOption;
        choice.bTreeOnly = window.choice_.bTreeOnly;
    }
    return true;
}

}  // namespace korvi::seqio

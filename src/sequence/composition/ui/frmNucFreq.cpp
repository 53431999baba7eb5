/*
 * Lets the user pick sequences from the shared buffer and the tables and tests to run on them,
 * then builds a nucleotide frequency report. The constructor lays out the window and calls
 * Form_Activate, which reads tSeq() and decides between the chooser and analysing the whole
 * buffer. cmdDone_Click reads tSeq() again, gathers names and sequences, and passes them with the
 * options to NucDinucFreqReport. The buffer must therefore stay the same while the window is open,
 * because the list rows and bAllSeq_ were derived from it at the start. DoNucDinucFreq wraps the
 * whole exchange for callers.
 */
#include "sequence/composition/ui/frmNucFreq.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/ui/ProgressBarSink.h"
#include "foundation/ui/SimpTool.h"
#include "sequence/SeqBuffer.h"
#include "sequence/composition/NucFreqReport.h"

namespace korvi::sequence {

namespace {
// The limit is inclusive: a buffer of 32767 sequences still gets the chooser, while one of 32768
// is taken whole.
constexpr std::int32_t kAllSequencesFrom = 32768;
}

frmNucFreq::frmNucFreq(const std::string& sSeqFile, const std::string& saveDir, QWidget* parent)
    : QDialog(parent), sSeqFile_(sSeqFile), saveDir_(saveDir) {
    SetUpDialog(*this, "frmNucFreq", "Nucleotide Frequencies of Sequences");
    auto* outer = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    Frame1_ = chooser_.Build(this, "Choose Sequence for computing nucleotide frequencies",
                             "Available Sequences", "Chosen Sequences", "Label4", "Label3");
    chooser_.middle->setRowStretch(4, 1);
    row->addWidget(Frame1_);

    auto* frOption = new QGroupBox(this);
    frOption->setObjectName("frOption");
    auto* options = new QVBoxLayout(frOption);
    // Creates a captioned check box owned by the given parent. Placing it in a layout is left to
    // the code below, so the order of creation does not fix the order on screen.
    const auto check = [](QWidget* parent, const char* name, const char* caption) {
        auto* box = new QCheckBox(caption, parent);
        box->setObjectName(name);
        return box;
    };
    chkKeepAmbiguous_ = check(frOption, "chkKeepAmbiguous", "Report frequencies of ambiguous codes");
    chkDiffNuc_ = check(frOption, "chkDiffNuc", "Test heterogeneity in nuc. freq. among OTUs");
    chkYatesNuc_ = check(frOption, "chkYatesNuc", "With Yates correction");
    chkGCSeqLen_ = check(frOption, "chkGCSeqLen", "GC vs CDS length plot");
    auto* frDinuc = new QGroupBox("Dinucleotide frequencies", frOption);
    frDinuc->setObjectName("frDinuc");
    auto* dinuc = new QVBoxLayout(frDinuc);
    chkDinuc_ = check(frDinuc, "chkDinuc", "Dinucleotide frequencies");
    chkDiffDinuc_ = check(frDinuc, "chkDiffDinuc", "Test heterogeneity in dinuc. freq. among OTUs");
    chkYatesDinuc_ = check(frDinuc, "chkYatesDinuc", "With Yates correction");
    chkSummaryOut_ = check(frOption, "chkSummaryOut", "Summary output only");
    options->addWidget(chkKeepAmbiguous_);
    options->addWidget(chkDiffNuc_);
    auto* yates = new QHBoxLayout;
    yates->addSpacing(20);
    yates->addWidget(chkYatesNuc_);
    options->addLayout(yates);
    options->addWidget(chkGCSeqLen_);
    dinuc->addWidget(chkDinuc_);
    dinuc->addWidget(chkDiffDinuc_);
    auto* yatesDinuc = new QHBoxLayout;
    yatesDinuc->addSpacing(20);
    yatesDinuc->addWidget(chkYatesDinuc_);
    dinuc->addLayout(yatesDinuc);
    options->addWidget(frDinuc);
    options->addWidget(chkSummaryOut_);
    options->addStretch();
    auto* buttons = new QHBoxLayout;
    QPushButton* cancel = NamedButton(frOption, "cmdCancel", "Cancel");
    QPushButton* go = NamedButton(frOption, "cmdDone", "Go!");
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(go);
    options->addLayout(buttons);
    row->addWidget(frOption);
    outer->addLayout(row);
    ProgressBar1_ = new QProgressBar(this);
    ProgressBar1_->setObjectName("ProgressBar1");
    ProgressBar1_->setValue(0);
    outer->addWidget(ProgressBar1_);

    connect(go, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdDone_Click(); }); });
    // Cancel goes straight to reject, so bDone_ stays false and DoNucDinucFreq leaves the caller's
    // string alone.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(chkGCSeqLen_, &QCheckBox::clicked, this, [this] { GuardCommand([this] { chkGCSeqLen_Click(); }); });
    // Runs after the widgets exist, since it fills the chooser list and sets check boxes.
    GuardCommand([this] { Form_Activate(); });
}

void frmNucFreq::Form_Activate() {
    const SeqBuffer& buffer = tSeq();
    // Decided once and kept, because cmdDone_Click must use the same choice that determined
    // whether the list was filled.
    bAllSeq_ = buffer.lNumSeq >= kAllSequencesFrom;
    Frame1_->setVisible(!bAllSeq_);
    // This is just a starting value. The box stays enabled, so the user can still ask for full
    // output of a large buffer or a summary of a small one.
    chkSummaryOut_->setChecked(bAllSeq_);
    if (!bAllSeq_) FillNumberedList(*chooser_.List1, buffer.sSeqName, buffer.lNumSeq);
    // The plot is offered for unaligned sequences whose type is not "NonProtein", and only from 11
    // sequences upwards, since a count of 10 fails the test.
    chkGCSeqLen_->setEnabled(!buffer.bAligned && buffer.sSeqType != "NonProtein" && buffer.lNumSeq > 10);
}

void frmNucFreq::chkGCSeqLen_Click() {
    // Unticking needs no confirmation. After a No the box is cleared from code, which emits no
    // clicked signal, so the question is not asked twice.
    if (!chkGCSeqLen_->isChecked()) return;
    const MsgResult answer = host().message(
        "This function is for visualizing the relationship between GC content and the length of single-exon CDS or "
        "the last exon of multi-exon CDS. Are your sequences single-exon CDS or the last exon of multi-exon CDS?",
        MsgButtons::YesNo, MsgIcon::Information, "SeqLen vs GC% Plot");
    if (answer == MsgResult::No) chkGCSeqLen_->setChecked(false);
}

void frmNucFreq::cmdDone_Click() {
    const SeqBuffer& buffer = tSeq();
    // The two vectors run in parallel: entry i of names belongs to entry i of seqs, and both
    // branches below fill them in step.
    std::vector<std::string> names, seqs;
    if (bAllSeq_) {
        names.assign(buffer.sSeqName.begin(), buffer.sSeqName.begin() + buffer.lNumSeq);
        seqs.assign(buffer.sSeq.begin(), buffer.sSeq.begin() + buffer.lNumSeq);
    } else {
        // List2 yields buffer indices, and at() throws on one outside the buffer instead of
        // reading past its end.
        for (std::int32_t s : ChosenIndices(*chooser_.List2)) {
            names.push_back(buffer.sSeqName.at(s));
            seqs.push_back(buffer.sSeq.at(s));
        }
    }
    // Can only happen with the chooser, as whole-buffer mode starts at 32768 sequences. The window
    // stays open for another try.
    if (seqs.empty()) {
        ShowHelp("Please select sequences in the left (by highlighting) and click them to the right. Then click the "
                 "Go button.");
        return;
    }
    NucFreqOptions o;
    o.bKeepAmbiguous = chkKeepAmbiguous_->isChecked();
    o.bDinuc = chkDinuc_->isChecked();
    o.bGCSeqLen = chkGCSeqLen_->isChecked();
    // A difference among sequences needs at least two of them, so with a single one the test is
    // switched off without a message, even if ticked. The dinucleotide test below follows the same
    // rule.
    o.bDiffNuc = chkDiffNuc_->isChecked() && seqs.size() > 1;
    // The Yates flags are passed as ticked, whether or not the test they belong to is on.
    o.bYatesNuc = chkYatesNuc_->isChecked();
    o.bDiffDinuc = chkDiffDinuc_->isChecked() && seqs.size() > 1;
    o.bYatesDinuc = chkYatesDinuc_->isChecked();
    o.bSummaryOut = chkSummaryOut_->isChecked();
    o.bIsRNA = buffer.bIsRNA;
    o.sSeqFile = sSeqFile_;
    o.date = TodayLongDate();
    o.saveDir = saveDir_;
    ProgressBarSink progress(ProgressBar1_);
    sReport_ = NucDinucFreqReport(names, seqs, o, progress);
    // Reached only once the report is stored, so an exception on the way leaves the window marked
    // as not done.
    bDone_ = true;
    accept();
}

bool frmNucFreq::DoNucDinucFreq(std::string& sOutStr, const std::string& sSeqFile, const std::string& saveDir,
                                QWidget* parent) {
    frmNucFreq window(sSeqFile, saveDir, parent);
    // The return value of exec() is not needed, because bDone_ already separates a finished report
    // from a cancelled window. The report is copied out before the window object goes out of
    // scope.
    window.exec();
    if (!window.done()) return false;
    sOutStr = window.report();
    return true;
}

}  // namespace korvi::sequence

/*
 * Lets the user pick pairs of sequences from the shared buffer, counts their amino acid
 * differences and hands the report on. The constructor offers the pair labels, the Run button
 * turns the chosen ones into a stored result and closes the dialog, and the static entry point
 * reads that result once the modal loop has ended. A done flag links the two halves, so closing
 * the dialog early produces no chart, save offer or report.
 */
#include "analysis/substpattern/ui/frmAADiff.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/ErrHandler.h"
#include "foundation/HostRequests.h"
#include "foundation/ui/QtText.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "sequence/SeqBuffer.h"

namespace korvi::analysis::substpattern {

namespace {

// Reconstructed-sequence files (PAML rst, parsimony MP output) pair along the
// branches their reader labelled.
bool ReconstructedData() {
    // The extension is compared in upper case, so a file ending in .rst or .mp is recognised as
    // well.
    const std::string ext = UpperExtension(seqio::sSeqFile());
    return ext == "RST" || ext == "MP";
}
}  // namespace

frmAADiff::frmAADiff(QWidget* parent) : QDialog(parent) {
    SetUpDialog(*this, "frmAADiff", "Amino acid substitution pattern");
    auto* outer = new QVBoxLayout(this);
    QGroupBox* frame = chooser_.Build(this, "Choose Sequence pairs for counting amino acid differences",
                                      "Available Sequence Pairs", "Chosen Sequence Pairs", "Label1", "Label2");
    chkPooledOnly_ = new QCheckBox("Pooled output only", frame);
    chkPooledOnly_->setObjectName("chkPooledOnly");
    chkPooledOnly_->setChecked(true);
    chkMatOut_ = new QCheckBox("Output matrix", frame);
    chkMatOut_->setObjectName("chkMatOut");
    QPushButton* run = NamedButton(frame, "cmdDone", "Run");
    chooser_.AddControl(chkPooledOnly_, 4);
    chooser_.AddControl(chkMatOut_, 5);
    chooser_.AddControl(run, 6);
    chooser_.middle->setRowStretch(7, 1);
    outer->addWidget(frame);
    connect(run, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdDone_Click(); }); });
    GuardCommand([this] {
        for (const std::string& label : OfferedPairLabels(ReconstructedData(), sequence::tSeq().lNumSeq))
            chooser_.List1->addItem(toQString(label));
        if (chooser_.List1->count() > 0) chooser_.List1->setCurrentRow(0);
    });
}

void frmAADiff::cmdDone_Click() {
    if (chooser_.List2->count() == 0) {
        ShowHelp(kChoosePairsHelp);
        return;
    }
    const std::vector<SeqPair> pairs = PairsOfLabels(ListTexts(*chooser_.List2));
    // A step that does not finish returns with the dialog still open and bDone_ still false, so
    // the chosen pairs stay in place for another try.
    if (GuardStep([&] {
            result_ = AADiffReport(sequence::tSeq(), pairs, chkPooledOnly_->isChecked(), chkMatOut_->isChecked());
        }) != StepResult::Done)
        return;
    bDone_ = true;
    accept();
}

void frmAADiff::ShowAADiff(const DisplaySink& rtf, QWidget* parent) {
    frmAADiff window(parent);
    window.exec();
    if (!window.bDone_) return;
    const AADiffResult& r = window.result_;
    host().showChart(ISPChart(r));
    // The outcome of the save step is not looked at: the display receives the report whether or
    // not a file was written.
    GuardStep([&] { SaveReportAs(r.text, seqio::sSeqFile(), "File has been written as "); });
    rtf(r.text);
}

}  // namespace korvi::analysis::substpattern

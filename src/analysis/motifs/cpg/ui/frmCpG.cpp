/*
 * Shows a modal dialog that runs up to three CpG analyses on sequences held by its caller and
 * joins their text into one report. CpGAnalysis is the way in: it screens the data, builds a
 * window for that one call and blocks in exec(). The Run handler does the work and leaves its
 * result in report_ and done_, which CpGAnalysis reads once the window has closed.
 */
#include "analysis/motifs/cpg/ui/frmCpG.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "analysis/motifs/cpg/CpGSections.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/clsIni.h"
#include "foundation/ui/NamedControls.h"
#include "seqio/buffer/OpenSeqFile.h"

namespace korvi::motifs {

using namespace named;

// The sequences and names are kept as references, so the caller's vectors must outlive the dialog.
// Every type string except "NonProtein" counts as coding here; CpGAnalysis has turned away "AA"
// and "Binary" before it gets this far.
frmCpG::frmCpG(const std::vector<std::string>& sSeq, const std::vector<std::string>& sName, long lNumSeq,
               const std::string& sSeqType, QWidget* parent)
    : QDialog(parent), sSeq_(sSeq), sName_(sName), lNumSeq_(lNumSeq), sSeqType_(sSeqType),
      coding_(sSeqType != "NonProtein") {
    setObjectName("frmCpG");
    setWindowTitle("Exploring the causes of CpG deficiency");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto* frMain = Frame("frMain", "", this);
    chkRA_ = Check("chkRA", "Output Karlin's RA for CpG, TpG and CpA", frMain, true);
    chkFlanking_ = Check("chkFlanking", "Get frequencies of nucleotides flanking CpG", frMain, true);
    chkCodon_ = Check("chkCodon", "Perform codon-specific analysis", frMain, true);
    // Disabling the box does not clear its tick, which is why cmdRun_Click tests coding_ as well
    // as isChecked().
    chkCodon_->setEnabled(coding_);
    auto* boxes = new QVBoxLayout(frMain);
    boxes->addWidget(chkRA_);
    boxes->addWidget(chkFlanking_);
    boxes->addWidget(chkCodon_);

    auto* cmdRun = Button("cmdRun", "Run", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdRun);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frMain);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdRun, &QPushButton::clicked, this, &frmCpG::cmdRun_Click);
}

bool frmCpG::CpGAnalysis(const std::vector<std::string>& sSeq, const std::vector<std::string>& sName, long lNumSeq,
                         const std::string& sSeqType, std::string& sOut, QWidget* parent) {
    if (lNumSeq < 1) {
        host().message("Please read a sequence file first.", MsgButtons::OK, MsgIcon::Information);
        return false;
    }
    if (sSeqType == "AA" || sSeqType == "Binary") {
        host().message("The causes of CpG deficiency are sought in nucleotide sequences, and the sequences in the "
                       "buffer are " +
                           std::string(sSeqType == "AA" ? "amino acid sequences" : "binary data") +
                           ". Please read a file of DNA or RNA sequences first.",
                       MsgButtons::OK, MsgIcon::Information);
        return false;
    }
    frmCpG window(sSeq, sName, lNumSeq, sSeqType, parent);
    window.exec();
    // The result of exec() is not needed: done_ becomes true only after a complete run, so closing
    // the window after a failed one also leaves sOut alone.
    if (!window.done_) return false;
    sOut = window.report_;
    return true;
}

void frmCpG::cmdRun_Click() {
    std::string ra, flanking, codon;
    bool finished = false;
    // A failed or stopped section leaves the window open and no report.
    GuardCommand([&] {
        finished = false;
        if (chkRA_->isChecked()) {
            const bool both = host().message("Include complementary strand?", MsgButtons::YesNo) == MsgResult::Yes;
            ra = GetRelAbundance(sSeq_, sName_, lNumSeq_, both);
        }
        if (chkFlanking_->isChecked()) GetFlanking(sSeq_, lNumSeq_, flanking);
        // A false return only skips the offer to save; the run still finishes, and whatever is in
        // codon goes into the report.
        if (coding_ && chkCodon_->isChecked() && GetMethyEffect(sSeq_, lNumSeq_, sSeqType_, codon, host().progress()))
            OfferToSave(codon);
        finished = true;
    });
    if (!finished) return;
    // The separators are written even for sections that were not run. With only the flanking box
    // ticked, the report starts and ends with two line breaks.
    report_ = ra + kCrLf + kCrLf + flanking + kCrLf + kCrLf + codon;
    done_ = true;
    accept();
}

void frmCpG::OfferToSave(const std::string& codonSection) {
    if (host().message("Do you wish to save the output?", MsgButtons::YesNo) != MsgResult::Yes) return;
    const std::string path =
        FileDialogPick("Save file", "out", 2, oIni().DefaultSaveDir(), FileNamePart(seqio::sSeqFile(), false));
    // An empty path means no file was picked; nothing is written and the run carries on.
    if (path.empty()) return;
    GuardStep([&] { ReplaceTextFile(path, codonSection); });
}

}  // namespace korvi::motifs

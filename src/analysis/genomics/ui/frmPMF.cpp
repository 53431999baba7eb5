/*
 * Matches measured peptide masses against the digested proteins of the current sequence buffer and
 * reports the best candidates. The constructor builds the controls and decides whether the kept
 * digest can be offered. Browse reads a peak list, and Run checks the boxes, digests if needed,
 * matches, and hands the report to the sink. The digest and the masses sit in one session object
 * that successive windows share, so Run takes the masses from there and not from the list box. A
 * peak list must have been read before a run can start.
 */
#include "analysis/genomics/ui/frmPMF.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <limits>
#include <filesystem>
#include <utility>

#include "analysis/genomics/PMF.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/ProgressBarSink.h"
#include "foundation/ui/QtText.h"
#include "sequence/SeqBuffer.h"

namespace korvi::analysis::genomics {

using namespace named;

namespace {

// What outlives the window: the last digest with the proteins it was made
// from, and the last peak list read.
struct PMFSession {
    Digest digest;
    int protease = -1;  // the list index the digest was made with
    bool digested = false;
    // A full copy of the sequences, because the buffer may have changed by the next opening and
    // the digest has to be compared with what it was really made from.
    std::vector<std::string> digestedSeq;
    std::vector<double> query;
};

// The function-local static is built on first use and then lives until the program ends, so a new
// window finds what an earlier one left.
PMFSession& Session() {
    static PMFSession session;
    return session;
}

// A digest indexes the proteins of the buffer it was made from; another
// buffer's proteins would be matched against peptides they do not have.
bool KeptDigestFits(const sequence::SeqBuffer& b) {
    // Compares the sequences and their order, not their names. Renaming a protein keeps the digest
    // usable, and the report still shows the new name because cmdRun_Click passes the buffer's
    // current names to FindMatch.
    const PMFSession& s = Session();
    return s.digested && s.digestedSeq == b.sSeq;
}

}  // namespace

frmPMF::frmPMF(ReportSink showReport, QWidget* parent) : QDialog(parent), showReport_(std::move(showReport)) {
    setObjectName("frmPMF");
    setWindowTitle("Peptide mass fingerprinting");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto* digestion = Frame("fraDigestion", "Peptide digestion options", this);
    optUsePreviousDigestion_ = Named(new QRadioButton("Use previous digestion", digestion), "optUsePreviousDigestion");
    optUseNewDigestion_ = Named(new QRadioButton("New digestion", digestion), "optUseNewDigestion");
    cboProtease_ = Named(new QComboBox(digestion), "cboProtease");
    cboProtease_->setEditable(true);
    for (const std::string& name : ProteaseNames()) cboProtease_->addItem(toQString(name));
    // The first item added to an empty combo box becomes the current one, so rule 0 belongs to the
    // protease shown. ProteaseNames and ProteaseRuleTexts must therefore stay in the same order.
    lblProteaseProperty_ = Label("lblProteaseProperty", toQString(ProteaseRuleTexts()[0]), digestion);
    auto* digestionGrid = new QGridLayout(digestion);
    digestionGrid->addWidget(optUsePreviousDigestion_, 0, 0, 1, 2);
    digestionGrid->addWidget(optUseNewDigestion_, 1, 0, 1, 2);
    digestionGrid->addWidget(Label("lblProtease", "Choose a protease", digestion), 2, 0);
    digestionGrid->addWidget(cboProtease_, 2, 1);
    digestionGrid->addWidget(lblProteaseProperty_, 3, 1);

    auto* massFile = Frame("fraMassFile", "Peptide mass fingerprint file", this);
    auto* cmdBrowse = Button("cmdBrowse", "Browse", massFile);
    lstPMFQuery_ = Named(new QListWidget(massFile), "lstPMFQuery");
    txtPrecision_ = Box("txtPrecision", "0.5", massFile);
    auto* fileGrid = new QGridLayout(massFile);
    fileGrid->addWidget(cmdBrowse, 0, 0);
    fileGrid->addWidget(lstPMFQuery_, 1, 0, 1, 2);
    fileGrid->addWidget(Label("lblPrecision", "Precision", massFile), 2, 0);
    fileGrid->addWidget(txtPrecision_, 2, 1);

    txtBestN_ = Box("txtBestN", "5", this);
    txtBestN_->setAlignment(Qt::AlignRight);
    ProgressBar1_ = Named(new QProgressBar(this), "ProgressBar1");
    auto* cmdRun = Button("cmdRun", "Run", this);
    auto* cmdCancel = Button("cmdCancel", "Cancel", this);
    auto* best = new QHBoxLayout;
    best->addWidget(Label("lblBestN", "Output best", this));
    best->addWidget(txtBestN_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    buttons->addWidget(cmdRun);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(digestion);
    layout->addWidget(massFile);
    layout->addLayout(best);
    layout->addWidget(ProgressBar1_);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    const bool kept = KeptDigestFits(sequence::tSeq());
    // The option is enabled or disabled only here. A digest made while this window is open is thus
    // offered at the next opening, and further runs with "New digestion" checked digest again.
    optUsePreviousDigestion_->setEnabled(kept);
    (kept ? optUsePreviousDigestion_ : optUseNewDigestion_)->setChecked(true);
    // The kept digest shows the protease it was made with.
    if (kept && Session().protease >= 0 && Session().protease < cboProtease_->count()) {
        // No signal is connected yet, so the handler is called by hand to show the rule of the
        // restored protease. The index equals the session's, which leaves "Use previous digestion"
        // checked.
        cboProtease_->setCurrentIndex(Session().protease);
        cboProtease_Click();
    }

    connect(cboProtease_, &QComboBox::currentIndexChanged, this, &frmPMF::cboProtease_Click);
    connect(cmdBrowse, &QPushButton::clicked, this, &frmPMF::cmdBrowse_Click);
    connect(cmdRun, &QPushButton::clicked, this, &frmPMF::cmdRun_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmPMF::ShowPMF(const ReportSink& showReport, QWidget* parent) {
    frmPMF window(showReport, parent);
    window.exec();
}

// Resets everything at once: the digest, its sequences, the peak list, and the protease back to
// -1.
void frmPMF::ForgetKeptDigest() { Session() = {}; }

// Another protease than the kept digest's asks for a new digestion.
void frmPMF::cboProtease_Click() {
    const int index = cboProtease_->currentIndex();
    // The index can lie outside the rule texts, being -1 with nothing selected or pointing at an
    // entry the user added to the editable box. The label then keeps its last text.
    if (index >= 0 && index < static_cast<int>(ProteaseRuleTexts().size()))
        lblProteaseProperty_->setText(toQString(ProteaseRuleTexts()[static_cast<std::size_t>(index)]));
    // The switch goes one way. With a digest kept for index 2, picking 0 checks "New digestion",
    // and going back to 2 leaves it checked.
    if (optUsePreviousDigestion_->isChecked() && index != Session().protease) optUseNewDigestion_->setChecked(true);
}

void frmPMF::cmdBrowse_Click() {
    GuardCommand([this] {
        const std::string path = FileDialogPick("Open file", "TXT,MGF,MSM,TMP", 1, "", "");
        if (path.empty()) return;
        std::vector<double> masses = ReadPeakList(GetFileTextOrRaise(path), path);
        // A file without masses returns before the session is touched, so the peak list read
        // earlier stays in use.
        if (masses.empty()) {
            host().message("The input file: " + path + " does not containa list of peptide masses.",
                           MsgButtons::OK, MsgIcon::Information);
            return;
        }
        Session().query = std::move(masses);
        lstPMFQuery_->clear();
        for (const double m : Session().query) lstPMFQuery_->addItem(toQString(PlainNumberText(m)));
    });
}

void frmPMF::cmdRun_Click() {
    GuardCommand([this] {
        PMFSession& s = Session();
        // Tests the session and not the list box, so masses read in an earlier window are enough
        // even though the box starts empty.
        if (s.query.empty()) {
            host().message("You have to open a peptide mass fingerprint file containing a list of peptide masses.",
                           MsgButtons::OK, MsgIcon::Information);
            return;
        }
        const std::string typedPrecision = fromQString(txtPrecision_->text());
        const double tolerance = RequireTypedNumber(typedPrecision, "Precision");
        // Zero is accepted and asks for a tolerance of exactly 0; only negative values are
        // refused.
        if (tolerance < 0)
            Refuse(errnum::TypeMismatch, "KORVI",
                   "The box \"Precision\" holds " + QuotedValue(typedPrecision) +
                       ": a mass tolerance cannot be negative.");
        const std::int32_t bestN = RequireTypedWhole(fromQString(txtBestN_->text()), "Output best", 1,
                                                     std::numeric_limits<std::int32_t>::max());
        const sequence::SeqBuffer& b = sequence::tSeq();
        // A protease name typed into the box selects none: no cut at all.
        const int protease = cboProtease_->findText(cboProtease_->currentText(), Qt::MatchExactly);
        ProgressBarSink progress(ProgressBar1_);
        // The buffer is compared again at run time, so a digest that no longer fits is remade even
        // if the previous one was asked for.
        if (optUseNewDigestion_->isChecked() || !KeptDigestFits(b)) {
            // Cleared first and set again last: if digesting fails halfway, KeptDigestFits answers
            // false and the incomplete digest is not reused.
            s.digested = false;
            s.digest = DigestProteins(b.sSeq, GetCleavageSites(protease), progress);
            s.protease = protease;
            s.digestedSeq = b.sSeq;
            s.digested = true;
        }
        const auto report = FindMatch(s.query, s.digest, tolerance, bestN, b.sSeqName);
        if (!report) {
            // Uses the protease stored with the digest, since the combo box need not show the one
            // that produced these peptides.
            host().message(NoMatchMessage(s.query, b.sSeq, s.protease, tolerance, progress), MsgButtons::OK,
                           MsgIcon::Information);
            return;
        }
        showReport_(*report);
    });
}

}  // namespace korvi::analysis::genomics

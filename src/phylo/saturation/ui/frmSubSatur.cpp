/*
 * Collects the options of a substitution saturation test, runs the test when Go! is pressed and
 * hands its report back as text. A static entry point builds the window, calls Form_Load to fit
 * the controls to the data, then shows it modally. cmdGo_Click reads the options, runs one of
 * three data sources and leaves the report in sReport_, which the entry point copies out only
 * after the window was accepted. The loaded sequences are reached through a pointer to the
 * caller's vector, so that vector must outlive the modal run.
 */
#include "phylo/saturation/ui/frmSubSatur.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <optional>

#include "foundation/AsciiCase.h"
#include "foundation/CatchError.h"
#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"
#include "foundation/clsIni.h"
#include "foundation/ui/QtText.h"
#include "seqio/buffer/MultSetData.h"
#include "seqio/buffer/SeqBufferIO.h"
#include "seqio/formats/cSeqFmt.h"
#include "phylo/saturation/ui/NamedWidget.h"

namespace korvi::phylo {

namespace {

// Passed to both checks in TypedPropInv, so that each names the field in the same words.
constexpr const char* kPropInv = "Proportion of invariant sites";

// The proportion typed: 1 would leave no site free to vary.
double TypedPropInv(const QString& text) {
    const std::string typed = fromQString(text);
    // The limits given here include 1, so the next line has to turn 1 away on its own; 0 and 0.99
    // pass both.
    const double p = RequireTypedNumberIn(typed, kPropInv, 0, 1);
    if (p == 1) RefuseTypedValue(typed, kPropInv, "a proportion from 0 to below 1");
    return p;
}

// Sequences of a file as the buffer holds nucleotides: upper case, U for T.
void AsBufferLetters(std::vector<std::string>& seqs) {
    for (std::string& s : seqs)
        for (char& c : s) {
            // Upper case comes first, so that the test for T catches a lower-case t as well:
            // "acgt" becomes "ACGU".
            c = UpperAscii(c);
            if (c == 'T') c = 'U';
        }
}

// True when each of the first n sequences has exactly the given length; later entries are not
// looked at. The range ends at begin() + n, so n must not exceed the size of the vector.
bool SameLengths(const std::vector<std::string>& seqs, std::int32_t n, std::int32_t length) {
    return std::all_of(seqs.begin(), seqs.begin() + n,
                       [length](const std::string& s) { return static_cast<std::int32_t>(s.size()) == length; });
}

}  // namespace

// Sets up the controls with their starting values; enabling them and showing the replicates row
// according to the data is left to Form_Load. Qt parents own the widgets, so the pointer members
// are never deleted here.
frmSubSatur::frmSubSatur(bool bMultSet, std::int32_t lNumSeq, bool bHasGap, bool bIsAA, QWidget* parent)
    : QDialog(parent), bMultSet_(bMultSet), lNumSeq_(lNumSeq), bHasGap_(bHasGap), bIsAA_(bIsAA) {
    setObjectName("frmSubSatur");
    setWindowTitle("Substitution saturation");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* outer = new QVBoxLayout(this);

    auto* frOption = Named(new QGroupBox("Input options", this), "frOption");
    auto* grid = new QGridLayout(frOption);
    lblPropInv_ = Named(new QLabel("Proportion of invariant sites: ", frOption), "lblPropInv");
    txtPropInv_ = Named(new QLineEdit("0", frOption), "txtPropInv");
    auto* cmdHelpPinv = Named(new QPushButton("?", frOption), "cmdHelpPinv");
    cmdHelpPinv->setMaximumWidth(30);
    lblJackknife_ = Named(new QLabel("Number of replicates", frOption), "lblJackknife");
    txtJackknife_ = Named(new QLineEdit("60", frOption), "txtJackknife");
    grid->addWidget(lblPropInv_, 0, 0);
    grid->addWidget(txtPropInv_, 0, 1);
    grid->addWidget(cmdHelpPinv, 0, 2);
    grid->addWidget(lblJackknife_, 1, 0);
    grid->addWidget(txtJackknife_, 1, 1);
    lblJackknife_->setVisible(false);
    txtJackknife_->setVisible(false);
    outer->addWidget(frOption);

    auto* frGapHandling = Named(new QGroupBox("Option for site inclusion", this), "frGapHandling");
    auto* sites = new QGridLayout(frGapHandling);
    optAll_ = Named(new QRadioButton("All sites", frGapHandling), "optAll");
    optFullyResolved_ =
        Named(new QRadioButton("Analyze only fully resolved sites", frGapHandling), "optFullyResolved");
    optGapless_ = Named(new QRadioButton("Analyze only gap-free sites", frGapHandling), "optGapless");
    optGapAsUnknown_ = Named(new QRadioButton("Sites with resolved nuc/aa >=", frGapHandling), "optGapAsUnknown");
    udMinNumResolved_ = Named(new QSpinBox(frGapHandling), "udMinNumResolved");
    lblMinNumResolved_ = Named(new QLabel("4", frGapHandling), "lblMinNumResolved");
    // The upper end is at least 4 so that the starting value fits: 3 sequences give 1 to 4, 20
    // give 1 to 20. With a lower end Qt would clamp the value while the label beside it still read
    // 4.
    udMinNumResolved_->setRange(1, std::max(lNumSeq, 4));
    udMinNumResolved_->setValue(4);
    sites->addWidget(optAll_, 0, 0, 1, 3);
    sites->addWidget(optFullyResolved_, 1, 0, 1, 3);
    sites->addWidget(optGapless_, 2, 0, 1, 3);
    sites->addWidget(optGapAsUnknown_, 3, 0);
    sites->addWidget(lblMinNumResolved_, 3, 1);
    sites->addWidget(udMinNumResolved_, 3, 2);
    optAll_->setChecked(true);
    outer->addWidget(frGapHandling);

    chkMultFile_ = Named(new QCheckBox("Analyze multiple files on disk", this), "chkMultFile");
    outer->addWidget(chkMultFile_);
    auto* info = new QHBoxLayout;
    lblInfo_ = Named(new QLabel("Jackknife subtrees of OTU: ", this), "lblInfo");
    lblNumOTU_ = Named(new QLabel("", this), "lblNumOTU");
    info->addWidget(lblInfo_);
    info->addWidget(lblNumOTU_);
    info->addStretch();
    lblInfo_->setVisible(false);
    lblNumOTU_->setVisible(false);
    outer->addLayout(info);

    auto* buttons = new QHBoxLayout;
    auto* cmdGo = Named(new QPushButton("Go!", this), "cmdGo");
    auto* cmdCancel = Named(new QPushButton("Cancel", this), "cmdCancel");
    buttons->addWidget(cmdGo);
    buttons->addWidget(cmdCancel);
    outer->addLayout(buttons);
    // The window follows the size its layout asks for, so it grows when a hidden row is shown
    // later, and the user cannot resize it.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // Connected after the starting value was set, so this does not fire for it; the label's own
    // "4" must match that value.
    connect(udMinNumResolved_, &QSpinBox::valueChanged, this,
            [this](int value) { lblMinNumResolved_->setText(QString::number(value)); });
    connect(cmdHelpPinv, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdHelpPinv_Click(); }); });
    connect(cmdGo, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdGo_Click(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
}

// Call it after the constructor and before exec: the advice on gaps then appears ahead of the
// window, and the controls are already settled when the user first sees them.
void frmSubSatur::Form_Load() {
    if (bHasGap_)
        host().message("Sites containing gaps and unresolved sites will reduce the sensitivity of the method in "
                       "detecting phylogenetic signals. You are adviced to analyze fully resolved sites only (the "
                       "default). If even fully resolved sites do not contain significant phylogenetic signal, then "
                       "adding gapped sites or sites with ambiguous codes are unlikely to make things better.",
                       MsgButtons::OK, MsgIcon::Information);
    // Data without gaps leaves a choice between all sites and fully resolved sites only.
    optGapless_->setEnabled(bHasGap_);
    optGapAsUnknown_->setEnabled(bHasGap_);
    udMinNumResolved_->setEnabled(bHasGap_);
    lblPropInv_->setEnabled(!bIsAA_);
    txtPropInv_->setEnabled(!bIsAA_);
    lblJackknife_->setEnabled(!bIsAA_);
    txtJackknife_->setEnabled(!bIsAA_);
    // Files on disk are offered only in place of a single loaded nucleotide data set.
    chkMultFile_->setEnabled(!bIsAA_ && !bMultSet_);
    // The replicates field shows from 33 nucleotide sequences on; at 32 it stays hidden and keeps
    // its starting 60, which ReadOptions still reads.
    const bool subsets = !bIsAA_ && lNumSeq_ > 32;
    lblJackknife_->setVisible(subsets);
    txtJackknife_->setVisible(subsets);
}

void frmSubSatur::cmdHelpPinv_Click() {
    host().message("KORVI has a function to estimate the proportion of invariant sites. From the main menu, click" +
                       kCrLf + kCrLf + "Seq.Analysis|Estimate proportion of invariant sites" + kCrLf + kCrLf +
                       "You should have already constructed ancestral sequences in KORVI before clicking that menu "
                       "item.",
                   MsgButtons::OK, MsgIcon::Information);
}

SubSaturOptions frmSubSatur::ReadOptions() const {
    SubSaturOptions options;
    // For amino acids both text fields are disabled, so their text is not parsed and the fixed
    // values 0 and 1 are used instead.
    options.dblPropInv = bIsAA_ ? 0.0 : TypedPropInv(txtPropInv_->text());
    options.lNumRep = bIsAA_ ? 1
                             : RequireTypedWhole(fromQString(txtJackknife_->text()), "Number of replicates", 1,
                                                 std::numeric_limits<std::int32_t>::max());
    options.lMinNumResolved = udMinNumResolved_->value();
    // The radio buttons share a parent, so Qt keeps one checked at a time; "All sites" is what
    // remains when the other three are not.
    options.bytSiteOption = optFullyResolved_->isChecked() ? SiteOption::FullyResolved
                            : optGapless_->isChecked()     ? SiteOption::Gapless
                            : optGapAsUnknown_->isChecked() ? SiteOption::GapAsUnknown
                                                            : SiteOption::All;
    return options;
}

// The options are read before any data is touched. Each branch that gets through sets sReport_ and
// ends in accept(); an exception on the way skips accept(), so the entry point never takes over a
// half-made run.
void frmSubSatur::cmdGo_Click() {
    const SubSaturOptions options = ReadOptions();
    std::string count;
    if (bMultSet_) {
        const seqio::MultSetData& r = seqio::tMultSet();
        std::vector<std::vector<std::string>> sets;
        for (std::int32_t k = 0; k < r.lNumSet; ++k) sets.push_back(seqio::SetSeqs(r, k));
        sReport_ = SubSaturDataSets(sets, r.lSetSeqLen, r.lNumSeqPerSet, bIsAA_, options, host().progress(), count);
    } else if (chkMultFile_->isChecked()) {
        // When no file is picked, the report is just a sentence saying so, and the window still
        // closes as accepted.
        sReport_ = RunOnFiles(options);
    } else {
        // The option works on copies: after "no site left" the next Go! sees the full data.
        std::vector<std::string> work(*vSeq_);
        // A copy like the sequences, so lSeqLen_ keeps the full length whatever the site option
        // does to this one.
        std::int32_t length = lSeqLen_;
        std::string message;
        // A trial of the site option: on failure the user gets its message and the window stays
        // open for another choice. On success the copies are dropped, and the run below receives
        // the full sequences together with the same options.
        if (!ApplySiteOption(work, lNumSeq_, length, bIsAA_, options, message)) {
            host().message(message, MsgButtons::OK, MsgIcon::Information);
            return;
        }
        lblInfo_->setVisible(!bIsAA_ && lNumSeq_ > 32);
        lblNumOTU_->setVisible(!bIsAA_ && lNumSeq_ > 32);
        sReport_ = SubSaturDataSet(*vSeq_, lNumSeq_, lSeqLen_, bIsAA_, options, true, host().progress(), count);
    }
    lblNumOTU_->setText(QString::fromStdString(count));
    accept();
}

std::string frmSubSatur::RunOnFiles(const SubSaturOptions& options) {
    // The dialog counts its filters from 1 and the formats count from 0: a last format of 4
    // preselects filter 5, and choosing filter 5 gives format 4 again below. Starting from the
    // last format also gives a defined value if the dialog does not write one back.
    int chosenFilter = oIni().LastInFormat() + 1;
    FileDialogRequest request;
    request.title = "Open multiple files";
    request.filter = seqio::SeqFmt().InFileFilterQt();
    request.filterIndex = chosenFilter;
    request.initialDir = oIni().DefaultOpenDir();
    request.chosenFilterIndex = &chosenFilter;
    const std::vector<std::string> paths = host().openFiles(request);
    if (paths.empty()) return "Did not read any file in.";
    const auto format = static_cast<std::int16_t>(chosenFilter - 1);
    std::vector<SubSaturFile> files;
    for (const std::string& path : paths) {
        SubSaturFile file;
        file.sFileName = path;
        std::vector<std::string> names;
        // An error in one file is caught here, so the remaining files are still read. Lengths are
        // compared only after a successful read, because the sequences and counts are filled by
        // it.
        const auto error = CatchRunError([&] {
            file.bRead = seqio::ReadSeqFile(path, format, file.sSeq, names, file.lNumSeq, file.lSeqLen,
                                            host().progress()) &&
                         SameLengths(file.sSeq, file.lNumSeq, file.lSeqLen);
        });
        // An error thrown inside the step skips the assignment there, so the flag is cleared here.
        file.bRead = file.bRead && !error;
        if (file.bRead) AsBufferLetters(file.sSeq);
        // Unread files go into the list too, with bRead false, so SubSaturFiles receives an entry
        // for every path chosen.
        files.push_back(std::move(file));
    }
    std::string count;
    return SubSaturFiles(files, options, host().progress(), count);
}

bool frmSubSatur::DoSubSatur(const std::vector<std::string>& sSeq, std::int32_t lNumSeq, std::int32_t lSeqLen,
                             bool bHasGap, bool bIsAA, std::string& sOut, QWidget* parent) {
    // The window keeps only the address of sSeq. That is enough because exec() does not return
    // before the window is closed, and the window dies with this call.
    frmSubSatur window(false, lNumSeq, bHasGap, bIsAA, parent);
    window.vSeq_ = &sSeq;
    window.lSeqLen_ = lSeqLen;
    window.Form_Load();
    if (window.exec() != QDialog::Accepted) return false;
    sOut = window.sReport_;
    return true;
}

bool frmSubSatur::DoSubSaturMult(bool bHasGap, bool bIsAA, std::string& sOut, QWidget* parent) {
    // vSeq_ stays null here: bMultSet_ sends cmdGo_Click to the record's data sets, so the branch
    // that dereferences the pointer is not reached.
    frmSubSatur window(true, seqio::tMultSet().lNumSeqPerSet, bHasGap, bIsAA, parent);
    window.Form_Load();
    if (window.exec() != QDialog::Accepted) return false;
    sOut = window.sReport_;
    return true;
}

}  // namespace korvi::phylo

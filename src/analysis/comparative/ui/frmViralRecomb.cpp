/*
 * Looks for recombination in an alignment in one of three ways and returns the report as text.
 * DoViralRecomb opens the window and waits; cmdRun_Click makes the checks shared by the methods
 * and passes on to RunScan, for Simplot and BootScan, or to RunCompatibility. The lists and boxes
 * depend on kind_, which is 0 for nucleotides, 1 for amino acids and 2 for codons; FillOptionLists
 * rebuilds them when kind_ changes, and MethodClick and DistanceClick show or hide what the
 * current choice needs. A finished run stores report_ and sets bDone_ before the window is
 * accepted.
 */
#include "analysis/comparative/ui/frmViralRecomb.h"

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

#include <limits>

#include "analysis/comparative/Compatibility.h"
#include "analysis/comparative/ViralRecomb.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/StrUtil.h"
#include "foundation/clsIni.h"
#include "foundation/ui/ProgressBarSink.h"
#include "foundation/ui/QtText.h"

namespace korvi::analysis::comparative {

namespace {

// The order counts: RunScan passes the position in the list as distIndex along with the name, and
// FillOptionLists picks its default by position, 6 being TN93 here, and 1 being PoissonP for amino
// acids and Li93Ka for codons.
const QStringList kNucDistances{"P", "PoissonP", "JC69", "K80", "TN84", "F84", "TN93",
                                "GTR", "LogDet", "Lake94", "MLCompositeF84", "MLCompositeTN93",
                                "LSCompositeF84", "LSCompositeTN93"};
const QStringList kAADistances{"P", "PoissonP", "Grishin", "LogDet", "Lake94"};
const QStringList kCodonDistances{"Li93Ks", "Li93Ka", "Li93Weighted", "LogDet", "Lake94"};

// A box's number, read whole. An empty box is 0, which the checks of Run
// ask the user to specify.
double ViralBoxNumber(const QLineEdit* box, const std::string& caption) {
    const std::string text = fromQString(box->text());
    return TrimWhiteSpace(text).empty() ? 0 : RequireTypedNumber(text, caption);
}

// The same for a count: one whole number, 0 or more.
std::int32_t ViralBoxWhole(const QLineEdit* box, const std::string& caption) {
    const std::string text = fromQString(box->text());
    return TrimWhiteSpace(text).empty()
               ? 0
               : RequireTypedWhole(text, caption, 0, std::numeric_limits<std::int32_t>::max());
}

QLineEdit* NumberBox(const char* name, const char* text, QWidget* parent) {
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(name);
    box->setAlignment(Qt::AlignRight);
    return box;
}

QLabel* NamedLabel(const char* name, const char* text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

}  // namespace

// The sequences and names are copied, so nothing done here touches the caller's. The slots are
// connected before the first FillOptionLists, which blocks the signals of the method and distance
// lists while it fills them and then calls their handlers itself.
frmViralRecomb::frmViralRecomb(const std::vector<std::string>& sSeq, const std::vector<std::string>& sName,
                               std::int32_t lNumSeq, std::int32_t lSeqLen, int Nuc0AA1Cod2, QWidget* parent)
    : QDialog(parent), seqs_(sSeq), names_(sName), n_(lNumSeq), L_(lSeqLen), kind_(Nuc0AA1Cod2),
      dataKind_(Nuc0AA1Cod2) {
    setObjectName("frmViralRecomb");
    setWindowTitle("Detecting viral recombination and mapping recombination sites");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* outer = new QVBoxLayout(this);
    cboMethod_ = new QComboBox(this);
    cboMethod_->setObjectName("cboMethod");
    outer->addWidget(cboMethod_);
    frOption_ = new QGroupBox("Options", this);
    frOption_->setObjectName("frOption");
    auto* grid = new QGridLayout(frOption_);
    txtWinSize_ = NumberBox("txtWinSize", "500", frOption_);
    txtStepSize_ = NumberBox("txtStepSize", "50", frOption_);
    chkNucBased_ = new QCheckBox("Nucleotide-based analysis", frOption_);
    chkNucBased_->setObjectName("chkNucBased");
    chkNucBased_->hide();
    cboDistance_ = new QComboBox(frOption_);
    cboDistance_->setObjectName("cboDistance");
    lblAlphaW_ = NamedLabel("lblAlphaW", "Alpha parameter:", frOption_);
    txtAlphaW_ = NumberBox("txtAlphaW", "0", frOption_);
    cboQuery_ = new QComboBox(frOption_);
    cboQuery_->setObjectName("cboQuery");
    grid->addWidget(NamedLabel("lblWinsize", "Window size:", frOption_), 0, 0);
    grid->addWidget(txtWinSize_, 0, 1);
    grid->addWidget(NamedLabel("lblStepSize", "Step length: ", frOption_), 1, 0);
    grid->addWidget(txtStepSize_, 1, 1);
    grid->addWidget(chkNucBased_, 2, 0, 1, 2);
    grid->addWidget(NamedLabel("lblDistance", "Choose genetic distance", frOption_), 3, 0);
    grid->addWidget(cboDistance_, 3, 1);
    grid->addWidget(lblAlphaW_, 4, 0);
    grid->addWidget(txtAlphaW_, 4, 1);
    grid->addWidget(NamedLabel("lblQuery", "Choose query sequence", frOption_), 5, 0);
    grid->addWidget(cboQuery_, 5, 1);
    outer->addWidget(frOption_);
    frResample_ = new QGroupBox("Resamling methods", this);
    frResample_->setObjectName("frResample");
    frResample_->setStyleSheet("QGroupBox { color: blue; }");
    auto* resample = new QGridLayout(frResample_);
    optBootstrap_ = new QRadioButton("Bootstrapping", frResample_);
    optBootstrap_->setObjectName("optBootstrap");
    optBootstrap_->setChecked(true);
    optJackknife_ = new QRadioButton("Jackknifing", frResample_);
    optJackknife_->setObjectName("optJackknife");
    txtNumSet_ = NumberBox("txtNumSet", "100", frResample_);
    resample->addWidget(optBootstrap_, 0, 0);
    resample->addWidget(optJackknife_, 0, 1);
    resample->addWidget(NamedLabel("lblNumSet", "Number of data sets:", frResample_), 1, 0);
    resample->addWidget(txtNumSet_, 1, 1);
    frResample_->hide();
    outer->addWidget(frResample_);
    chkSaveCompMat_ = new QCheckBox("Save compatibility matrix", this);
    chkSaveCompMat_->setObjectName("chkSaveCompMat");
    chkSaveCompMat_->setEnabled(false);
    outer->addWidget(chkSaveCompMat_);
    ProgressBar1_ = new QProgressBar(this);
    ProgressBar1_->setObjectName("ProgressBar1");
    ProgressBar1_->setValue(0);
    outer->addWidget(ProgressBar1_);
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("cmdCancel");
    auto* run = new QPushButton("Run", this);
    run->setObjectName("cmdRun");
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(run);
    outer->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(run, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdRun_Click(); }); });
    connect(cboMethod_, &QComboBox::currentIndexChanged, this, [this] { MethodClick(); });
    connect(cboDistance_, &QComboBox::currentIndexChanged, this, [this] { DistanceClick(); });
    connect(chkNucBased_, &QCheckBox::clicked, this, [this](bool on) {
        // Clearing the box brings the codon analysis back; 2 is right here because the box is
        // shown only for codon data.
        kind_ = on ? 0 : 2;
        // The box the codon list filled keeps its text for the alpha of F84
        // and TN93, but a nucleotide list starts from a shape of 0.
        if (on) txtAlphaW_->setText("0");
        FillOptionLists();
    });
    FillOptionLists();
}

// Called at the start and at each click of the nucleotide box. It returns the method to Simplot
// and the query to the first sequence, so an earlier choice of either is lost, as is the distance.
void frmViralRecomb::FillOptionLists() {
    const QSignalBlocker blockMethod(cboMethod_);
    cboMethod_->clear();
    cboMethod_->addItems({"Simplot", "BootScan", "Compatibility"});
    cboMethod_->setCurrentIndex(0);
    MethodClick();
    // DistanceClick does nothing for amino acids, so hiding the label and box here is what keeps
    // them out of sight for that kind.
    lblAlphaW_->hide();
    txtAlphaW_->hide();
    {
        const QSignalBlocker blockDistance(cboDistance_);
        cboDistance_->clear();
        cboDistance_->addItems(kind_ == 0 ? kNucDistances : kind_ == 1 ? kAADistances : kCodonDistances);
        cboDistance_->setCurrentIndex(kind_ == 0 ? 6 : 1);
    }
    if (kind_ == 1) chkNucBased_->hide();
    // The constructor's 500 and 50 each leave a remainder of 2 when divided by 3, and RunScan
    // would refuse them for codons; 600 and 60 are whole codons. They stay in the boxes after a
    // switch to nucleotides.
    if (kind_ == 2) {
        txtWinSize_->setText("600");
        txtStepSize_->setText("60");
        chkNucBased_->show();
    }
    DistanceClick();
    cboQuery_->clear();
    // Filled in sequence order, so the chosen position is also the index of the query, which
    // RunScan relies on.
    for (std::int32_t i = 0; i < n_; ++i) cboQuery_->addItem(toQString(names_.at(static_cast<std::size_t>(i))));
    cboQuery_->setCurrentIndex(0);
}

// The compatibility analysis reads none of the boxes in the options group, so the group is
// switched off for it, and saving the matrix can be chosen only there.
void frmViralRecomb::MethodClick() {
    const QString method = cboMethod_->currentText();
    frResample_->setVisible(method == "BootScan");
    frOption_->setEnabled(method != "Compatibility");
    chkSaveCompMat_->setEnabled(method == "Compatibility");
}

// One label and box serve two uses: the alpha of F84 and TN93 for nucleotides, and a weight for
// the Li93 distances of codons. Amino acids match neither branch and change nothing.
void frmViralRecomb::DistanceClick() {
    const QString d = cboDistance_->currentText();
    if (kind_ == 0) {
        const bool gamma = d == "F84" || d == "TN93";
        lblAlphaW_->setText("Alpha parameter");
        lblAlphaW_->setVisible(gamma);
        txtAlphaW_->setVisible(gamma);
    } else if (kind_ == 2) {
        const bool li93 = d.startsWith("Li93");
        // Each move to a Li93 distance puts 0.5 back, so a weight typed for Li93Ka is gone after
        // choosing Li93Weighted. For LogDet and Lake94 the box is hidden but its number stays, and
        // RunScan still passes it on.
        if (li93) {
            lblAlphaW_->setText("Weight");
            txtAlphaW_->setText("0.5");
        }
        lblAlphaW_->setVisible(li93);
        txtAlphaW_->setVisible(li93);
    }
}

bool frmViralRecomb::Refuse(const std::string& message, QLineEdit* box) {
    host().message(message, MsgButtons::OK, MsgIcon::Information);
    if (box) box->setFocus();
    return false;
}

void frmViralRecomb::cmdRun_Click() {
    if (n_ < 3) {
        Refuse("Please have at least three sequences: a query and two to compare it with.", nullptr);
        return;
    }
    // All sequences must match L_ in length, because a site is one column shared by them all. at()
    // throws if fewer than n_ sequences were handed in.
    for (std::int32_t i = 0; i < n_; ++i)
        if (static_cast<std::int32_t>(seqs_.at(static_cast<std::size_t>(i)).size()) != L_) {
            Refuse("The sequences are not of one length. Please align them first.", nullptr);
            return;
        }
    if (cboQuery_->findText(cboQuery_->currentText()) < 0) {
        Refuse("Please choose the query sequence from the list.", nullptr);
        return;
    }
    if (cboMethod_->currentText() == "Compatibility")
        RunCompatibility();
    else
        RunScan();
}

// Reads the boxes in turn and stops at the first bad one, with nothing computed and the window
// still open. Once they all pass, it fills a RecombScanInput, runs Simplot or BootScan, and
// accepts the window before the chart is asked for.
void frmViralRecomb::RunScan() {
    const std::int32_t W = ViralBoxWhole(txtWinSize_, "Window size");
    if (W <= 0) {
        Refuse("Please specify window size, which is typically in hundreds", txtWinSize_);
        return;
    }
    const std::int32_t S = ViralBoxWhole(txtStepSize_, "Step length");
    if (S <= 0) {
        Refuse("Please specify the step size, which is typically between 5-50", txtStepSize_);
        return;
    }
    if (W > L_) {
        Refuse("The window size cannot be larger than the " + std::to_string(L_) + " sites of the alignment.",
               txtWinSize_);
        return;
    }
    // Here an empty box is accepted as 0, unlike the sizes above. The caption is taken from the
    // label, so it reads "Weight" or "Alpha parameter" as DistanceClick set it.
    const double alphaOrWeight =
        kind_ == 1 ? 0.0 : ViralBoxNumber(txtAlphaW_, TrimWhiteSpace(fromQString(lblAlphaW_->text())));
    if (kind_ == 0 && alphaOrWeight < 0) {
        Refuse("The alpha value should not be negative.", txtAlphaW_);
        return;
    }
    // Codon windows must hold whole codons: 600 is 200 of them, while 500 would cut the last after
    // two bases. The step is held to the same rule below, or the next window would start inside a
    // codon.
    if (kind_ == 2 && W % 3 != 0) {
        Refuse("You should specify window size as multiples of 3 in order to make efficient use of data for "
               "codon-based analysis.",
               txtWinSize_);
        return;
    }
    if (kind_ == 2 && S % 3 != 0) {
        Refuse("You should specify step size as multiples of 3 in order to make efficient use of data for "
               "codon-based analysis.",
               txtStepSize_);
        return;
    }
    const bool boot = cboMethod_->currentText() == "BootScan";
    // R stays 0 for Simplot, and its hidden box is not read, so a bad entry left there blocks
    // nothing.
    const std::int32_t R = boot ? ViralBoxWhole(txtNumSet_, "Number of data sets") : 0;
    if (boot && R <= 0) {
        Refuse("Please specify the number of data sets.", txtNumSet_);
        return;
    }
    RecombScanInput in;
    in.seqs = seqs_;
    in.names = names_;
    // The query goes last, in the copies only.
    const auto query = static_cast<std::size_t>(cboQuery_->currentIndex());
    // The last sequence takes the query's old place: with five sequences and the second as query,
    // the order becomes 1, 5, 3, 4, 2. The names swap the same way, or they would no longer belong
    // to their sequences.
    std::swap(in.seqs[query], in.seqs.back());
    std::swap(in.names[query], in.names.back());
    in.n = n_;
    in.L = L_;
    // This is kind_ as the user left it, so codon sequences with the nucleotide box ticked are
    // scanned as nucleotides.
    in.Nuc0AA1Cod2 = kind_;
    in.distIndex = cboDistance_->currentIndex();
    in.distName = fromQString(cboDistance_->currentText());
    in.alphaOrWeight = alphaOrWeight;
    in.W = W;
    in.S = S;
    ProgressBarSink progress(ProgressBar1_);
    const RecombScanResult r = boot ? BootScan(in, optJackknife_->isChecked() ? 2 : 1, R, &progress)
                                    : Simplot(in, &progress);
    report_ = r.report;
    bDone_ = true;
    accept();
    host().showChart(ScanChart(r, in.names, in.distName));
}

// Works on the sequences in their given order, as no query is involved. The file is asked for only
// after the analysis has finished, and a dialog left without a path still ends in a complete run
// with its report.
void frmViralRecomb::RunCompatibility() {
    ProgressBarSink progress(ProgressBar1_);
    std::string out, rtf;
    const bool save = chkSaveCompMat_->isChecked();
    CompatibilityAnalysis(seqs_, n_, L_, out, save, &progress, 0.05, 0.25, rtf);
    if (save) {
        // A cancelled dialog saves nothing; the table still comes back.
        const std::string path =
            FileDialogPick("Save compatibility matrix", "RTF", 2, oIni().DefaultSaveDir(), "");
        // Retry writes the file again; it does not ask where.
        if (!path.empty() && GuardStep([&] { ReplaceTextFile(path, rtf); }) == StepResult::Done) {
            host().message("Compatibility matrix has been saved to file: " + path +
                               ". You may load it into KORVI for viewing by clicking 'File|Load text file into display'",
                           MsgButtons::OK, MsgIcon::Information);
        }
    }
    report_ = out;
    bDone_ = true;
    accept();
}

// Cancel and the close box both leave bDone_ false, which is tested in place of the dialog's
// return code.
bool frmViralRecomb::DoViralRecomb(const std::vector<std::string>& sSeq, const std::vector<std::string>& sName,
                                   std::int32_t lNumSeq, std::int32_t lSeqLen, int Nuc0AA1Cod2, std::string& sOut,
                                   QWidget* parent) {
    frmViralRecomb window(sSeq, sName, lNumSeq, lSeqLen, Nuc0AA1Cod2, parent);
    window.exec();
    if (!window.bDone_) return false;
    sOut = window.report_;
    return true;
}

}  // namespace korvi::analysis::comparative

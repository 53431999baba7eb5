#include "analysis/motifs/ui/frmSeqContextMotif.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>


#include "analysis/motifs/SeqContext.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/ProgressBarSink.h"
#include "foundation/ui/QtText.h"

namespace korvi::motifs {

using namespace named;

namespace {

// A flank far longer than any sequence only lists every occurrence as too
// close to an end; the bound keeps the sums of positions in range.
constexpr std::int32_t kLongestFlank = 1000000000;

std::int32_t FlankNumber(const QLineEdit* box, const std::string& caption) {
    return RequireTypedWhole(fromQString(box->text()), caption, 0, kLongestFlank);
}

}  // namespace

frmSeqContextMotif::frmSeqContextMotif(const std::vector<std::string>& sSeq, const std::vector<std::string>& sName,
                                       std::int32_t lNumSeq, const std::string& sSavePath, bool bIsCDS, bool bIsAA,
                                       QWidget* parent)
    : QDialog(parent), sSeq_(sSeq), sName_(sName), lNumSeq_(lNumSeq), sSavePath_(sSavePath), bIsAA_(bIsAA) {
    setObjectName("frmSeqContextMotif");
    setWindowTitle("Extract sequence context of non-initiation AUGs");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    auto* frOpt = Frame("frOpt", "", this);
    optAUG_ = Named(new QRadioButton("Extract sequence context flanking non-initiating AUG", frOpt), "optAUG");
    optAUG_->setChecked(true);
    auto* lblInfo = Label("lblInfo", "Only sequences starting with AUG will be included in the extraction.", frOpt);
    lblInfo->setStyleSheet("color: red");
    optMotif_ = Named(new QRadioButton("Extract sequence context flanking a motif", frOpt), "optMotif");
    lblMotif_ = Label("lblMotif", "What motif?", frOpt);
    txtMotif_ = Box("txtMotif", "GUAUGU", frOpt);
    chkSkipFirst_ = Check("chkSkipFirst", "Skip motif at 5' end", frOpt, true);
    auto* optGrid = new QGridLayout(frOpt);
    optGrid->addWidget(optAUG_, 0, 0, 1, 3);
    optGrid->addWidget(lblInfo, 1, 0, 1, 3);
    optGrid->addWidget(optMotif_, 2, 0, 1, 3);
    optGrid->addWidget(lblMotif_, 3, 0);
    optGrid->addWidget(txtMotif_, 3, 1);
    optGrid->addWidget(chkSkipFirst_, 3, 2);

    auto* lblFlank = Label("lblNumFlanking", "Number of flanking nucleotides: ", this);
    txtNumFlankingLeft_ = Box("txtNumFlankingLeft", "5", this);
    txtNumFlankingLeft_->setAlignment(Qt::AlignRight);
    auto* lblLeftRight = Label("lblLeftRight", "<-- Left           Right -->", this);
    txtNumFlankingRight_ = Box("txtNumFlankingRight", "5", this);
    txtNumFlankingRight_->setAlignment(Qt::AlignRight);
    auto* lblFile1 = Label("lblFileName1", "File name for sequence context of first non-initiation AUG: ", this);
    txtFileName1_ = Box("txtFileName1", "", this);
    txtFileName1_->setMinimumWidth(360);
    auto* cmdBrowsePositive = Button("cmdBrowsePositive", "Browse", this);
    auto* lblFile2 = Label("lblFileName2", "File name for sequence context of other non-initiation AUG: ", this);
    txtFileName2_ = Box("txtFileName2", "", this);
    auto* cmdBrowseNegative = Button("cmdBrowseNegative", "Browse", this);
    cmdBrowseNegative->setVisible(false);
    ProgressBar1_ = Named(new QProgressBar(this), "ProgressBar1");
    ProgressBar1_->setTextVisible(false);
    auto* grid = new QGridLayout;
    grid->addWidget(lblFlank, 0, 0);
    grid->addWidget(txtNumFlankingLeft_, 0, 1);
    grid->addWidget(lblLeftRight, 0, 2);
    grid->addWidget(txtNumFlankingRight_, 0, 3);
    grid->addWidget(lblFile1, 1, 0, 1, 4);
    grid->addWidget(txtFileName1_, 2, 0, 1, 4);
    grid->addWidget(cmdBrowsePositive, 2, 4);
    grid->addWidget(lblFile2, 3, 0, 1, 4);
    grid->addWidget(txtFileName2_, 4, 0, 1, 4);
    grid->addWidget(cmdBrowseNegative, 4, 4);

    auto* cmdCancel = Button("cmdCancel", "Cancel", this);
    auto* cmdRun = Button("cmdRun", "Run", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ProgressBar1_, 1);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdRun);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frOpt);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setFileNames(bIsCDS);
    for (QWidget* w : {static_cast<QWidget*>(lblMotif_), static_cast<QWidget*>(txtMotif_),
                       static_cast<QWidget*>(chkSkipFirst_)})
        w->setEnabled(!bIsCDS);

    connect(optAUG_, &QRadioButton::clicked, this, &frmSeqContextMotif::optAUG_Click);
    connect(optMotif_, &QRadioButton::clicked, this, &frmSeqContextMotif::optMotif_Click);
    connect(cmdBrowsePositive, &QPushButton::clicked, this, &frmSeqContextMotif::cmdBrowsePositive_Click);
    connect(cmdBrowseNegative, &QPushButton::clicked, this, &frmSeqContextMotif::cmdBrowseNegative_Click);
    connect(cmdRun, &QPushButton::clicked, this, &frmSeqContextMotif::cmdRun_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSeqContextMotif::cmdCancel_Click);
}

bool frmSeqContextMotif::SeqContextMotif(const std::vector<std::string>& sSeq, const std::vector<std::string>& sName,
                                         std::int32_t lNumSeq, std::string& sSavePath, bool bIsCDS, std::string& sOut,
                                         bool bIsAA, QWidget* parent) {
    if (sSavePath.empty() || sSavePath.back() != '/') sSavePath += '/';
    frmSeqContextMotif window(sSeq, sName, lNumSeq, sSavePath, bIsCDS, bIsAA, parent);
    window.exec();
    if (!window.accepted_) return false;
    sOut = std::move(window.report_);
    return true;
}

void frmSeqContextMotif::setFileNames(bool augMode) {
    txtFileName1_->setText(toQString(sSavePath_ + (augMode ? "NonInit2ndAUG.fas" : "FirstMotifContext.fas")));
    txtFileName2_->setText(toQString(sSavePath_ + (augMode ? "NonInitOtherAUG.fas" : "OtherMotifContext.fas")));
}

void frmSeqContextMotif::optAUG_Click() {
    for (QWidget* w : {static_cast<QWidget*>(lblMotif_), static_cast<QWidget*>(txtMotif_),
                       static_cast<QWidget*>(chkSkipFirst_)})
        w->setEnabled(false);
    setFileNames(true);
}

void frmSeqContextMotif::optMotif_Click() {
    for (QWidget* w : {static_cast<QWidget*>(lblMotif_), static_cast<QWidget*>(txtMotif_),
                       static_cast<QWidget*>(chkSkipFirst_)})
        w->setEnabled(true);
    setFileNames(false);
}

void frmSeqContextMotif::browse(QLineEdit* box) {
    GuardCommand([&] {
        const std::string folder = FolderPart(fromQString(box->text()));
        const std::string start = !folder.empty() && FolderExists(folder) ? folder : sSavePath_;
        box->setText(toQString(FileDialogPick("Save to", "fas", 2, start, "")));
    });
}

void frmSeqContextMotif::cmdBrowsePositive_Click() { browse(txtFileName1_); }

void frmSeqContextMotif::cmdBrowseNegative_Click() { browse(txtFileName2_); }

void frmSeqContextMotif::cmdRun_Click() {
    GuardCommand([this] {
        SeqContextJob job;
        job.Left = FlankNumber(txtNumFlankingLeft_, "Number of flanking nucleotides, left");
        job.Right = FlankNumber(txtNumFlankingRight_, "Number of flanking nucleotides, right");
        if (const std::string why = ContextFlankProblem(job.Left, job.Right); !why.empty()) {
            host().message(why);
            return txtNumFlankingLeft_->setFocus();
        }
        job.sFile1 = TrimBlanks(fromQString(txtFileName1_->text()));
        job.sFile2 = TrimBlanks(fromQString(txtFileName2_->text()));
        job.bIsAA = bIsAA_;
        const bool motifMode = optMotif_->isChecked();
        if (motifMode) {
            job.sMotif = fromQString(txtMotif_->text());
            job.bSkipFirst = job.Left == 0 && chkSkipFirst_->isChecked();
            if (job.sMotif.empty()) {
                host().message("Please enter a motif.");
                return txtMotif_->setFocus();
            }
        }
        if (const std::string why = ContextFileProblem(job); !why.empty()) {
            host().message(why, MsgButtons::OK, MsgIcon::Information);
            return txtFileName1_->setFocus();
        }
        ProgressBarSink bar(ProgressBar1_);
        report_ = motifMode ? ExtractMotifContext(sSeq_, sName_, lNumSeq_, job, bar)
                            : ExtractAUGContext(sSeq_, sName_, lNumSeq_, job, bar);
        accepted_ = true;
        accept();
    });
}

void frmSeqContextMotif::cmdCancel_Click() {
    accepted_ = false;
    reject();
}

}  // namespace korvi::motifs

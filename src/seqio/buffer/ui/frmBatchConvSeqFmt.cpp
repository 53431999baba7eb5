#include "seqio/buffer/ui/frmBatchConvSeqFmt.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "foundation/ErrHandler.h"
#include "seqio/buffer/ui/GuardedClick.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"
#include "foundation/WinAPI.h"
#include "foundation/clsIni.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/ProgressBarSink.h"
#include "foundation/ui/QtText.h"
#include "seqio/buffer/mBatch.h"
#include "seqio/formats/SeqText.h"
#include "seqio/formats/cSeqFmt.h"

namespace korvi::seqio {

using named::Box;
using named::Button;
using named::Label;
using named::Named;

namespace {

constexpr int kPhylipEntry = 7;

}  // namespace

frmBatchConvSeqFmt::frmBatchConvSeqFmt(const std::string& InOutDir, std::uint8_t InOutSeqFmt, QWidget* parent)
    : QDialog(parent) {
    setObjectName("frmBatchConvSeqFmt");
    setWindowTitle("Batch Convert Sequence Format");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* grid = new QGridLayout(this);
    grid->addWidget(Label("lblOutDir", "Output directory", this), 0, 0);
    txtOutDir_ = Box("txtOutDir", toQString(InOutDir), this);
    txtOutDir_->setMinimumWidth(320);
    grid->addWidget(txtOutDir_, 0, 1);
    QPushButton* browse = Button("cmdBrowseOut", "Browse", this);
    grid->addWidget(browse, 0, 2);
    grid->addWidget(Label("lblOutFmt", "Output sequence format", this), 1, 0);
    cboOutSeqFmt_ = Named(new QComboBox(this), "cboOutSeqFmt");
    grid->addWidget(cboOutSeqFmt_, 1, 1);
    lblSeqNameLen_ = Label("lblSeqNameLen", "SeqName Length", this);
    txtSeqNameLen_ = Box("txtSeqNameLen", "10", this);
    txtSeqNameLen_->setAlignment(Qt::AlignRight);
    txtSeqNameLen_->setMaximumWidth(60);
    grid->addWidget(lblSeqNameLen_, 2, 0);
    grid->addWidget(txtSeqNameLen_, 2, 1, Qt::AlignLeft);
    auto* types = new QHBoxLayout;
    const char* const captions[] = {"DNA", "RNA", "Amino acid"};
    for (int i = 0; i < 3; ++i) {
        optSeqType_[i] = Named(new QRadioButton(captions[i], this), ("optSeqType" + std::to_string(i)).c_str());
        types->addWidget(optSeqType_[i]);
    }
    optSeqType_[0]->setChecked(true);
    grid->addLayout(types, 3, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    QPushButton* run = Button("cmdDone", "Run", this);
    QPushButton* cancel = Button("cmdCancel", "Cancel", this);
    buttons->addStretch();
    buttons->addWidget(run);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 4, 0, 1, 3);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    for (const std::string& entry : BatchOutputList()) cboOutSeqFmt_->addItem(toQString(entry));
    // Formats nothing here writes cannot be chosen.
    auto* model = qobject_cast<QStandardItemModel*>(cboOutSeqFmt_->model());
    for (int i = 0; i < cboOutSeqFmt_->count(); ++i)
        if (BatchListWriterCode(i) < 0) model->item(i)->setEnabled(false);
    const int preset = BatchListWriterCode(InOutSeqFmt) >= 0 ? InOutSeqFmt : 2;
    cboOutSeqFmt_->setCurrentIndex(preset);
    cboOutSeqFmt_Click();

    connect(cboOutSeqFmt_, &QComboBox::currentIndexChanged, this, [this] { GuardCommand([this] { cboOutSeqFmt_Click(); }); });
    OnClick(browse, this, [this] { cmdBrowseOut_Click(); });
    OnClick(run, this, [this] { cmdDone_Click(); });
    OnClick(cancel, this, [this] { reject(); });
}

void frmBatchConvSeqFmt::cboOutSeqFmt_Click() {
    const bool phylip = cboOutSeqFmt_->currentIndex() == kPhylipEntry;
    lblSeqNameLen_->setVisible(phylip);
    txtSeqNameLen_->setVisible(phylip);
}

void frmBatchConvSeqFmt::cmdBrowseOut_Click() {
    const std::string current = fromQString(txtOutDir_->text());
    const std::string start = FolderExists(current) ? current : oIni().DefaultSaveDir();
    const std::string chosen = BrowseForFolder("Select data directory", start);
    if (!chosen.empty()) txtOutDir_->setText(toQString(chosen));
}

void frmBatchConvSeqFmt::cmdDone_Click() {
    maxSeqNameLen_ = RequireTypedWhole(fromQString(txtSeqNameLen_->text()), "SeqName Length", 1, 99999);
    if (!FolderExists(fromQString(txtOutDir_->text()))) {
        host().message("The output directory " + fromQString(txtOutDir_->text()) + " does not exist.",
                       MsgButtons::OK, MsgIcon::Information);
        return;
    }
    bDone_ = true;
    accept();
}

bool frmBatchConvSeqFmt::GetConvSeqFmtParam(std::string& InOutDir, std::uint8_t& InOutSeqFmt,
                                            std::string& sOutFileType, std::int32_t& MaxSeqNameLen, bool& bIsDNA,
                                            std::string& Seqtype, QWidget* parent) {
    frmBatchConvSeqFmt window(InOutDir, InOutSeqFmt, parent);
    window.exec();
    if (!window.bDone_) return false;
    InOutDir = fromQString(window.txtOutDir_->text());
    InOutSeqFmt = static_cast<std::uint8_t>(window.cboOutSeqFmt_->currentIndex());
    const std::string entry = fromQString(window.cboOutSeqFmt_->currentText());
    sOutFileType = entry.substr(entry.rfind('*') + 1);
    MaxSeqNameLen = window.maxSeqNameLen_;
    const bool aminoAcid = window.optSeqType_[2]->isChecked();
    bIsDNA = !aminoAcid && window.optSeqType_[0]->isChecked();
    Seqtype = aminoAcid ? "AA" : "";
    return true;
}

void frmBatchConvSeqFmt::BatchConvertChosenFiles(QProgressBar* bar, QWidget* parent) {
    std::vector<std::string> files;
    std::string folder;
    if (!FileDialogPickMulti("Open", "fas,fasta,gb,gbk,phy,pml,nex", oIni().DefaultOpenDir(), files, folder)) return;
    std::string outDir = oIni().DefaultSaveDir();
    std::uint8_t position = 0;
    std::string extension, Seqtype;
    std::int32_t nameLen = 10;
    bool bIsDNA = true;
    if (!GetConvSeqFmtParam(outDir, position, extension, nameLen, bIsDNA, Seqtype, parent)) return;
    ProgressBarSink progress(bar);
    std::string failures;
    // Each file is read in the format its content shows: the list mixes FASTA, GenBank, PHYLIP and NEXUS.
    const bool all = BatchConvertFiles(files, static_cast<std::int16_t>(InFmt::Unknown), BatchListWriterCode(position),
                                       outDir, failures, extension, Seqtype != "AA", Seqtype, nameLen, progress);
    host().message(all ? "All " + std::to_string(files.size()) + " files have been converted and saved in " + outDir + "."
                       : failures,
                   MsgButtons::OK, MsgIcon::Information);
}

}  // namespace korvi::seqio

#include "analysis/codonusage/ui/frmITE.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>
#include <limits>

#include "analysis/codonusage/CutRecord.h"
#include "analysis/codonusage/mGPR.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/QtText.h"

namespace korvi::analysis::codonusage {

using namespace named;

namespace {

void HelpBox(const std::string& text) { host().message(text, MsgButtons::OK, MsgIcon::Information, "Help"); }

}  // namespace

void ShowITEFormatHelp() {
    std::string text;
    for (const char* line :
         {"The input text file (e.g., Ecoli.ITE) has the following format,",
          "with the first line with the species and the columns",
          "separated by either tab or space. Note the '#' in the 1st 2 lines.", "", "#Escherichia coli",
          "#AA Codon N_HEG  N_LEG", "A   GCA    1038    100", "A   GCC     680    200", "A   GCG     549    230", "...",
          "N_HEG: Number of codons in highly expressed genes. You can obtain it",
          "1. by compiling codon usage of genes known to be efficiently translated.",
          "2. from a .cut file distributed with EMBOSS ",
          "3. by using KORVI, i.e., read in a GenBank .gbk or .gb file,",
          "   extract all ribosomal proteins, and compile codon usage.",
          "N_LEG: Number of codons in lowly expressed genes. You can obtain it",
          "1. by compiling codon usage of genes known to be poorly translated.",
          "2. by using KORVI to read in all coding sequences in either",
          "   an .ffn file or a genomic .gbk file, compiling codon",
          "   frequencies (N_i) and obtain approximate N_LEG = N_i - N_HEG", ""})
        text += std::string(line) + kCrLf;
    HelpBox(text + "See .ITE files in KORVI\\codon directory for examples.");
}

std::string frmITE::CodonFolder() { return ReferenceDataFolder() + "codon/"; }

frmITE::frmITE(QWidget* parent) : QDialog(parent) {
    setObjectName("frmITE");
    setWindowTitle("Index of translation elongation (I_TE)");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    optFromKORVI_ = Named(new QRadioButton(".ITE file from KORVI: ", this), "optFromKORVI");
    optFromKORVI_->setChecked(true);
    cboSpecies_ = Named(new QComboBox(this), "cboSpecies");
    cboSpecies_->setMinimumContentsLength(24);
    optUser_ = Named(new QRadioButton("User supplied: ", this), "optUser");
    auto* cmdHelp2 = Button("cmdHelp2", "?", this);
    txtCodUsageFile_ = Box("txtCodUsageFile", "", this);
    cmdBrowse_ = Button("cmdBrowse", "Browse", this);
    txtMinLen_ = Box("txtMinLen", "9", this);
    txtMinLen_->setAlignment(Qt::AlignRight);
    txtMinLen_->setMaximumWidth(80);
    chkExclude1stCodon_ = Check("chkExclude1stCodon", "Exclude 1st codon", this);
    auto* cmdHelp1 = Button("cmdHelp1", "?", this);
    cboMethod_ = Named(new QComboBox(this), "cboMethod");
    auto* cmdHelpMethod = Button("cmdHelpMethod", "?", this);
    for (QPushButton* b : {cmdHelp1, cmdHelp2, cmdHelpMethod}) b->setFixedWidth(b->sizeHint().height());

    auto* grid = new QGridLayout;
    grid->addWidget(Label("lblCodUsageFile", "Codon usage file: ", this), 0, 0, 1, 4);
    grid->addWidget(optFromKORVI_, 1, 0);
    grid->addWidget(cboSpecies_, 1, 1, 1, 2);
    grid->addWidget(optUser_, 2, 0);
    grid->addWidget(txtCodUsageFile_, 2, 1);
    grid->addWidget(cmdBrowse_, 2, 2);
    grid->addWidget(cmdHelp2, 2, 3);
    grid->addWidget(Label("lblMinLen", "Minimum seq. len.", this), 3, 0);
    grid->addWidget(txtMinLen_, 3, 1, Qt::AlignLeft);
    grid->addWidget(chkExclude1stCodon_, 4, 0);
    grid->addWidget(cmdHelp1, 4, 1, Qt::AlignLeft);
    grid->addWidget(Label("lblMethod", "Method", this), 5, 0);
    grid->addWidget(cboMethod_, 5, 1, 1, 2);
    grid->addWidget(cmdHelpMethod, 5, 3);

    auto* cmdCancel = Button("cmdCancel", "Cancel", this);
    auto* cmdHelp = Button("cmdHelp", "Help", this);
    auto* cmdOK = Button("cmdOK", "OK", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdHelp);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(optFromKORVI_, &QRadioButton::clicked, this, [this] { optFromKORVI_Click(); });
    connect(optUser_, &QRadioButton::clicked, this, [this] { optUser_Click(); });
    connect(cmdBrowse_, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdBrowse_Click(); }); });
    connect(cmdHelp, &QPushButton::clicked, this, [] { ShowITEFormatHelp(); });
    connect(cmdHelp2, &QPushButton::clicked, this, [] { ShowITEFormatHelp(); });
    connect(cmdHelp1, &QPushButton::clicked, this, [] {
        HelpBox("The initiation codon can often be BUG codons (where B means 'not A') which still code for amino acid "
                "Met. Such codons should be excluded from computing Nc.");
    });
    connect(cmdHelpMethod, &QPushButton::clicked, this, [] {
        HelpBox("The last choice of computing I_TE with only R-ending codon subfamilies is based on the observation "
                "that while R-ending codon usage bias is strongly, but Y-ending codon usage bias little, related to "
                "protein production");
    });
    connect(cmdOK, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdOK_Click(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    GuardCommand([this] { Form_Activate(); });
}

void frmITE::Form_Activate() {
    for (const std::string& text : ITEMethodTexts()) cboMethod_->addItem(toQString(text));
    cboMethod_->setCurrentIndex(1);
    std::vector<std::string> names;
    ListITEFiles(CodonFolder(), names, files_);
    for (const std::string& name : names) cboSpecies_->addItem(toQString(name));
    if (!names.empty()) cboSpecies_->setCurrentIndex(0);
}

void frmITE::optFromKORVI_Click() {
    cboSpecies_->setEnabled(true);
    txtCodUsageFile_->setEnabled(false);
    cmdBrowse_->setEnabled(false);
}

void frmITE::optUser_Click() {
    cboSpecies_->setEnabled(false);
    txtCodUsageFile_->setEnabled(true);
    cmdBrowse_->setEnabled(true);
}

void frmITE::cmdBrowse_Click() {
    const std::string path = FileDialogPick("Open file", "ite,ffn,fas,fasta,gb,gbk", 1, "", "");
    if (!path.empty()) txtCodUsageFile_->setText(toQString(path));
}

void frmITE::cmdOK_Click() {
    const auto refuse = [](const std::string& text, QWidget* focus) {
        host().message(text, MsgButtons::OK, MsgIcon::Information);
        if (focus) focus->setFocus();
    };
    std::string path;
    if (optFromKORVI_->isChecked()) {
        const int chosen = cboSpecies_->currentIndex();
        if (chosen < 0) {
            refuse("There is no default .ITE file. You should provide your own.", nullptr);
            optUser_->setChecked(true);
            optUser_Click();
            return;
        }
        path = CodonFolder() + files_[static_cast<std::size_t>(chosen)];
    } else {
        path = fromQString(txtCodUsageFile_->text());
        if (TrimBlanks(path).empty()) return refuse("You need to supply an .ITE file", txtCodUsageFile_);
        if (!FileExists(path)) return refuse("File: " + path + " is not found", txtCodUsageFile_);
    }
    // At least one codon.
    lMinLen_ = RequireTypedWhole(fromQString(txtMinLen_->text()), "Minimum seq. len.", 3,
                                 std::numeric_limits<std::int32_t>::max());
    path_ = path;
    bExclude1stCodon_ = chkExclude1stCodon_->isChecked();
    method_ = cboMethod_->currentIndex();
    accepted_ = true;
    accept();
}

bool frmITE::DoITE(std::vector<std::string>& sSeq, std::vector<std::string>& sName, long lNumSeq,
                   std::vector<double>& ITE, std::string& sOut, long& lNumSeqKept, QWidget* parent) {
    frmITE window(parent);
    window.exec();
    if (!window.accepted_) return false;
    ITERun run;
    run.sFile = window.path_;
    run.lMinLen = window.lMinLen_;
    run.bExclude1stCodon = window.bExclude1stCodon_;
    run.sMethod = ITEMethodTexts()[static_cast<std::size_t>(window.method_)];
    std::array<double, 64> weights{};
    std::array<bool, 64> used{};
    ReadITEWeights(run.sFile, weights, run.sRefName, window.method_, used, &run.capped);
    long kept = 0;
    for (long i = 0; i < lNumSeq; ++i)
        if (static_cast<long>(sSeq[static_cast<std::size_t>(i)].size()) >= run.lMinLen) ++kept;
    if (kept == 0) {
        host().message("No sequence reaches the minimum length.", MsgButtons::OK, MsgIcon::Information);
        return false;
    }
    std::string report;
    ComputeITE(sSeq, sName, lNumSeq, run, weights, used, report, ITE, host().progress());
    sOut += report;
    lNumSeqKept = lNumSeq;
    return true;
}

}  // namespace korvi::analysis::codonusage

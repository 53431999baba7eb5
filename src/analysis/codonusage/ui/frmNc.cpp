#include "analysis/codonusage/ui/frmNc.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "analysis/codonusage/mGPR.h"
#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/QtText.h"

namespace korvi::analysis::codonusage {

using namespace named;

frmNc::frmNc(QWidget* parent) : QDialog(parent) {
    setObjectName("frmNc");
    setWindowTitle(" Effective number of codons");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto* lblPseudoCount = Label("lblPseudoCount", "Add pseudocount", this);
    txtPseudoCount_ = Box("txtPseudoCount", "1", this);
    txtPseudoCount_->setAlignment(Qt::AlignRight);
    chkNcX_ = Check("chkNcX", "NcX", this, true);
    chkWeighted_ = Check("chkWeighted", "Weighted F", this, true);
    chkDetailed_ = Check("chkDetailed", "Detailed output", this);
    chkExclude1stCodon_ = Check("chkExclude1stCodon", "Exclude 1st codon", this, true);
    auto* cmdHelp1 = Button("cmdHelp1", "?", this);
    cmdHelp1->setFixedWidth(cmdHelp1->sizeHint().height());

    auto* grid = new QGridLayout;
    grid->addWidget(lblPseudoCount, 0, 0);
    grid->addWidget(txtPseudoCount_, 0, 1);
    grid->addWidget(chkNcX_, 1, 0, 1, 2);
    grid->addWidget(chkWeighted_, 2, 0, 1, 2);
    grid->addWidget(chkDetailed_, 3, 0, 1, 2);
    grid->addWidget(chkExclude1stCodon_, 4, 0);
    grid->addWidget(cmdHelp1, 4, 1, Qt::AlignLeft);

    auto* cmdCancel = Button("cmdCancel", "Cancel", this);
    auto* cmdRun = Button("cmdRun", "Run", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    buttons->addWidget(cmdRun);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(chkNcX_, &QCheckBox::clicked, this, [this] { chkAlternative_Click(chkNcX_); });
    connect(chkWeighted_, &QCheckBox::clicked, this, [this] { chkAlternative_Click(chkWeighted_); });
    connect(cmdHelp1, &QPushButton::clicked, this, &frmNc::cmdHelp1_Click);
    connect(cmdRun, &QPushButton::clicked, this, &frmNc::cmdRun_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmNc::cmdCancel_Click);
}

bool frmNc::GetNcParam(long /*lNumSeq*/, bool& bWeighted, bool& bDetailed, bool& bNcX, double& PseudoCount,
                       bool& bExclude1stCodon, QWidget* parent) {
    frmNc window(parent);
    window.exec();
    if (!window.accepted_) return false;
    bWeighted = window.chkWeighted_->isChecked();
    bDetailed = window.chkDetailed_->isChecked();
    bNcX = window.chkNcX_->isChecked();
    PseudoCount = window.PseudoCount_;
    bExclude1stCodon = window.chkExclude1stCodon_->isChecked();
    return true;
}

void frmNc::chkAlternative_Click(QCheckBox* box) {
    if (box->isChecked()) return;
    if (host().message("The default is the best. Other alternatives are reasonable ONLY when all sequences are so "
                       "long that all codon families are well represented. Are you sure you want to proceed?",
                       MsgButtons::YesNo, MsgIcon::Question) != MsgResult::Yes)
        box->setChecked(true);
}

void frmNc::cmdHelp1_Click() {
    host().message("The initiation codon can often be BUG codons (where B means 'not A') which still code for amino "
                   "acid Met. Such codons should be excluded from computing Nc.",
                   MsgButtons::OK, MsgIcon::Information, "Help");
}

void frmNc::cmdRun_Click() {
    GuardCommand([this] {
        const auto value = CheckNcPseudoCount(fromQString(txtPseudoCount_->text()));
        if (!value) return;
        PseudoCount_ = *value;
        accepted_ = true;
        accept();
    });
}

void frmNc::cmdCancel_Click() {
    accepted_ = false;
    reject();
}

}  // namespace korvi::analysis::codonusage

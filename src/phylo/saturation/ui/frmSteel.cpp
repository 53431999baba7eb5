#include "phylo/saturation/ui/frmSteel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <limits>
#include <string>

#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"
#include "foundation/ui/QtText.h"
#include "phylo/saturation/ui/NamedWidget.h"

namespace korvi::phylo {

frmSteel::frmSteel(std::int32_t lNumSeq, SteelData byteDatatype, QWidget* parent)
    : QDialog(parent), lNumSeq_(lNumSeq), byteDatatype_(byteDatatype) {
    setObjectName("frmSteel");
    setWindowTitle("Options for the extended Steel test");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* outer = new QVBoxLayout(this);
    auto* frOption = Named(new QGroupBox(this), "frOption");
    outer->addWidget(frOption);
    auto* layout = new QVBoxLayout(frOption);

    auto* frmDataType = Named(new QGroupBox("Type of data", frOption), "frmDataType");
    auto* typeLayout = new QVBoxLayout(frmDataType);
    const char* captions[3] = {"Nucleotide sequences", "Amino acid sequences", "Binary characters"};
    for (int k = 0; k < 3; ++k) {
        optDatatype_[k] = new QRadioButton(captions[k], frmDataType);
        optDatatype_[k]->setObjectName(QString("optDatatype_%1").arg(k));
        typeLayout->addWidget(optDatatype_[k]);
    }
    optDatatype_[2]->setEnabled(false);
    layout->addWidget(frmDataType);

    auto* frmOutOption = Named(new QGroupBox("Output options", frOption), "frmOutOption");
    auto* outLayout = new QVBoxLayout(frmOutOption);
    chkOutFreq_ = Named(new QCheckBox("Output nucleotide or amino acid frequencies", frmOutOption), "chkOutFreq");
    chkOutModelTest_ =
        Named(new QCheckBox("Output tests of H0 (no phylogenetic signal)", frmOutOption), "chkOutModelTest");
    chkOutQuartetTest_ =
        Named(new QCheckBox("Detailed output for quartet tests", frmOutOption), "chkOutQuartetTest");
    chkOutRank_ = Named(new QCheckBox("Rank OTU from best to worst", frmOutOption), "chkOutRank");
    outLayout->addWidget(chkOutFreq_);
    outLayout->addWidget(chkOutModelTest_);
    auto* indented = new QHBoxLayout;
    indented->addSpacing(24);
    indented->addWidget(chkOutQuartetTest_);
    outLayout->addLayout(indented);
    outLayout->addWidget(chkOutRank_);
    layout->addWidget(frmOutOption);
    chkOutFreq_->setChecked(true);
    chkOutModelTest_->setChecked(true);
    chkOutRank_->setChecked(true);

    frMoreThan16_ = Named(new QGroupBox(frOption), "frMoreThan16");
    auto* moreLayout = new QVBoxLayout(frMoreThan16_);
    auto* randomRow = new QHBoxLayout;
    optRandom_ = Named(new QRadioButton("Random quartet resampling", frMoreThan16_), "optRandom");
    txtNumResample_ = Named(new QLineEdit("1000", frMoreThan16_), "txtNumResample");
    randomRow->addWidget(optRandom_);
    randomRow->addWidget(txtNumResample_);
    moreLayout->addLayout(randomRow);
    optExhaustive_ =
        Named(new QRadioButton("Resample all quartets (slow with NumSeq>40)", frMoreThan16_), "optExhaustive");
    moreLayout->addWidget(optExhaustive_);
    optRandom_->setChecked(true);
    layout->addWidget(frMoreThan16_);
    frMoreThan16_->setVisible(lNumSeq_ > 16);

    auto* buttons = new QHBoxLayout;
    auto* cndDone = Named(new QPushButton("OK", this), "cndDone");
    auto* cmdCancel = Named(new QPushButton("Cancel", this), "cmdCancel");
    buttons->addWidget(cndDone);
    buttons->addWidget(cmdCancel);
    outer->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    outer->setSizeConstraint(QLayout::SetFixedSize);

    optDatatype_[static_cast<int>(byteDatatype_)]->setChecked(true);
    connect(chkOutModelTest_, &QCheckBox::toggled, this,
            [this](bool ticked) { chkOutQuartetTest_->setEnabled(ticked); });
    connect(cndDone, &QPushButton::clicked, this, [this] { GuardCommand([this] { cndDone_Click(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void frmSteel::cndDone_Click() {
    byteDatatype_ = optDatatype_[0]->isChecked()   ? SteelData::Nucleotide
                    : optDatatype_[1]->isChecked() ? SteelData::AminoAcid
                                                   : SteelData::Binary;
    lNumResample_ = 0;
    if (lNumSeq_ > 16 && optRandom_->isChecked()) {
        lNumResample_ = RequireTypedWhole(fromQString(txtNumResample_->text()), "Random quartet resampling", 2,
                                          std::numeric_limits<std::int32_t>::max());
    }
    if (!chkOutFreq_->isChecked() && !chkOutModelTest_->isChecked() && !chkOutQuartetTest_->isChecked() &&
        !chkOutRank_->isChecked()) {
        if (host().message("You have not specified ANY output. Do you wish to cancel the test and return to the main "
                           "menu?",
                           MsgButtons::YesNo) == MsgResult::Yes)
            reject();
        return;
    }
    accept();
}

bool frmSteel::GetSteelParam(std::int32_t lNumSeq, SteelData& byteDatatype, bool& bOutFreq,
                             std::int32_t& lNumResample, bool& bOutModelTest, bool& bOutQuartetTest, bool& bOutRank,
                             QWidget* parent) {
    frmSteel window(lNumSeq, byteDatatype, parent);
    if (window.exec() != QDialog::Accepted) return false;
    byteDatatype = window.byteDatatype_;
    lNumResample = window.lNumResample_;
    bOutFreq = window.chkOutFreq_->isChecked();
    bOutModelTest = window.chkOutModelTest_->isChecked();
    bOutQuartetTest = window.chkOutQuartetTest_->isChecked();
    bOutRank = window.chkOutRank_->isChecked();
    return true;
}

}  // namespace korvi::phylo

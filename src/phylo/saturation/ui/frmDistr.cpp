#include "phylo/saturation/ui/frmDistr.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "foundation/ErrHandler.h"
#include "foundation/ui/QtText.h"
#include "phylo/saturation/ui/NamedWidget.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "sequence/SeqBuffer.h"
#include "sequence/composition/NucFreqReport.h"

namespace korvi::phylo {

frmDistr::frmDistr(const std::vector<std::string>& sSeqArray, std::int32_t lNumSeq, std::int32_t lSeqLen,
                   QWidget* parent)
    : QDialog(parent),
      sSeqArray_(sSeqArray),
      lNumSeq_(lNumSeq),
      lSeqLen_(lSeqLen),
      bIsAA_(sequence::tSeq().sSeqType == "AA") {
    setObjectName("frmDistr");
    setWindowTitle("Distribution of substitutions");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* outer = new QVBoxLayout(this);

    auto* frDistrType = Named(new QGroupBox("Distribution", this), "frDistrType");
    auto* distrLayout = new QVBoxLayout(frDistrType);
    const char* distrCaptions[3] = {"Poisson Distribution", "Binomial", "Negative binomial"};
    for (int k = 0; k < 3; ++k) {
        optDistrType_[k] = new QRadioButton(distrCaptions[k], frDistrType);
        optDistrType_[k]->setObjectName(QString("optDistrType_%1").arg(k));
        distrLayout->addWidget(optDistrType_[k]);
    }
    optDistrType_[0]->setChecked(true);
    outer->addWidget(frDistrType);

    auto* dataRow = new QHBoxLayout;
    frType_ = Named(new QGroupBox("Data", this), "frType");
    auto* typeLayout = new QVBoxLayout(frType_);
    const char* typeCaptions[2] = {"Nucleotide-based", "Codon-based"};
    for (int k = 0; k < 2; ++k) {
        optType_[k] = new QRadioButton(typeCaptions[k], frType_);
        optType_[k]->setObjectName(QString("optType_%1").arg(k));
        typeLayout->addWidget(optType_[k]);
    }
    optType_[0]->setChecked(true);
    dataRow->addWidget(frType_);
    frCod_ = Named(new QGroupBox(this), "frCod");
    auto* codLayout = new QVBoxLayout(frCod_);
    const char* codCaptions[2] = {"Nonsyn. subst. only", "All substitutions"};
    for (int k = 0; k < 2; ++k) {
        optCod_[k] = new QRadioButton(codCaptions[k], frCod_);
        optCod_[k]->setObjectName(QString("optCod_%1").arg(k));
        codLayout->addWidget(optCod_[k]);
    }
    optCod_[0]->setChecked(true);
    frCod_->hide();
    dataRow->addWidget(frCod_);
    outer->addLayout(dataRow);

    auto* winRow = new QHBoxLayout;
    winRow->addWidget(Named(new QLabel("Window size:", this), "lblWinSizeCaption"));
    lblWinSize_ = Named(new QLabel("1", this), "lblWinSize");
    spnWinSize_ = Named(new QSpinBox(this), "spnWinSize");
    spnWinSize_->setRange(1, std::max(lSeqLen_ / 10, 1));
    spnWinSize_->setSingleStep(1);
    spnWinSize_->setValue(1);
    winRow->addWidget(lblWinSize_);
    winRow->addWidget(spnWinSize_, 0, Qt::AlignVCenter);
    winRow->addStretch();
    outer->addLayout(winRow);

    cmdGo_ = Named(new QPushButton("Run", this), "cmdGo");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdGo_);
    outer->addLayout(buttons);
    lblInfo_ = Named(new QLabel(this), "lblInfo");
    lblInfo_->hide();
    outer->addWidget(lblInfo_);
    outer->setSizeConstraint(QLayout::SetFixedSize);

    if (bIsAA_) {
        frType_->setEnabled(false);
        frCod_->setEnabled(false);
    }
    connect(optType_[1], &QRadioButton::toggled, frCod_, &QWidget::setVisible);
    connect(spnWinSize_, &QSpinBox::valueChanged, this, [this](int v) { lblWinSize_->setText(QString::number(v)); });
    connect(cmdGo_, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdGo_Click(); }); });
}

void frmDistr::ShowInfo(const std::string& caption) {
    lblInfo_->setText(toQString(caption));
    lblInfo_->repaint();
}

void frmDistr::cmdGo_Click() {
    cmdGo_->setEnabled(false);
    lblInfo_->show();
    // A failed run leaves the window ready for another try.
    struct Restore {
        frmDistr* w;
        ~Restore() {
            w->cmdGo_->setEnabled(true);
            w->lblInfo_->hide();
        }
    } restore{this};
    DistrRunOptions options;
    options.type = optDistrType_[2]->isChecked()   ? DistrType::NegBinomial
                   : optDistrType_[1]->isChecked() ? DistrType::Binomial
                                                   : DistrType::Poisson;
    options.winSize = lblWinSize_->text().toInt();
    options.sSeqFile = seqio::sSeqFile();
    options.date = sequence::TodayLongDate();
    options.pairLabels = sequence::sPairLabel();
    const DistrInfo info = [this](const std::string& caption) { ShowInfo(caption); };
    if (bIsAA_)
        sReport_ = AABased(sSeqArray_, lSeqLen_, options, info);
    else if (optType_[1]->isChecked())
        sReport_ = CodBased(sSeqArray_, lSeqLen_, optCod_[0]->isChecked(), options, info);
    else
        sReport_ = NucBased(sSeqArray_, lNumSeq_, lSeqLen_, options, info);
    accept();
}

bool frmDistr::DiscreteDistr(const std::vector<std::string>& sSeqArray, std::int32_t lNumSeq, std::int32_t lSeqLen,
                             std::string& sOut, QWidget* parent) {
    // The window's own copy: the buffer may change while it is open.
    const std::vector<std::string> copy(sSeqArray);
    frmDistr window(copy, lNumSeq, lSeqLen, parent);
    if (window.exec() != QDialog::Accepted) return false;
    sOut = window.sReport_;
    return true;
}

}  // namespace korvi::phylo

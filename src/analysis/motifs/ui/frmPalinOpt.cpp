#include "analysis/motifs/ui/frmPalinOpt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/ui/QtText.h"

namespace korvi::motifs {

namespace {

// The number the box's text begins with (0 for none), halves to even.
double LeadingWhole(const QLineEdit* box) {
    const std::string text = fromQString(box->text().trimmed());
    const double value = std::nearbyint(std::strtod(text.c_str(), nullptr));
    return std::isfinite(value) ? std::clamp(value, -1e9, 1e9) : 0.0;
}

QLineEdit* LengthBox(QGridLayout* grid, int row, const char* label, const char* name, const char* text,
                     QWidget* parent) {
    grid->addWidget(new QLabel(label, parent), row, 0);
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(name);
    box->setMaximumWidth(60);
    grid->addWidget(box, row, 1);
    return box;
}

}  // namespace

frmPalinOpt::frmPalinOpt(QWidget* parent) : QDialog(parent) {
    setObjectName("frmPalinOpt");
    setWindowTitle("Palindrome options");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* outer = new QVBoxLayout(this);
    auto* frPalin = new QGroupBox("Palindrome", this);
    frPalin->setObjectName("frPalin");
    auto* grid = new QGridLayout(frPalin);
    txtMinPalinLen_ = LengthBox(grid, 0, "Minimum palindrome length:", "txtMinPalinLen", "5", frPalin);
    txtMaxPalinLen_ = LengthBox(grid, 1, "Maximum palindrome length:", "txtMaxPalinLen", "15", frPalin);
    txtMinStemLen_ = LengthBox(grid, 2, "Minimum stem length: ", "txtMinStemLen", "5", frPalin);
    txtMaxLoopLen_ = LengthBox(grid, 3, "Maximum loop length:", "txtMaxLoopLen", "7", frPalin);
    outer->addWidget(frPalin);
    cboDist_ = new QComboBox(this);
    cboDist_->setObjectName("cboDist");
    cboDist_->addItems({"MeanAbs", "MeanSqr", "MeanAbsLinearized"});
    cboDist_->setCurrentIndex(0);
    outer->addWidget(cboDist_);
    chkResample_ = new QCheckBox("Resample data", this);
    chkResample_->setObjectName("chkResample");
    outer->addWidget(chkResample_);
    auto* frmResample = new QGroupBox(this);
    frmResample->setObjectName("frmResample");
    auto* resample = new QGridLayout(frmResample);
    resample->addWidget(new QLabel("Num. of samples:", frmResample), 0, 0);
    txtNumResample_ = new QLineEdit("100", frmResample);
    txtNumResample_->setObjectName("txtNumResample");
    txtNumResample_->setAlignment(Qt::AlignRight);
    resample->addWidget(txtNumResample_, 0, 1);
    optBoot_ = new QRadioButton("Bootstrap", frmResample);
    optBoot_->setObjectName("optBoot");
    auto* optJack = new QRadioButton("Jackknife", frmResample);
    optJack->setObjectName("optJack");
    resample->addWidget(optBoot_, 1, 0);
    resample->addWidget(optJack, 1, 1);
    optBoot_->setChecked(true);
    outer->addWidget(frmResample);
    chkOut_ = new QCheckBox("Palindrome output", this);
    chkOut_->setObjectName("chkOut");
    outer->addWidget(chkOut_);
    auto* buttons = new QHBoxLayout;
    auto* cmdOK = new QPushButton("OK", this);
    cmdOK->setObjectName("cmdOK");
    auto* cmdCancel = new QPushButton("Cancel", this);
    cmdCancel->setObjectName("cmdCancel");
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    outer->addLayout(buttons);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    connect(cmdOK, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdOK_Click(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmPalinOpt::cmdOK_Click() {
    const double minPalin = LeadingWhole(txtMinPalinLen_), maxPalin = LeadingWhole(txtMaxPalinLen_);
    const double minStem = LeadingWhole(txtMinStemLen_), maxLoop = LeadingWhole(txtMaxLoopLen_);
    const auto refuse = [](const char* message, QWidget* focus) {
        host().message(message, MsgButtons::OK, MsgIcon::Information);
        focus->setFocus();
    };
    if (minPalin <= 4) return refuse("Minimum palindrome length should be 5 (e.g., AANTT) or greater", txtMinPalinLen_);
    if (maxPalin < minPalin)
        return refuse("Maximum palindrome length should be equal or greater than the minimum length.", txtMaxPalinLen_);
    if (minStem <= 1) return refuse("Minimum palindrome length should be 2 (e.g., in AANTT) or greater", txtMinStemLen_);
    if (cboDist_->currentIndex() == 2)
        return refuse("The linearization function is still under development. Please choose either the AbsMean or "
                      "SqrMean distance.",
                      cboDist_);
    if (chkResample_->isChecked() && LeadingWhole(txtNumResample_) <= 1)
        return refuse("Minimum number of resamples should be greater than 1.", txtNumResample_);
    MinPalinLen_ = static_cast<std::int32_t>(minPalin);
    MaxPalinLen_ = static_cast<std::int32_t>(maxPalin);
    MinStemLen_ = static_cast<std::int32_t>(minStem);
    MaxLoopLen_ = static_cast<std::int32_t>(maxLoop);
    MeanAbs0MeanSqr1_ = cboDist_->currentIndex();
    if (chkResample_->isChecked()) {
        NumResample_ = static_cast<std::int32_t>(LeadingWhole(txtNumResample_));
        bBoot_ = optBoot_->isChecked();
    }
    bOut_ = chkOut_->isChecked();
    accept();
}

bool frmPalinOpt::GetParam(std::int32_t& MinPalinLen, std::int32_t& MaxPalinLen, std::int32_t& MinStemLen,
                           std::int32_t& MaxLoopLen, std::int32_t& MeanAbs0MeanSqr1, std::int32_t& NumResample,
                           bool& bBoot, bool& bOut, QWidget* parent) {
    frmPalinOpt window(parent);
    if (window.exec() != QDialog::Accepted) return false;
    MinPalinLen = window.MinPalinLen_;
    MaxPalinLen = window.MaxPalinLen_;
    MinStemLen = window.MinStemLen_;
    MaxLoopLen = window.MaxLoopLen_;
    MeanAbs0MeanSqr1 = window.MeanAbs0MeanSqr1_;
    NumResample = window.NumResample_ == 0 ? 1 : window.NumResample_;
    bBoot = window.bBoot_;
    bOut = window.bOut_;
    return true;
}

}  // namespace korvi::motifs

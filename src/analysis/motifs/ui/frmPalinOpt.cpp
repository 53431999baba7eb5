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

#include <limits>

#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"
#include "foundation/ui/QtText.h"

namespace korvi::motifs {

namespace {

constexpr const char* kMinPalin = "Minimum palindrome length";
constexpr const char* kMaxPalin = "Maximum palindrome length";
constexpr const char* kMinStem = "Minimum stem length";
constexpr const char* kMaxLoop = "Maximum loop length";
constexpr const char* kNumResample = "Num. of samples";

// A length or count typed into the box of this caption: a whole number of at
// least `least`.
std::int32_t WholeIn(const QLineEdit* box, const char* caption, std::int32_t least) {
    return RequireTypedWhole(fromQString(box->text()), caption, least, std::numeric_limits<std::int32_t>::max());
}

QLineEdit* LengthBox(QGridLayout* grid, int row, const char* caption, const char* name, const char* text,
                     QWidget* parent) {
    grid->addWidget(new QLabel(QString(caption) + ":", parent), row, 0);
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
    txtMinPalinLen_ = LengthBox(grid, 0, kMinPalin, "txtMinPalinLen", "5", frPalin);
    txtMaxPalinLen_ = LengthBox(grid, 1, kMaxPalin, "txtMaxPalinLen", "15", frPalin);
    txtMinStemLen_ = LengthBox(grid, 2, kMinStem, "txtMinStemLen", "5", frPalin);
    txtMaxLoopLen_ = LengthBox(grid, 3, kMaxLoop, "txtMaxLoopLen", "7", frPalin);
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
    resample->addWidget(new QLabel(QString(kNumResample) + ":", frmResample), 0, 0);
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
    // The shortest palindrome is AANTT, with a stem of two.
    const std::int32_t minPalin = WholeIn(txtMinPalinLen_, kMinPalin, 5);
    const std::int32_t maxPalin = WholeIn(txtMaxPalinLen_, kMaxPalin, minPalin);
    const std::int32_t minStem = WholeIn(txtMinStemLen_, kMinStem, 2);
    const std::int32_t maxLoop = WholeIn(txtMaxLoopLen_, kMaxLoop, 0);
    if (cboDist_->currentIndex() == 2) {
        host().message("The linearization function is still under development. Please choose either the AbsMean or "
                       "SqrMean distance.",
                       MsgButtons::OK, MsgIcon::Information);
        cboDist_->setFocus();
        return;
    }
    const std::int32_t numResample = chkResample_->isChecked() ? WholeIn(txtNumResample_, kNumResample, 2) : 0;
    MinPalinLen_ = minPalin;
    MaxPalinLen_ = maxPalin;
    MinStemLen_ = minStem;
    MaxLoopLen_ = maxLoop;
    MeanAbs0MeanSqr1_ = cboDist_->currentIndex();
    if (chkResample_->isChecked()) {
        NumResample_ = numResample;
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

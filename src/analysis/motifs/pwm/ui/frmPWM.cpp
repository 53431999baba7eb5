#include "analysis/motifs/pwm/ui/frmPWM.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "analysis/motifs/pwm/ComputePWM.h"
#include "analysis/motifs/pwm/PWMChoices.h"
#include "analysis/motifs/pwm/PwmTexts.h"
#include "foundation/ErrHandler.h"
#include "foundation/ui/ProgressBarSink.h"
#include "foundation/ui/QtText.h"

namespace korvi::motifs {

namespace {

template <class T>
T* Named(T* control, const char* name) {
    control->setObjectName(name);
    return control;
}

}  // namespace

frmPWM::frmPWM(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName, std::int32_t lNumSeq,
               std::int32_t lSeqLen, bool bIsAA, QWidget* parent)
    : QDialog(parent), sSeq_(sSeq), sSeqName_(sSeqName), lNumSeq_(lNumSeq), lSeqLen_(lSeqLen), bIsAA_(bIsAA) {
    setObjectName("frmPWM");
    setWindowTitle("Position Weight Matrix");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* outer = new QVBoxLayout(this);
    chkScoreAnother_ =
        Named(new QCheckBox("Use the resulting PWM to score another set of sequences", this), "chkScoreAnother");
    chkIncludeIC_ = Named(new QCheckBox("Include information content", this), "chkIncludeIC");
    chkIncludeIC_->setChecked(true);
    auto* alphaRow = new QHBoxLayout;
    chkAlpha_ = Named(new QCheckBox("Specify alpha", this), "chkAlpha");
    txtAlpha_ = Named(new QLineEdit("0.0001", this), "txtAlpha");
    txtAlpha_->setAlignment(Qt::AlignRight);
    txtAlpha_->setVisible(false);
    alphaRow->addWidget(chkAlpha_);
    alphaRow->addWidget(txtAlpha_);
    outer->addWidget(chkScoreAnother_);
    outer->addWidget(chkIncludeIC_);
    outer->addLayout(alphaRow);

    auto* frBackgroundP = Named(new QGroupBox("Background frequencies", this), "frBackgroundP");
    auto* bgRow = new QHBoxLayout(frBackgroundP);
    auto* options = new QVBoxLayout;
    optFromInSeq_ = Named(new QRadioButton("From input sequences", frBackgroundP), "optFromInSeq");
    optEqualFreq_ = Named(new QRadioButton("Equal frequencies", frBackgroundP), "optEqualFreq");
    optUser_ = Named(new QRadioButton("User specify", frBackgroundP), "optUser");
    optFromInSeq_->setChecked(true);
    options->addWidget(optFromInSeq_);
    options->addWidget(optEqualFreq_);
    options->addWidget(optUser_);
    options->addStretch();
    const std::string alphabet = bIsAA ? pwmtext::kAlphabetAA : pwmtext::kAlphabetNuc;
    std::string letters;
    for (char c : alphabet) letters += std::string(1, c) + "\n";
    lblCode_ = Named(new QLabel(toQString(letters), frBackgroundP), "lblCode");
    lblCode_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    txtBackgroundP_ = Named(new QPlainTextEdit(frBackgroundP), "txtBackgroundP");
    txtBackgroundP_->setMaximumWidth(110);
    txtBackgroundP_->setFixedHeight(lblCode_->sizeHint().height() + 8);
    txtBackgroundP_->installEventFilter(this);
    bgRow->addLayout(options);
    bgRow->addWidget(lblCode_);
    bgRow->addWidget(txtBackgroundP_);
    outer->addWidget(frBackgroundP);

    chkDoublet_ = Named(new QCheckBox("Use neighboring doublet", this), "chkDoublet");
    // The doublet states are pairs of the four nucleotides only.
    chkDoublet_->setEnabled(!bIsAA);
    chkEvalSig_ = Named(new QCheckBox("Evaluating significance", this), "chkEvalSig");
    auto* resampleRow = new QHBoxLayout;
    auto* lblResample = Named(new QLabel("Number of resamples:", this), "lblResample");
    txtNumResample_ = Named(new QLineEdit("5000", this), "txtNumResample");
    txtNumResample_->setAlignment(Qt::AlignRight);
    resampleRow->addWidget(lblResample);
    resampleRow->addWidget(txtNumResample_);
    ProgressBar1_ = Named(new QProgressBar(this), "ProgressBar1");
    ProgressBar1_->setTextVisible(false);
    auto* buttons = new QHBoxLayout;
    auto* cmdCancel = Named(new QPushButton("Cancel", this), "cmdCancel");
    auto* cmdRun = Named(new QPushButton("Run", this), "cmdRun");
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdRun);
    outer->addWidget(chkDoublet_);
    outer->addWidget(chkEvalSig_);
    outer->addLayout(resampleRow);
    outer->addWidget(ProgressBar1_);
    outer->addLayout(buttons);

    ShowBackgroundBox();
    connect(optUser_, &QRadioButton::toggled, this, [this] { ShowBackgroundBox(); });
    connect(chkAlpha_, &QCheckBox::toggled, txtAlpha_, &QWidget::setVisible);
    connect(txtBackgroundP_, &QPlainTextEdit::textChanged, this, [this] {
        if (!pasteMark_) return;
        QTextCursor cursor = txtBackgroundP_->textCursor();
        cursor.setPosition(0);
        txtBackgroundP_->setTextCursor(cursor);
    });
    connect(cmdRun, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdRun_Click(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        ok_ = false;
        reject();
    });
}

bool frmPWM::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtBackgroundP_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_V && key->modifiers() == Qt::ControlModifier) pasteMark_ = true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmPWM::ShowBackgroundBox() {
    lblCode_->setVisible(optUser_->isChecked());
    txtBackgroundP_->setVisible(optUser_->isChecked());
}

void frmPWM::cmdRun_Click() {
    PWMChoices choices;
    choices.bIsAA = bIsAA_;
    choices.chkAlpha = chkAlpha_->isChecked();
    choices.txtAlpha = fromQString(txtAlpha_->text());
    choices.chkEvalSig = chkEvalSig_->isChecked();
    choices.txtNumResample = fromQString(txtNumResample_->text());
    choices.background = optUser_->isChecked() ? 3 : optEqualFreq_->isChecked() ? 2 : 1;
    choices.txtBackgroundP = fromQString(txtBackgroundP_->toPlainText());
    choices.chkDoublet = chkDoublet_->isChecked();
    choices.chkScoreAnother = chkScoreAnother_->isChecked();
    choices.chkIncludeIC = chkIncludeIC_->isChecked();
    PWMFocus focus = PWMFocus::None;
    auto options = GatherPWMOptions(choices, focus);
    if (!options) {
        if (focus == PWMFocus::Alpha) txtAlpha_->setFocus();
        if (focus == PWMFocus::BackgroundP) txtBackgroundP_->setFocus();
        return;
    }
    ProgressBarSink progress(ProgressBar1_);
    std::string report;
    const bool done = ComputePWM(sSeq_, sSeqName_, lNumSeq_, lSeqLen_, *options, progress, report);
    if (done) {
        report_ = std::move(report);
        sSeq_.clear();
        sSeqName_.clear();
        ok_ = true;
        accept();
    } else {
        reject();
    }
}

bool frmPWM::DoPWM(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                   std::int32_t lNumSeq, std::int32_t lSeqLen, bool bIsAA, std::string& sOut, QWidget* parent) {
    frmPWM window(sSeq, sSeqName, lNumSeq, lSeqLen, bIsAA, parent);
    window.exec();
    if (!window.ok()) return false;
    sOut = window.takeReport();
    return true;
}

}  // namespace korvi::motifs

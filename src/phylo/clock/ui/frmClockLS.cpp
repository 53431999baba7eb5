#include "phylo/clock/ui/frmClockLS.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>

#include "distance/DistModels.h"
#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/Random.h"
#include "foundation/StrUtil.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/ProgressBarSink.h"
#include "foundation/ui/QtText.h"
#include "phylo/clock/ui/ClockTreeChoice.h"
#include "tree/model/TreeText.h"

namespace korvi::phylo::clock {

namespace {

QComboBox* List(const char* name, QWidget* parent, const char* const* first, std::size_t count, int selected) {
    auto* box = named::Named(new QComboBox(parent), name);
    for (std::size_t k = 0; k < count; ++k) box->addItem(first[k]);
    box->setCurrentIndex(selected);
    return box;
}

QRadioButton* Option(const char* name, const char* caption, QWidget* parent) {
    return named::Named(new QRadioButton(caption, parent), name);
}

void Info(const std::string& text, const std::string& title = "") {
    host().message(text, MsgButtons::OK, MsgIcon::Information, title);
}

// The number a box holds, or nothing after a message naming the box.
std::optional<double> Number(const QLineEdit* box, const std::string& what) {
    const std::string text = TrimWhiteSpace(fromQString(box->text()));
    double value = 0.0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || failure != std::errc() || end != text.data() + text.size()) {
        Info("The " + what + " must be a number; \"" + text + "\" is not.");
        return std::nullopt;
    }
    return value;
}

}  // namespace

frmClockLS::frmClockLS(ClockDataKind kind, ClockSeqData data, numeric::Matrix MatArray, QWidget* parent)
    : QDialog(parent), kind_(kind), data_(std::move(data)), MatArray_(std::move(MatArray)) {
    setObjectName("frmClockLS");
    setWindowTitle("LS test of the molecular clock");
    auto* outer = new QVBoxLayout(this);

    QGroupBox* frOpt = named::Frame("frOpt", "Options", this);
    auto* opt = new QVBoxLayout(frOpt);
    optNewTree_ = Option("optNewTree", "New tree", frOpt);
    optUserTree_ = Option("optUserTree", "Tree from tree file", frOpt);
    chkNegAllowed_ = named::Check("chkNegAllowed", "Negative branches allowed", frOpt);
    auto* power = new QHBoxLayout;
    power->addWidget(named::Label("lblPower", "Power:", frOpt));
    txtPower_ = named::Box("txtPower", "0", frOpt);
    txtPower_->setAlignment(Qt::AlignRight);
    power->addWidget(txtPower_);
    for (QWidget* w : std::initializer_list<QWidget*>{optNewTree_, optUserTree_, chkNegAllowed_}) opt->addWidget(w);
    opt->addLayout(power);
    outer->addWidget(frOpt);

    const bool aminoAcid = kind_ == ClockDataKind::AminoAcid;
    frNucAADis_ = named::Frame("frNucAADis", aminoAcid ? "AA-based distance" : "Nuc-based distance", this);
    auto* nuc = new QVBoxLayout(frNucAADis_);
    nuc->addWidget(named::Label("lblNucAADis", "Genetic Distance", frNucAADis_));
    cboNucAADis_ = aminoAcid ? List("cboNucAADis", frNucAADis_, distance::kAAModelNames.data(),
                                    distance::kAAModelNames.size(), 0)
                             : List("cboNucAADis", frNucAADis_, distance::kNucModelNames.data(), 14, 10);
    nuc->addWidget(cboNucAADis_);
    lblAlpha_ = named::Label("lblAlpha", "Alpha parameter:", frNucAADis_);
    txtAlpha_ = named::Box("txtAlpha", "0", frNucAADis_);
    nuc->addWidget(lblAlpha_);
    nuc->addWidget(txtAlpha_);
    outer->addWidget(frNucAADis_);

    frCodDis_ = named::Frame("frCodDis", "Codon-based distance", this);
    auto* cod = new QVBoxLayout(frCodDis_);
    cod->addWidget(named::Label("lblCodDis", "Genetic Distance", frCodDis_));
    cboCodDis_ = List("cboCodDis", frCodDis_, distance::kCodonModelNames.data(), distance::kCodonModelNames.size(), 1);
    cod->addWidget(cboCodDis_);
    QLabel* lblKsKaWt = named::Label("lblKsKaWt", "Ks/Ka weight:", frCodDis_);
    txtKsKaWt_ = named::Box("txtKsKaWt", "0.5", frCodDis_);
    cod->addWidget(lblKsKaWt);
    cod->addWidget(txtKsKaWt_);
    lblKsKaWt->hide();
    txtKsKaWt_->hide();
    outer->addWidget(frCodDis_);

    chkResample_ = named::Check("chkResample", "Resample (bootstrap, jackknife)", this);
    outer->addWidget(chkResample_);
    frResample_ = named::Frame("frResample", "Resamling methods", this);
    auto* res = new QVBoxLayout(frResample_);
    optBootstrap_ = Option("optBootstrap", "Bootstrapping", frResample_);
    optBootstrap_->setChecked(true);
    res->addWidget(optBootstrap_);
    res->addWidget(Option("optJackknife", "Jackknifing", frResample_));
    res->addWidget(named::Label("lblNumSet", "Number of data sets:", frResample_));
    txtNumSet_ = named::Box("txtNumSet", "100", frResample_);
    res->addWidget(txtNumSet_);
    outer->addWidget(frResample_);

    auto* buttons = new QHBoxLayout;
    QPushButton* cancel = named::Button("cmdCancel", "Cancel", this);
    QPushButton* done = named::Button("cmdDone", "Run", this);
    buttons->addWidget(cancel);
    buttons->addWidget(done);
    outer->addLayout(buttons);
    ProgressBar1_ = named::Named(new QProgressBar(this), "ProgressBar1");
    outer->addWidget(ProgressBar1_);
    progress_ = std::make_unique<ProgressBarSink>(ProgressBar1_);

    const bool sequences = kind_ != ClockDataKind::Matrices;
    frNucAADis_->setVisible(kind_ == ClockDataKind::Nucleotide || aminoAcid);
    frCodDis_->setVisible(kind_ == ClockDataKind::Codon);
    chkResample_->setVisible(sequences);
    ProgressBar1_->setVisible(sequences);
    frResample_->hide();
    cboNucAADis_Click();

    connect(cboNucAADis_, &QComboBox::currentIndexChanged, this, [this] { GuardCommand([this] { cboNucAADis_Click(); }); });
    connect(chkResample_, &QCheckBox::toggled, this, [this] { GuardCommand([this] { chkResample_Click(); }); });
    connect(optNewTree_, &QRadioButton::clicked, this, [this] { GuardCommand([this] { ChooseTree(false); }); });
    connect(optUserTree_, &QRadioButton::clicked, this, [this] { GuardCommand([this] { ChooseTree(true); }); });
    connect(done, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdDone_Click(); }); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

frmClockLS::~frmClockLS() = default;

void frmClockLS::cboNucAADis_Click() {
    const std::string name = fromQString(cboNucAADis_->currentText());
    const bool alpha = kind_ == ClockDataKind::Nucleotide && (name == "F84" || name == "TN93");
    lblAlpha_->setVisible(alpha);
    txtAlpha_->setVisible(alpha);
}

void frmClockLS::chkResample_Click() {
    frResample_->setVisible(kind_ != ClockDataKind::Matrices && chkResample_->isChecked());
}

void frmClockLS::ChooseTree(bool fromFile) {
    QRadioButton* option = fromFile ? optUserTree_ : optNewTree_;
    if (!ChooseClockTree(fromFile, data_.sSeqName, data_.lNumSeq, this, sTreeUnrooted_, sTreeRooted_)) {
        option->setAutoExclusive(false);
        option->setChecked(false);
        option->setAutoExclusive(true);
        return;
    }
    // One tree per showing of the window.
    optNewTree_->setEnabled(false);
    optUserTree_->setEnabled(false);
}

void frmClockLS::cmdDone_Click() {
    // A tree of this showing only: one kept from another data set would not fit.
    if (sTreeRooted_.empty()) {
        Info("Please choose a tree first: \"New tree\" or \"Tree from tree file\".");
        return;
    }
    const std::optional<double> power = Number(txtPower_, "power");
    if (!power) return;
    const bool negative = chkNegAllowed_->isChecked();
    std::string report;
    if (kind_ == ClockDataKind::Matrices) {
        outcome_ = tree::Done0Cancel1Error2::Error;
        if (MatArray_.cols() == 1)
            RunClockLSMat(data_, MatArray_, sTreeRooted_, sTreeUnrooted_, negative, *power, report);
        else
            RunClockLSMultMat(data_, MatArray_, sTreeRooted_, sTreeUnrooted_, negative, *power, report,
                              progress_.get());
    } else {
        DistChoice choice;
        const QComboBox* list = kind_ == ClockDataKind::Codon ? cboCodDis_ : cboNucAADis_;
        choice.iDisIndex = static_cast<std::int16_t>(list->currentIndex());
        choice.sDisName = fromQString(list->currentText());
        choice.dblAlpha = tree::ReadLenientNumber(fromQString(txtAlpha_->text()));
        const std::optional<double> weight = Number(txtKsKaWt_, "Ks/Ka weight");
        if (!weight) return;
        choice.dblKsKaWt = *weight;
        ResampleChoice resample;
        if (chkResample_->isChecked()) {
            const std::optional<double> sets = Number(txtNumSet_, "number of data sets");
            if (!sets) return;
            resample.iBoot1Jack2 = optBootstrap_->isChecked() ? 1 : 2;
            resample.lNumSet = static_cast<std::int32_t>(std::nearbyint(*sets));
            if (resample.lNumSet < 2) {
                Info("You have chosen to output resmapling statistics, but the number of data sets is not specified in "
                     "the text box.",
                     "Info");
                txtNumSet_->setFocus();
                return;
            }
        }
        outcome_ = tree::Done0Cancel1Error2::Error;
        if (resample.iBoot1Jack2 == 0)
            RunClockLS(choice, sTreeRooted_, sTreeUnrooted_, data_, kind_, negative, *power, report);
        else
            RunClockLSResample(resample, choice, data_, kind_, sTreeRooted_, sTreeUnrooted_, negative, *power, report,
                               progress_.get(), Random::global());
    }
    sOut_ = report;
    outcome_ = tree::Done0Cancel1Error2::Done;
    accept();
}

bool frmClockLS::ClockTestLS(ClockDataKind kind, tree::Done0Cancel1Error2& outcome,
                             const std::vector<std::string>& sSeqName, std::int32_t lNumSeq, std::string& sOut,
                             std::string& sError, const numeric::Matrix& MatArray,
                             const std::vector<std::string>& sSeq, std::int32_t lSeqLen, QWidget* parent) {
    ClockSeqData data;
    data.sSeqName.assign(sSeqName.begin(), sSeqName.begin() + lNumSeq);
    data.lNumSeq = lNumSeq;
    if (kind != ClockDataKind::Matrices) {
        data.vSeqByte.assign(sSeq.begin(), sSeq.begin() + lNumSeq);
        data.lSeqLen = lSeqLen;
    }
    frmClockLS window(kind, std::move(data), kind == ClockDataKind::Matrices ? MatArray : numeric::Matrix(), parent);
    window.exec();
    // The close box is a cancel, whatever an earlier showing left.
    outcome = window.outcome_ == tree::Done0Cancel1Error2::Done ? window.outcome_ : tree::Done0Cancel1Error2::Cancel;
    if (outcome != tree::Done0Cancel1Error2::Done) return false;
    sOut = window.sOut_;
    sError.clear();
    return true;
}

}  // namespace korvi::phylo::clock

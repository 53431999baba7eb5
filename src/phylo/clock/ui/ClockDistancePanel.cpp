/*
 * Builds the distance and resampling controls for one kind of data and turns what the user entered
 * into plain records. The constructor creates the controls for every kind and then shows only
 * those that apply, so the reading methods can rely on each box being there. Two handlers keep the
 * alpha box and the resampling frame in step with the list and the tick box. distChoice and
 * resampleChoice check the entries only when called, and return nothing once the user has been
 * told what is wrong.
 */
#include "phylo/clock/ui/ClockDistancePanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdint>
#include <limits>

#include "distance/DistModels.h"
#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/QtText.h"

namespace korvi::phylo::clock {

namespace {

// The entries keep the order of the name table, so the list's index is also the position in that
// table; `first` must point to at least `count` names.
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

}  // namespace

// The text is trimmed before it is read, and the message quotes the trimmed form. Callers must
// stop on an empty result, as the user has already been told.
std::optional<double> BoxNumber(const QLineEdit* box, const std::string& what) {
    const std::string text = TrimWhiteSpace(fromQString(box->text()));
    const std::optional<double> value = FiniteNumber(text);
    if (!value) Info("The " + what + " must be a number; \"" + text + "\" is not.");
    return value;
}

ClockDistancePanel::ClockDistancePanel(ClockDataKind kind, QWidget* parent) : QWidget(parent), kind_(kind) {
    setObjectName("ClockDistancePanel");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    const bool aminoAcid = kind_ == ClockDataKind::AminoAcid;
    frNucAADis_ = named::Frame("frNucAADis", aminoAcid ? "AA-based distance" : "Nuc-based distance", this);
    auto* nuc = new QVBoxLayout(frNucAADis_);
    nuc->addWidget(named::Label("lblNucAADis", "Genetic Distance", frNucAADis_));
    // Amino acid data offer the whole name table with its first entry chosen. Nucleotide data
    // offer only the first 14 names and start at index 10, so reordering that table changes both
    // the offer and the default.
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
    // The weight is hidden for every kind, but distChoice still reads the box, so its starting
    // text has to be a valid number.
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
    // This button needs no member: the two buttons share a parent and exclude each other, so an
    // unchecked optBootstrap_ means jackknife.
    res->addWidget(Option("optJackknife", "Jackknifing", frResample_));
    res->addWidget(named::Label("lblNumSet", "Number of data sets:", frResample_));
    txtNumSet_ = named::Box("txtNumSet", "100", frResample_);
    res->addWidget(txtNumSet_);
    outer->addWidget(frResample_);

    const bool sequences = kind_ != ClockDataKind::Matrices;
    frNucAADis_->setVisible(kind_ == ClockDataKind::Nucleotide || aminoAcid);
    frCodDis_->setVisible(kind_ == ClockDataKind::Codon);
    chkResample_->setVisible(sequences);
    // Starts hidden to match the unticked box; chkResample_Click shows it later.
    frResample_->hide();
    setVisible(sequences);
    // Called once by hand because the connection below reports only later changes, and the alpha
    // box must already suit the preselected distance.
    cboNucAADis_Click();
    connect(cboNucAADis_, &QComboBox::currentIndexChanged, this,
            [this] { GuardCommand([this] { cboNucAADis_Click(); }); });
    connect(chkResample_, &QCheckBox::toggled, this, [this] { GuardCommand([this] { chkResample_Click(); }); });
}

// The test goes by the displayed name, so renaming either entry in the table would hide its alpha
// box. Hiding leaves the text in place, and distChoice reads it for every distance.
void ClockDistancePanel::cboNucAADis_Click() {
    const std::string name = fromQString(cboNucAADis_->currentText());
    const bool alpha = kind_ == ClockDataKind::Nucleotide && (name == "F84" || name == "TN93");
    lblAlpha_->setVisible(alpha);
    txtAlpha_->setVisible(alpha);
}

void ClockDistancePanel::chkResample_Click() {
    frResample_->setVisible(kind_ != ClockDataKind::Matrices && chkResample_->isChecked());
}

std::optional<DistChoice> ClockDistancePanel::distChoice() const {
    DistChoice choice;
    // Codon data have their own list; the other kinds share one control, filled by the constructor
    // to suit the kind.
    const QComboBox* list = kind_ == ClockDataKind::Codon ? cboCodDis_ : cboNucAADis_;
    choice.iDisIndex = static_cast<std::int16_t>(list->currentIndex());
    choice.sDisName = fromQString(list->currentText());
    // Read for every kind of data, including those that never show the box; the starting text 0
    // lets them pass.
    const std::optional<double> alpha = BoxNumber(txtAlpha_, "alpha parameter");
    if (!alpha) return std::nullopt;
    // A negative shape would run as rates equal at all sites.
    if (*alpha < 0) {
        Info("The alpha parameter " + QuotedValue(fromQString(txtAlpha_->text())) +
             " is negative: a gamma shape is 0 or more (0 for rates equal at all sites).");
        return std::nullopt;
    }
    choice.dblAlpha = *alpha;
    const std::optional<double> weight = BoxNumber(txtKsKaWt_, "Ks/Ka weight");
    if (!weight) return std::nullopt;
    choice.dblKsKaWt = *weight;
    return choice;
}

std::optional<ResampleChoice> ClockDistancePanel::resampleChoice() const {
    ResampleChoice resample;
    // Zero means no resampling. When the box is not ticked the number field is not read, so a bad
    // entry there does no harm.
    resample.iBoot1Jack2 = 0;
    if (!chkResample_->isChecked()) return resample;
    // A fraction is refused naming the box, never rounded; a whole number
    // below 2 gets the question of a box left empty.
    const std::string text = TrimWhiteSpace(fromQString(txtNumSet_->text()));
    std::string refusal;
    // Accepts whole numbers from 2 up to the largest 32-bit integer, the lower limit that
    // TipDatingLSMult also demands.
    const std::optional<std::int32_t> sets =
        TypedWhole(text, "Number of data sets", 2, std::numeric_limits<std::int32_t>::max(), refusal);
    if (!sets) {
        // Reads the text a second time only to choose the message: 1 equals its floor and is below
        // 2, so it gets the first one, while 1.5 differs from its floor and gets the refusal text.
        const std::optional<double> typed = FiniteNumber(text);
        if (typed && *typed == std::floor(*typed) && *typed < 2)
            Info("You have chosen to output resmapling statistics, but the number of data sets is not specified in "
                 "the text box.",
                 "Info");
        else
            Info(refusal);
        // Puts the cursor in the box at fault, so the entry can be corrected at once.
        txtNumSet_->setFocus();
        return std::nullopt;
    }
    resample.iBoot1Jack2 = optBootstrap_->isChecked() ? 1 : 2;
    resample.lNumSet = *sets;
    return resample;
}

}  // namespace korvi::phylo::clock

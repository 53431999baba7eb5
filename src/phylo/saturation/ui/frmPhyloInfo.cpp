#include "phylo/saturation/ui/frmPhyloInfo.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

#include "distance/DistModels.h"
#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "foundation/RunError.h"
#include "foundation/StrUtil.h"
#include "foundation/ui/QtText.h"
#include "phylo/saturation/PhyloInfo.h"
#include "phylo/saturation/ui/NamedWidget.h"

namespace korvi::phylo {

namespace {

constexpr std::int32_t kMostResampledSets = 1000000;

}  // namespace

frmPhyloInfo::frmPhyloInfo(std::int16_t Nuc0AA1Cod2, const std::vector<std::string>& sSeq, std::int32_t lNumSeq,
                           std::int32_t lSeqLen, QWidget* parent)
    : QDialog(parent), kind_(Nuc0AA1Cod2), seqs_(sSeq), lNumSeq_(lNumSeq), lSeqLen_(lSeqLen) {
    setObjectName("frmPhyloInfo");
    setWindowTitle("Measure phylogenetic signals");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* outer = new QVBoxLayout(this);

    auto* frNucAADis = Named(new QGroupBox("Nuc-based distances", this), "frNucAADis");
    auto* nucGrid = new QGridLayout(frNucAADis);
    nucGrid->addWidget(Named(new QLabel("Genetic Distance", frNucAADis), "lblNucAADis"), 0, 0);
    cboNucAADis_ = Named(new QComboBox(frNucAADis), "cboNucAADis");
    nucGrid->addWidget(cboNucAADis_, 1, 0);
    auto* cmdHelp = Named(new QPushButton("?", frNucAADis), "cmdHelp");
    cmdHelp->setMaximumWidth(30);
    nucGrid->addWidget(cmdHelp, 1, 1);
    lblAlpha_ = Named(new QLabel("Alpha parameter:", frNucAADis), "lblAlpha");
    txtAlpha_ = Named(new QLineEdit("0", frNucAADis), "txtAlpha");
    nucGrid->addWidget(lblAlpha_, 2, 0);
    nucGrid->addWidget(txtAlpha_, 2, 1);
    lblAlpha_->setVisible(false);
    txtAlpha_->setVisible(false);
    outer->addWidget(frNucAADis);

    auto* frCodDis = Named(new QGroupBox("Codon-based distance", this), "frCodDis");
    auto* codGrid = new QGridLayout(frCodDis);
    codGrid->addWidget(Named(new QLabel("Genetic Distance", frCodDis), "lblCodDis"), 0, 0);
    cboCodDis_ = Named(new QComboBox(frCodDis), "cboCodDis");
    codGrid->addWidget(cboCodDis_, 1, 0);
    auto* lblKsKaWt = Named(new QLabel("Ks/Ka weight:", frCodDis), "lblKsKaWt");
    txtKsKaWt_ = Named(new QLineEdit("0.5", frCodDis), "txtKsKaWt");
    codGrid->addWidget(lblKsKaWt, 2, 0);
    codGrid->addWidget(txtKsKaWt_, 2, 1);
    lblKsKaWt->setVisible(false);
    txtKsKaWt_->setVisible(false);
    outer->addWidget(frCodDis);

    auto* frResample = Named(new QGroupBox("Resamling methods", this), "frResample");
    auto* resampleGrid = new QGridLayout(frResample);
    optBootstrap_ = Named(new QRadioButton("Bootstrapping", frResample), "optBootstrap");
    auto* optJackknife = Named(new QRadioButton("Jackknifing", frResample), "optJackknife");
    txtNumSet_ = Named(new QLineEdit("100", frResample), "txtNumSet");
    resampleGrid->addWidget(optBootstrap_, 0, 0);
    resampleGrid->addWidget(optJackknife, 0, 1);
    resampleGrid->addWidget(Named(new QLabel("Number of data sets:", frResample), "lblNumSet"), 1, 0);
    resampleGrid->addWidget(txtNumSet_, 1, 1);
    optBootstrap_->setChecked(true);
    outer->addWidget(frResample);

    auto* frMisc = Named(new QGroupBox(this), "frMisc");
    auto* misc = new QHBoxLayout(frMisc);
    auto* cmdCancel = Named(new QPushButton("Cancel", frMisc), "cmdCancel");
    auto* cmdDone = Named(new QPushButton("Run", frMisc), "cmdDone");
    misc->addWidget(cmdCancel);
    misc->addWidget(cmdDone);
    outer->addWidget(frMisc);
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // The lists of the data's kind, with the entry each kind starts on.
    frNucAADis->setVisible(kind_ != 2);
    frCodDis->setVisible(kind_ == 2);
    if (kind_ == 0) {
        frNucAADis->setTitle("Nucleotide-based distance");
        for (const char* name : distance::kNucModelNames) cboNucAADis_->addItem(name);
        cboNucAADis_->setCurrentIndex(11);
    } else if (kind_ == 1) {
        frNucAADis->setTitle("AA-based distance");
        for (int k = 0; k < 5; ++k) cboNucAADis_->addItem(distance::kAAModelNames[k]);
        cboNucAADis_->setCurrentIndex(2);
    }
    for (const char* name : distance::kCodonModelNames) cboCodDis_->addItem(name);
    cboCodDis_->setCurrentIndex(0);
    cboNucAADis_Click();

    connect(cmdHelp, &QPushButton::clicked, this, [] {
        GuardCommand([] {
            host().message("If you have long sequences (e.g., > 1000 sites and not highly diverged), then you may "
                           "choose one of those independently estimated distances such as 'F84 or TN93', instead of "
                           "the default which is simultaneously estimated, to reduce computation time.",
                           MsgButtons::OK, MsgIcon::None, "Help");
        });
    });
    connect(cboNucAADis_, &QComboBox::currentIndexChanged, this, [this] { cboNucAADis_Click(); });
    connect(cmdDone, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdDone_Click(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
}

// Only the nucleotide distances F84 and TN93 take a gamma shape, as in the
// other distance windows; the box is hidden for the others.
void frmPhyloInfo::cboNucAADis_Click() {
    const std::string model = fromQString(cboNucAADis_->currentText());
    const bool alpha = kind_ == 0 && (model == "F84" || model == "TN93");
    lblAlpha_->setVisible(alpha);
    txtAlpha_->setVisible(alpha);
}

// The gamma shape of the distance: 0 (rates equal at all sites) unless the
// distance takes one.
double frmPhyloInfo::ChosenAlpha() const {
    if (txtAlpha_->isHidden()) return 0;
    const std::string typed = fromQString(txtAlpha_->text());
    const double alpha = RequireTypedNumber(typed, "Alpha parameter");
    if (alpha < 0)
        Refuse(errnum::TypeMismatch, "KORVI",
               "The box \"Alpha parameter\" holds " + QuotedValue(typed) +
                   ": the gamma shape cannot be negative (0 for rates equal at all sites).");
    return alpha;
}

// The number of resampled data sets, a whole number (a fraction is refused,
// never rounded); 0 after the message when it is below 2.
std::int32_t frmPhyloInfo::ChosenNumSet() const {
    const std::string typed = fromQString(txtNumSet_->text());
    const double sets = RequireTypedNumber(typed, "Number of data sets");
    if (sets != std::trunc(sets)) RefuseTypedValue(typed, "Number of data sets", "a whole number");
    if (sets < 2) {
        host().message("You have chosen to output resmapling statistics, but the number of data sets is not "
                       "specified in the text box.",
                       MsgButtons::OK, MsgIcon::Information, "Info");
        return 0;
    }
    if (sets > kMostResampledSets)
        Refuse(errnum::TypeMismatch, "KORVI",
               "The box \"Number of data sets\" holds " + QuotedValue(typed) + ": at most " +
                   std::to_string(kMostResampledSets) + " data sets can be resampled.");
    return static_cast<std::int32_t>(sets);
}

void frmPhyloInfo::cmdDone_Click() {
    PhyloInfoOptions options;
    options.dist.dblAlpha = ChosenAlpha();
    if (kind_ == 2) options.dist.dblKsKaWeight = RequireTypedNumber(fromQString(txtKsKaWt_->text()), "Ks/Ka weight");
    const QComboBox* list = kind_ == 2 ? cboCodDis_ : cboNucAADis_;
    options.dist.iModel = static_cast<short>(list->currentIndex());
    options.dist.sModel = fromQString(list->currentText());
    options.iBoot1Jack2 = optBootstrap_->isChecked() ? 1 : 2;
    options.lNumResample = ChosenNumSet();
    if (options.lNumResample == 0) {
        txtNumSet_->setFocus();
        return;
    }
    status_ = tree::Done0Cancel1Error2::Error;
    std::string failure;
    GuardOptions guard;
    guard.quietCancel = true;
    guard.onError = [&failure](RunError& error) { failure = error.description(); };
    switch (GuardStep([&] { sOut_ = DoPhyloInfo(options, seqs_, lNumSeq_, lSeqLen_, kind_, host().progress()); },
                      guard)) {
        case StepResult::Done:
            status_ = tree::Done0Cancel1Error2::Done;
            accept();
            return;
        case StepResult::Ignored:
            sError_ = failure;
            accept();
            return;
        case StepResult::Aborted:
        case StepResult::Cancelled: return;  // the window stays for another choice
    }
}

bool frmPhyloInfo::RunPhyloInfo(std::int16_t Nuc0AA1Cod2, tree::Done0Cancel1Error2& outcome,
                                const std::vector<std::string>& /*sSeqName*/, const std::vector<std::string>& sSeq,
                                std::int32_t lNumSeq, std::int32_t lSeqLen, std::string& sOut, std::string& sError,
                                QWidget* parent) {
    frmPhyloInfo window(Nuc0AA1Cod2, sSeq, lNumSeq, lSeqLen, parent);
    const bool accepted = window.exec() == QDialog::Accepted;
    outcome = accepted ? window.status_ : tree::Done0Cancel1Error2::Cancel;
    if (outcome == tree::Done0Cancel1Error2::Cancel) return false;
    sOut = window.sOut_;
    sError = window.sError_;
    return outcome == tree::Done0Cancel1Error2::Done;
}

}  // namespace korvi::phylo

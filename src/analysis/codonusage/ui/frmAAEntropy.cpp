/*
 * Asks the user how amino-acid entropy per site is to be computed, then has it computed.
 * GetAAEntropy runs the modal window; cmdOK_Click copies the state of the controls into members,
 * and GetAAEntropy reads those members once exec() has returned. The accepted_ flag, not the
 * return value of exec(), decides whether ComputeSiteEntropy is called.
 */
#include "analysis/codonusage/ui/frmAAEntropy.h"

#include <algorithm>

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "analysis/codonusage/CodSeqUtil.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/QtText.h"

namespace korvi::analysis::codonusage {

using namespace named;

frmAAEntropy::frmAAEntropy(const std::vector<std::string>& sName, QWidget* parent) : QDialog(parent) {
    setObjectName("frmAAEntropy");
    setWindowTitle("AA entropy");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    // Radio buttons exclude each other among siblings of one parent, so the two frames keep the
    // grouping choice and the site choice independent.
    auto* frOption1 = Frame("frOption1", "", this);
    optGrouped_ = Named(new QRadioButton("Entropy with grouped AA", frOption1), "optGrouped");
    auto* Option2 = Named(new QRadioButton("Entropy from frequencies of 20 AA", frOption1), "Option2");
    optGrouped_->setChecked(true);
    auto* cmdHelp = Button("cmdHelp", "?", frOption1);
    cmdHelp->setFixedWidth(cmdHelp->sizeHint().height());
    auto* groupedRow = new QHBoxLayout;
    groupedRow->addWidget(optGrouped_);
    groupedRow->addWidget(cmdHelp);
    groupedRow->addStretch();
    auto* options1 = new QVBoxLayout(frOption1);
    options1->addLayout(groupedRow);
    options1->addWidget(Option2);

    auto* frOption2 = Frame("frOption2", "", this);
    optAllSites_ = Named(new QRadioButton("All sites", frOption2), "optAllSites");
    auto* optTargetSeq = Named(new QRadioButton("Sites in the following species", frOption2), "optTargetSeq");
    optAllSites_->setChecked(true);
    cboSeqInd_ = Named(new QComboBox(frOption2), "cboSeqInd");
    // Items go in the order of sName, so the index of the box is also the index of the sequence.
    for (const std::string& name : sName) cboSeqInd_->addItem(toQString(name));
    cboSeqInd_->setCurrentIndex(sName.empty() ? -1 : 0);
    // Set by hand to match the checked optAllSites_: setChecked does not emit clicked, so the
    // handlers below do not run for the initial state.
    cboSeqInd_->setEnabled(false);
    auto* options2 = new QVBoxLayout(frOption2);
    options2->addWidget(optAllSites_);
    options2->addWidget(optTargetSeq);
    options2->addWidget(cboSeqInd_);

    auto* cmdOK = Button("cmdOK", "OK", this);
    auto* cmdCancel = Button("cmdCancel", "Cancel", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frOption1);
    layout->addWidget(frOption2);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(optAllSites_, &QRadioButton::clicked, this, [this] { cboSeqInd_->setEnabled(false); });
    connect(optTargetSeq, &QRadioButton::clicked, this, [this] { cboSeqInd_->setEnabled(true); });
    connect(cmdHelp, &QPushButton::clicked, this, &frmAAEntropy::cmdHelp_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmAAEntropy::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmAAEntropy::cmdCancel_Click);
}

// Returns false on cancel, before any of the output arguments is written. sName must run parallel
// to sSeq, since the position chosen in the name list is passed on as ChosenSeqInd.
bool frmAAEntropy::GetAAEntropy(const std::vector<std::string>& sSeq, const std::vector<std::string>& sName,
                                long lNumSeq, long& lSeqLen, std::vector<double>& Entropy,
                                std::vector<double>& NumAAPerSite, bool& bAllSite, bool& bGroupedAA,
                                long& ChosenSeqInd, QWidget* parent) {
    frmAAEntropy window(sName, parent);
    window.exec();
    if (!window.accepted_) return false;
    bAllSite = window.bAllSite_;
    bGroupedAA = window.bGroupedAA_;
    ChosenSeqInd = window.ChosenSeqInd_;
    // The grouping flag comes before the site flag here, the reverse of this method's own
    // parameters; both are bool, so a swap would still compile.
    ComputeSiteEntropy(sSeq, lNumSeq, lSeqLen, bGroupedAA, bAllSite, ChosenSeqInd, Entropy, NumAAPerSite);
    return true;
}

void frmAAEntropy::cmdHelp_Click() {
    host().message(AAGroupLines() + kCrLf + "Entropy is based on the frequencies of these six groups.",
                   MsgButtons::OK, MsgIcon::Information, "Help");
}

// Picking the third name with the species option stores 2; with all sites 0 is stored, whatever
// the box shows.
void frmAAEntropy::cmdOK_Click() {
    bAllSite_ = optAllSites_->isChecked();
    bGroupedAA_ = optGrouped_->isChecked();
    // With all sites the target is not used; an empty list has none to give.
    ChosenSeqInd_ = bAllSite_ ? 0 : std::max(cboSeqInd_->currentIndex(), 0);
    accepted_ = true;
    accept();
}

// Leaves the choice members alone, as GetAAEntropy does not read them after a cancel.
void frmAAEntropy::cmdCancel_Click() {
    accepted_ = false;
    reject();
}

}  // namespace korvi::analysis::codonusage

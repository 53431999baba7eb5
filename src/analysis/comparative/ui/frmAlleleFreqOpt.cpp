/*
 * Asks how allele frequency data are to be analysed and hands the answers back through reference
 * arguments. GetAlleleFreqParam builds the dialog on the stack, runs it modally and reads the
 * controls after it has closed, so the widgets themselves hold the choices and done_ tells Run
 * from Cancel. The click handlers only show or hide options and check the number of data sets
 * before the window may close.
 */
#include "analysis/comparative/ui/frmAlleleFreqOpt.h"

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

#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/QtText.h"

namespace korvi::analysis::comparative {

using namespace named;

// Builds the controls and sets by hand the state the handlers would give them. NumLoci is kept
// because chkResample_Click needs it to refuse resampling.
frmAlleleFreqOpt::frmAlleleFreqOpt(std::int32_t NumLoci, QWidget* parent) : QDialog(parent), NumLoci_(NumLoci) {
    setObjectName("frmAlleleFreqOpt");
    setWindowTitle("Allele frequency data");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto* Frame1 = Frame("Frame1(0)", "Choose type of analysis", this);
    const char* tasks[] = {"Reconstructing phylogenetic trees", "Testing the molecular clock hypothesis",
                           "Dating divergence events"};
    auto* whatToDo = new QVBoxLayout(Frame1);
    // The position of a button is its meaning: GetAlleleFreqParam returns index + 1, so the dating
    // button, index 2, comes back as 3.
    for (int i = 0; i < 3; ++i) {
        optWhatToDo_[i] = Named(new QRadioButton(tasks[i], Frame1), ("optWhatToDo" + std::to_string(i)).c_str());
        whatToDo->addWidget(optWhatToDo_[i]);
    }
    optWhatToDo_[0]->setChecked(true);
    whatToDo->addWidget(Label("lblInfo", "", Frame1));

    auto* Frame2 = Frame("Frame2", "Phylogenetic methods", this);
    optMethod_[0] = Named(new QRadioButton("Distance-based method:", Frame2), "optMethod0");
    optMethod_[1] = Named(new QRadioButton("Maximum likelihood method", Frame2), "optMethod1");
    optMethod_[0]->setChecked(true);
    frDistOpt_ = Frame("frDistOpt", "Distance options", Frame2);
    cboGenDist_ = Named(new QComboBox(frDistOpt_), "cboGenDist");
    cboGenDist_->clear();
    // The order is part of the result, since the current index is returned as the distance code:
    // Reynolds gives 2.
    cboGenDist_->addItems({"Cavalli-Sforza", "Nei", "Reynolds", "Dsmm"});
    cboGenDist_->setCurrentIndex(0);
    chkResample_ = Check("chkResample", "&Resample", frDistOpt_);
    // Qt makes radio buttons exclusive among siblings, so this pair, parented to frDistOpt_, is
    // independent of the method pair in Frame2.
    optBootStrap_ = Named(new QRadioButton("&Bootstrap", frDistOpt_), "optBootStrap");
    optJackKnife_ = Named(new QRadioButton("&JackKnife", frDistOpt_), "optJackKnife");
    optBootStrap_->setChecked(true);
    lblNumofDatasets_ = Label("lblNumofDatasets", "&Number of data sets:", frDistOpt_);
    txtNumofDatasets_ = Box("txtNumofDatasets", "100", frDistOpt_);
    lblNumofDatasets_->setBuddy(txtNumofDatasets_);
    auto* distance = new QGridLayout(frDistOpt_);
    distance->addWidget(cboGenDist_, 0, 0, 1, 3);
    distance->addWidget(chkResample_, 1, 0);
    distance->addWidget(optBootStrap_, 1, 1);
    distance->addWidget(optJackKnife_, 1, 2);
    distance->addWidget(lblNumofDatasets_, 2, 0, 1, 2);
    distance->addWidget(txtNumofDatasets_, 2, 2);
    // Matches the unticked chkResample_; chkResample_Click shows these four later.
    for (QWidget* w : std::initializer_list<QWidget*>{optBootStrap_, optJackKnife_, lblNumofDatasets_, txtNumofDatasets_})
        w->hide();
    auto* methods = new QVBoxLayout(Frame2);
    methods->addWidget(optMethod_[0]);
    methods->addWidget(frDistOpt_);
    methods->addWidget(optMethod_[1]);

    auto* cmdCancel = Button("cmdCancel", "Cancel", this);
    cmdDone_ = Button("cmdDone", "Run", this);
    cmdDone_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    buttons->addWidget(cmdDone_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addWidget(Frame2);
    layout->addLayout(buttons);
    // Ties the window to its size hint, so it grows and shrinks as options are shown and hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The signal is clicked, which setChecked does not emit, so a handler can change a check box
    // without being called again.
    for (int i = 0; i < 2; ++i) connect(optMethod_[i], &QRadioButton::clicked, this, [this, i] { optMethod_Click(i); });
    connect(chkResample_, &QCheckBox::clicked, this, &frmAlleleFreqOpt::chkResample_Click);
    connect(cmdDone_, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdDone_Click(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool frmAlleleFreqOpt::GetAlleleFreqParam(bool& bDistance, std::int16_t& CavalliSforza0Nei1Reinolds2Dsmm3,
                                          std::int32_t& lNumResample, std::int16_t& Boot1Jack2, std::int32_t NumLoci,
                                          std::uint8_t& WhatToDo, QWidget* parent) {
    frmAlleleFreqOpt window(NumLoci, parent);
    window.exec();
    // Leaving before the first assignment is what keeps the caller's variables unchanged after
    // Cancel.
    if (!window.done_) return false;
    bDistance = window.optMethod_[0]->isChecked();
    CavalliSforza0Nei1Reinolds2Dsmm3 = static_cast<std::int16_t>(window.cboGenDist_->currentIndex());
    Boot1Jack2 = window.optBootStrap_->isChecked() ? 1 : 2;
    WhatToDo = 1;
    for (std::uint8_t i = 0; i < 3; ++i)
        if (window.optWhatToDo_[i]->isChecked()) {
            WhatToDo = static_cast<std::uint8_t>(i + 1);
            break;
        }
    // Zero means no resampling; Boot1Jack2 is set even then. The text is parsed a second time
    // here, but cmdDone_Click has already accepted the same text.
    lNumResample = window.chkResample_->isChecked() ? window.NumberOfDataSets() : 0;
    return true;
}

// Both ends are allowed: 1 and 100000 pass, 0 and 100001 are refused.
std::int32_t frmAlleleFreqOpt::NumberOfDataSets() const {
    return RequireTypedWhole(fromQString(txtNumofDatasets_->text()), "Number of data sets", 1, kMostDataSets);
}

void frmAlleleFreqOpt::optMethod_Click(int index) { frDistOpt_->setVisible(index == 0); }

void frmAlleleFreqOpt::chkResample_Click() {
    const bool checked = chkResample_->isChecked();
    // With a single locus the tick is taken back. The early return can skip the visibility loop
    // because the resampling controls were never shown.
    if (NumLoci_ == 1 && checked) {
        host().message("There is only one locus in the input data file. Bootstrapping and jackknifing requires at "
                       "least two loci.");
        chkResample_->setChecked(false);
        return;
    }
    for (QWidget* w :
         std::initializer_list<QWidget*>{optBootStrap_, optJackKnife_, lblNumofDatasets_, txtNumofDatasets_})
        w->setVisible(checked);
}

void frmAlleleFreqOpt::cmdDone_Click() {
    // A count that is not a whole number would reach the distance road as 0
    // replicates without a word: it is refused, and the window stays.
    if (chkResample_->isChecked()) NumberOfDataSets();
    // Reached only once the count has passed, so a refusal leaves Run enabled and done_ false.
    cmdDone_->setEnabled(false);
    done_ = true;
    accept();
}

}  // namespace korvi::analysis::comparative

/*
 * Asks for the window size and the site selection of a site-variability plot and returns them as
 * plain numbers; it computes nothing from the sequences. GetSiteVarParam builds the window, shows
 * it modally and writes the caller's arguments only after Go!. Each spin box is mirrored by a
 * label through a signal, and the results are read from those labels, so the connections must stay
 * in place for the choices to reach the caller.
 */
#include "phylo/saturation/ui/frmVarSubSite.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "phylo/saturation/ui/NamedWidget.h"

namespace korvi::phylo {

// lMaxNumResolved caps the minimum a user can ask for, while bIsAA changes only the wording of the
// first line. Go! and Cancel do no work beyond closing the window with their result.
frmVarSubSite::frmVarSubSite(bool bIsAA, std::int32_t lMaxNumResolved, QWidget* parent) : QDialog(parent) {
    setObjectName("frmVarSubSite");
    setWindowTitle("Variable substitution over sites");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* outer = new QVBoxLayout(this);
    auto* frOpt = Named(new QGroupBox(this), "frOpt");
    auto* layout = new QGridLayout(frOpt);
    layout->addWidget(Named(new QLabel("The sequences in KORVI's buffer is ", frOpt), "lblSeqType"), 0, 0);
    layout->addWidget(
        Named(new QLabel(bIsAA ? "amino acid." : "nucleotide.", frOpt), "lblSeqTypeText"), 0, 1, 1, 2);
    layout->addWidget(Named(new QLabel("Window size: ", frOpt), "lblWinSizeLable"), 1, 0);
    spnWinSize_ = Named(new QSpinBox(frOpt), "spnWinSize");
    spnWinSize_->setRange(1, 100);
    spnWinSize_->setValue(1);
    lblWinSize_ = Named(new QLabel("1", frOpt), "lblWinSize");
    layout->addWidget(spnWinSize_, 1, 1);
    layout->addWidget(lblWinSize_, 1, 2);

    auto* frGapHandling = Named(new QGroupBox("Option for site inclusion", frOpt), "frGapHandling");
    auto* sites = new QGridLayout(frGapHandling);
    optFullyResolved_ =
        Named(new QRadioButton("Analyze only fully resolved sites", frGapHandling), "optFullyResolved");
    optGapless_ = Named(new QRadioButton("Analyze only gap-free sites", frGapHandling), "optGapless");
    auto* optMinNumResolved =
        Named(new QRadioButton("Sites with resolved nuc/aa >=", frGapHandling), "optMinNumResolved");
    lblMinNumResolved_ = Named(new QLabel("4", frGapHandling), "lblMinNumResolved");
    udMinNumResolved_ = Named(new QSpinBox(frGapHandling), "udMinNumResolved");
    // Guards against a limit below 1, which would turn the range upside down; 0 gives the single
    // value 1.
    udMinNumResolved_->setRange(1, std::max(lMaxNumResolved, 1));
    udMinNumResolved_->setValue(4);
    // Qt clamps the starting 4 to the range, so with a limit of 3 the spin box holds 3. The signal
    // is not connected yet, so the label has to be set from the actual value here.
    lblMinNumResolved_->setText(QString::number(udMinNumResolved_->value()));
    sites->addWidget(optFullyResolved_, 0, 0, 1, 3);
    sites->addWidget(optGapless_, 1, 0, 1, 3);
    sites->addWidget(optMinNumResolved, 2, 0);
    sites->addWidget(lblMinNumResolved_, 2, 1);
    sites->addWidget(udMinNumResolved_, 2, 2);
    // One option is checked from the start, so GetSiteVarParam finds a valid choice even if the
    // user only presses Go!.
    optFullyResolved_->setChecked(true);
    layout->addWidget(frGapHandling, 2, 0, 1, 3);
    outer->addWidget(frOpt);

    auto* buttons = new QHBoxLayout;
    auto* cmdCancel = Named(new QPushButton("Cancel", this), "cmdCancel");
    auto* cmdGo = Named(new QPushButton("Go!", this), "cmdGo");
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdGo);
    outer->addLayout(buttons);
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // From here on each change of a spin box rewrites its label; without this the window size
    // would be returned as the label's starting 1.
    connect(spnWinSize_, &QSpinBox::valueChanged, this, [this](int v) { lblWinSize_->setText(QString::number(v)); });
    connect(udMinNumResolved_, &QSpinBox::valueChanged, this,
            [this](int v) { lblMinNumResolved_->setText(QString::number(v)); });
    connect(cmdGo, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool frmVarSubSite::GetSiteVarParam(bool bIsAA, std::int32_t& lMinNumResolved, std::int32_t& lWinSize,
                                    std::uint8_t& FullyResolved1Gapless2MinResolved3, QWidget* parent) {
    // The argument is passed by value, so the limit is used up before the chosen minimum
    // overwrites it: 12 on entry offers 1 to 12, and 4 comes back if the user leaves the box
    // alone.
    frmVarSubSite window(bIsAA, lMinNumResolved, parent);
    if (window.exec() != QDialog::Accepted) return false;
    lWinSize = window.lblWinSize_->text().toInt();
    // Set for all three site options, so a caller that passed a limit gets the spin box value back
    // even when the choice does not depend on it.
    lMinNumResolved = window.lblMinNumResolved_->text().toInt();
    // The third radio button has no member of its own: 3 is the answer when neither of the other
    // two is checked, which holds because the three share a parent and exclude one another.
    FullyResolved1Gapless2MinResolved3 = window.optFullyResolved_->isChecked() ? 1
                                         : window.optGapless_->isChecked()     ? 2
                                                                               : 3;
    if (FullyResolved1Gapless2MinResolved3 == 3) lMinNumResolved = window.udMinNumResolved_->value();
    return true;
}

}  // namespace korvi::phylo

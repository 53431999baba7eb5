#include "phylo/saturation/ui/frmSSPlot.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"
#include "foundation/ui/QtText.h"
#include "foundation/ui/frmMyMsgBox.h"
#include "phylo/saturation/ui/NamedWidget.h"

namespace korvi::phylo {

frmSSPlot::frmSSPlot(bool bCodonAllowed, QWidget* parent) : QDialog(parent), bCodonAllowed_(bCodonAllowed) {
    setObjectName("frmSSPlot");
    setWindowTitle("Ns & Nv versus Genetic Distance");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* outer = new QVBoxLayout(this);
    auto* frNucBased = Named(new QGroupBox(this), "frNucBased");
    auto* mode = new QVBoxLayout(frNucBased);
    optNucBased_ = Named(new QRadioButton("Nucleotide-based", frNucBased), "optNucBased");
    optCodonBased_ = Named(new QRadioButton("Codon-based", frNucBased), "optCodonBased");
    cboCodPos_ = Named(new QComboBox(frNucBased), "cboCodPos");
    mode->addWidget(optNucBased_);
    mode->addWidget(optCodonBased_);
    mode->addWidget(cboCodPos_);
    cboCodPos_->setVisible(false);
    outer->addWidget(frNucBased);

    outer->addWidget(Named(new QLabel("Genetic Distance", this), "lblGenDist"));
    cboGenDist_ = Named(new QComboBox(this), "cboGenDist");
    outer->addWidget(cboGenDist_);
    auto* shared = new QHBoxLayout;
    shared->addWidget(Named(new QLabel("Minimum N of shared sites", this), "lblMinShared"));
    txtMinShared_ = Named(new QLineEdit("20", this), "txtMinShared");
    txtMinShared_->setMaximumWidth(50);
    auto* cmdHelp = Named(new QPushButton("?", this), "cmdHelp");
    cmdHelp->setMaximumWidth(30);
    shared->addWidget(txtMinShared_);
    shared->addWidget(cmdHelp);
    outer->addLayout(shared);
    auto* buttons = new QHBoxLayout;
    auto* cmdCancel = Named(new QPushButton("Cancel", this), "cmdCancel");
    auto* cmdDone = Named(new QPushButton("Go!", this), "cmdDone");
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    buttons->addWidget(cmdDone);
    outer->addLayout(buttons);
    outer->setSizeConstraint(QLayout::SetFixedSize);

    for (const char* entry : {"JC69", "K80", "TN84", "F84", "TN93", "Lake94", "MLCompositeF84 (Slow)",
                              "MLCompositeTN93 (Slow)", "LSCompositeF84 (Slow)", "LSCompositeTN93 (Slow)", "GTR"})
        cboGenDist_->addItem(entry);
    cboGenDist_->setCurrentIndex(3);
    if (bCodonAllowed_) {
        for (const char* entry : {"Codon position 1", "Codon position 2", "Codon position 3", "All three"})
            cboCodPos_->addItem(entry);
        cboCodPos_->setCurrentIndex(2);
    }
    cboCodPos_->setEnabled(bCodonAllowed_);
    optCodonBased_->setEnabled(bCodonAllowed_);
    optNucBased_->setChecked(true);

    connect(optCodonBased_, &QRadioButton::clicked, this, [this] { cboCodPos_->setVisible(true); });
    connect(optNucBased_, &QRadioButton::clicked, this, [this] { cboCodPos_->setVisible(false); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] {
        GuardCommand([this] {
            MyMsgBox("Help",
                     "Given the following two sequences, the number of shared sites is 1:" + kCrLf + kCrLf +
                         "ACGTACGTACGTACGT----------------" + kCrLf + "---------------TACGTACGTACGTACGT" + kCrLf +
                         kCrLf + "It is meaningless to compute a genetic distance from such a pair," + kCrLf +
                         "so you should set 'Minimum N of shared sites' to be greater than 1" + kCrLf +
                         "(preferably much larger) to exclude such pairs.",
                     70, this);
        });
    });
    connect(cmdDone, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdDone_Click(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmSSPlot::cmdDone_Click() {
    GenDist_ = cboGenDist_->currentIndex();
    constexpr const char* kBox = "Minimum N of shared sites";
    constexpr double kMostShared = 2e9;
    const std::string text = fromQString(txtMinShared_->text());
    const double typed = RequireTypedNumber(text, kBox);
    // A count of sites: a fraction is refused naming it, never rounded.
    if (typed != std::floor(typed)) RequireTypedWhole(text, kBox, 2, static_cast<std::int32_t>(kMostShared));
    if (typed < 2) {
        host().message("Minimum number of shared sites should be at least 2", MsgButtons::OK, MsgIcon::Information);
        txtMinShared_->setText("20");
        txtMinShared_->setFocus();
        return;
    }
    if (typed > kMostShared) RequireTypedNumberIn(text, kBox, 2, kMostShared);  // refused, naming the range
    lMinSharedSites_ = static_cast<std::int32_t>(typed);
    bCodBased_ = optCodonBased_->isChecked();
    if (bCodBased_) {
        if (!bCodonAllowed_) {
            host().message("GraphSaturationCod" + kCrLf +
                               "The sequences in the buffer are not marked as protein-coding nucleotide sequences, "
                               "so the plot cannot be codon-based. Please choose \"Nucleotide-based\", or, if "
                               "they are protein-coding, click 'Sequences|Change Seq. Type' to mark them as codon "
                               "sequences first.",
                           MsgButtons::OK, MsgIcon::Information);
            return;
        }
        CodPos_ = static_cast<std::int16_t>(cboCodPos_->currentIndex());
    }
    accept();
}

bool frmSSPlot::SSPlotParam(std::int32_t& GenDist, bool& bCodBased, std::int16_t& CodPos,
                            std::int32_t& lMinSharedSites, QWidget* parent) {
    frmSSPlot window(bCodBased, parent);
    if (window.exec() != QDialog::Accepted) return false;
    GenDist = window.GenDist_;
    bCodBased = window.bCodBased_;
    if (window.bCodBased_) CodPos = window.CodPos_;
    lMinSharedSites = window.lMinSharedSites_;
    return true;
}

}  // namespace korvi::phylo

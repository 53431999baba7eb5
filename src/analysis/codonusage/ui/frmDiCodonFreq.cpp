#include "analysis/codonusage/ui/frmDiCodonFreq.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "foundation/ui/NamedControls.h"

namespace korvi::analysis::codonusage {

using namespace named;

frmDiCodonFreq::frmDiCodonFreq(QWidget* parent) : QDialog(parent) {
    setObjectName("frmDiCodonFreq");
    setWindowTitle("Di-codon frequencies");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto* frOutput = Frame("frOutput", "Output format", this);
    optMatOut_ = Named(new QRadioButton("Matrix output", frOutput), "optMatOut");
    auto* optColOut = Named(new QRadioButton("Column output", frOutput), "optColOut");
    optColOut->setChecked(true);
    auto* output = new QVBoxLayout(frOutput);
    output->addWidget(optMatOut_);
    output->addWidget(optColOut);
    chkStatOut_ = Check("chkStatOut", "Ouput significance test and association", this, true);

    auto* cmdRun = Button("cmdRun", "Run", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdRun);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frOutput);
    layout->addWidget(chkStatOut_);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdRun, &QPushButton::clicked, this, &frmDiCodonFreq::cmdRun_Click);
}

bool frmDiCodonFreq::AnaDiCodFreq(bool& bMatOut, bool& bStatOut, QWidget* parent) {
    frmDiCodonFreq window(parent);
    window.exec();
    if (!window.accepted_) return false;
    bMatOut = window.bMatOut_;
    bStatOut = window.bStatOut_;
    return true;
}

void frmDiCodonFreq::cmdRun_Click() {
    bMatOut_ = optMatOut_->isChecked();
    bStatOut_ = chkStatOut_->isChecked();
    accepted_ = true;
    accept();
}

}  // namespace korvi::analysis::codonusage

/*
 * Asks in a modal window for the settings of a simulated sequencing run and returns them through
 * reference arguments. GenLabSimulationParam decides from lSeqLen whether the frequency grid is in
 * use, fills the length box and runs the window; cmdDone_Click checks the entries one after
 * another and sets bAccepted_ when they pass. The values read sit in the fields until then, and
 * the arguments are written only after acceptance.
 */
#include "analysis/simulation/ui/frmSeqLabSimulation.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "analysis/simulation/ui/FreqGrid.h"
#include "analysis/simulation/ui/SimWindowParts.h"
#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/ui/NamedControls.h"

namespace korvi::analysis::simulation {

using namespace named;

// The starting texts 50, 100 and 500 repeat the field defaults; the length and the grid rows are
// filled by GenLabSimulationParam, which knows whether a sequence was given.
frmSeqLabSimulation::frmSeqLabSimulation(QWidget* parent) : QDialog(parent) {
    setObjectName("frmSeqLabSimulation");
    setWindowTitle("Simulation of genomic sequencing ");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto* frame = Frame("frGenLabSimulation", "", this);
    txtSeqLen_ = Box("txtSeqLen", "", frame);
    txtNumGenome_ = Box("txtNumGenome", "50", frame);
    txtNumClone_ = Box("txtNumClone", "100", frame);
    txtMeanFragLen_ = Box("txtMeanFragLen", "500", frame);
    auto* form = new QFormLayout(frame);
    form->addRow(Label("lblSeqLen", "Length of the sequence", frame), txtSeqLen_);
    form->addRow(Label("lblNumGenome", "Number of genomic copies", frame), txtNumGenome_);
    form->addRow(Label("lblNumClone", "Number of clones", frame), txtNumClone_);
    form->addRow(Label("lblMeanFragLen", "Mean fragment length", frame), txtMeanFragLen_);
    for (auto* box : {txtSeqLen_, txtNumGenome_, txtNumClone_, txtMeanFragLen_}) box->setAlignment(Qt::AlignRight);

    frFreq_ = Frame("frFreq", "Specify nuc. freq.", this);
    lstFreq_ = new FreqGrid(frFreq_);
    // Makes room for four rows, one for each nucleotide: with rows of 30 pixels and a frame of 1,
    // the height is 4 x 30 + 2 x 1 + 6 = 128.
    lstFreq_->setFixedHeight(4 * lstFreq_->verticalHeader()->defaultSectionSize() + 2 * lstFreq_->frameWidth() + 6);
    (new QVBoxLayout(frFreq_))->addWidget(lstFreq_);

    auto* cmdCancel = Button("cmdCancel", "Cancel", this);
    auto* cmdDone = Button("cmdDone", "OK", this);
    auto* columns = new QHBoxLayout;
    columns->addWidget(frame);
    columns->addWidget(frFreq_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(ButtonRow(cmdCancel, cmdDone));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdDone, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdDone_Click(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmSeqLabSimulation::cmdDone_Click() {
    // Each refusal sends the user back to the box at fault.
    auto refuse = [](QLineEdit* box, const std::string& text) {
        host().message(text, MsgButtons::OK, MsgIcon::Information);
        box->setFocus();
    };
    lNumGenome_ = BoxWholeNumber(txtNumGenome_, "Number of genomic copies", 1);
    lNumClone_ = BoxWholeNumber(txtNumClone_, "Number of clones", 1);
    // Three clones are the fewest accepted: 2 is refused, 3 passes. A refusal can leave new values
    // in the fields, which GenLabSimulationParam does not return while bAccepted_ is false.
    if (lNumClone_ <= 2)
        return refuse(txtNumClone_, "'Number of clone' = " + std::to_string(lNumClone_) +
                                        "? Should do a bit of more work, don't you agree?");
    lMeanFragmentLen_ = BoxWholeNumber(txtMeanFragLen_, "Mean fragment length", 1);
    if (lMeanFragmentLen_ <= 9)
        return refuse(txtMeanFragLen_, "You should choose a method, e.g., sonication or nebulization, that will shear "
                                       "DNA into larger pieces.");
    // The grid is read only when no sequence was given; otherwise dblNucFreq_ keeps its default
    // and is not returned.
    if (bEditFreq_) {
        dblNucFreq_ = lstFreq_->values();
        if (const std::string problem = FreqSumProblem(dblNucFreq_); !problem.empty()) {
            host().message(problem);
            return;
        }
    }
    lSeqLen_ = BoxWholeNumber(txtSeqLen_, "Length of the sequence", 1);
    bAccepted_ = true;
    accept();
}

bool frmSeqLabSimulation::GenLabSimulationParam(long& lSeqLen, long& lNumGenome, long& lNumClone,
                                                long& lMeanFragmentLen, std::vector<double>& dblFreqArray,
                                                QWidget* parent) {
    frmSeqLabSimulation window(parent);
    // A zero length means no sequence: the box then proposes 10000 and the grid opens with 0.25
    // for each base. With a length of, say, 4200 the box shows 4200 and the grid stays empty and
    // disabled. The other three numbers are not read on entry.
    window.bEditFreq_ = lSeqLen == 0;
    window.lSeqLen_ = lSeqLen == 0 ? 10000 : lSeqLen;
    window.txtSeqLen_->setText(QString::number(window.lSeqLen_));
    window.frFreq_->setEnabled(window.bEditFreq_);
    if (window.bEditFreq_) window.lstFreq_->setRows({"A", "C", "G", "T"}, {"0.25", "0.25", "0.25", "0.25"});
    window.exec();
    if (!window.bAccepted_) return false;
    lSeqLen = window.lSeqLen_;
    lNumGenome = window.lNumGenome_;
    lNumClone = window.lNumClone_;
    lMeanFragmentLen = window.lMeanFragmentLen_;
    // Left alone when a sequence was given, so the caller's frequencies survive.
    if (window.bEditFreq_) dblFreqArray = window.dblNucFreq_;
    return true;
}

}  // namespace korvi::analysis::simulation

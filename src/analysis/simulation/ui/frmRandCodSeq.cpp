/*
 * Runs a modal dialog that asks for the number, length and codon frequencies of random codon
 * sequences; it generates none itself. GetRndCodSeqParam copies the caller's values into the
 * window's members, calls Form_Load to show them and opens the window. cmdGo_Click checks the
 * boxes and moves them into the members, and the caller's arguments are written only if it has set
 * bAccepted_.
 */
#include "analysis/simulation/ui/frmRandCodSeq.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

#include "analysis/simulation/ui/FreqGrid.h"
#include "analysis/simulation/ui/SimWindowParts.h"
#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"
#include "foundation/ui/NamedControls.h"

namespace korvi::analysis::simulation {

using namespace named;

// Builds and connects the widgets but does not fill them: Form_Load needs members that
// GetRndCodSeqParam sets after construction.
frmRandCodSeq::frmRandCodSeq(QWidget* parent) : QDialog(parent) {
    setObjectName("frmRandCodSeq");
    setWindowTitle("Generate random codon sequences");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    txtNumSeq_ = Box("txtNumSeq", "10", this);
    const SeqLengthFrame lengths = MakeSeqLengthFrame(this);
    optSameAsInput_ = lengths.optSameAsInput;
    optSameLen_ = lengths.optSameLen;
    txtSeqLen_ = lengths.txtSeqLen;

    auto* frFreq = Frame("frFreq", "Frequencies to use", this);
    auto* freqGroup = new QButtonGroup(this);
    optFreq_[0] = GroupedOption("optFreq0", "Use equal frequency", frFreq, freqGroup);
    optFreq_[1] = GroupedOption("optFreq1", "Frequencies at 3 codon sites", frFreq, freqGroup);
    optFreq_[2] = GroupedOption("optFreq2", "Empirical codon frequencies", frFreq, freqGroup);
    optFreq_[2]->setChecked(true);
    auto* freqLayout = new QVBoxLayout(frFreq);
    for (auto* o : optFreq_) freqLayout->addWidget(o);

    chkAdd_ = Check("chkAdd", "Add to existing sequences", this);
    lstFreq_ = new FreqGrid(this);
    lstFreq_->setMinimumSize(180, 300);
    auto* cmdCancel = Button("cmdCancel", "Cancel", this);
    auto* cmdGo = Button("cmdGo", "Generate", this);

    auto* left = new QVBoxLayout;
    auto* number = new QHBoxLayout;
    number->addWidget(Label("lblNumSeq", "Number of sequences: ", this));
    number->addWidget(txtNumSeq_);
    left->addLayout(number);
    left->addWidget(lengths.frame);
    left->addWidget(frFreq);
    left->addWidget(chkAdd_);
    left->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addWidget(lstFreq_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(ButtonRow(cmdCancel, cmdGo));

    // The index is captured by value because the loop variable is gone when a click arrives.
    // setChecked does not send clicked, so byteFreqOption_ has to be set separately from the
    // selected button.
    for (int i = 0; i < 3; ++i) connect(optFreq_[i], &QRadioButton::clicked, this, [this, i] { optFreq_Click(i); });
    connect(cmdGo, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdGo_Click(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmRandCodSeq::Form_Load() {
    txtSeqLen_->setText(QString::number(lSeqLen_));
    // Limits the suggested number only: 2500 loaded sequences show as 1000, while lNumSeq_ keeps
    // 2500 until Generate reads the box.
    txtNumSeq_->setText(QString::number(lNumSeq_ > 1000 ? 1000 : lNumSeq_));
    FillCodFreqList(bNoInputData_);
    const bool input = !bNoInputData_;
    // Has to agree with the byteFreqOption_ given by GetRndCodSeqParam: 2 with data, 0 without.
    optFreq_[input ? 2 : 0]->setChecked(true);
    chkAdd_->setChecked(false);
    chkAdd_->setEnabled(input);
    optFreq_[1]->setEnabled(input);
    optFreq_[2]->setEnabled(input);
    optSameAsInput_->setEnabled(input);
    // Without data neither length option is selected, and cmdGo_Click then takes the length from
    // its box.
    if (input) optSameAsInput_->setChecked(true);
    else UncheckAll(optSameAsInput_->group());
}

// Fills the grid with one row for each of the 64 entries, so that row i stays codon i when the
// values are read back. Entries marked kNoFreq show the mark instead of a number. Frequencies from
// data are rounded to four decimals: 0.016393 becomes 0.0164.
void frmRandCodSeq::FillCodFreqList(bool bEqual) {
    std::vector<std::string> labels(sCodon_.begin(), sCodon_.end()), values;
    for (int i = 0; i < 64; ++i) {
        if (sCodon_[i] == FreqGrid::kNoFreq) values.push_back(FreqGrid::kNoFreq);
        else values.push_back(PlainNumberText(bEqual ? dblEqualFreq_ : std::round(dblCodFreq_[i] * 10000) / 10000));
    }
    lstFreq_->setRows(labels, values);
}

// Options 0 and 2 refill the grid, replacing typed values; option 1 leaves the grid as it is and
// only records the choice.
void frmRandCodSeq::optFreq_Click(int index) {
    if (index == 0) FillCodFreqList(true);
    else if (index == 2) FillCodFreqList(false);
    byteFreqOption_ = static_cast<std::uint8_t>(index);
}

void frmRandCodSeq::cmdGo_Click() {
    lNumSeq_ = CheckedSeqCount(txtNumSeq_);
    // Following the input lengths needs input, whatever the button says.
    bSeqLenSameAsInput_ = !bNoInputData_ && optSameAsInput_->isChecked();
    CheckedSeqLength(bSeqLenSameAsInput_, txtSeqLen_, lSeqLen_);
    const std::vector<double> values = lstFreq_->values();
    for (int i = 0; i < 64 && i < static_cast<int>(values.size()); ++i) dblCodFreq_[i] = values[i];
    // The tolerance of 0.01 leaves room for rounded entries: 61 codons at 0.0164 add up to 1.0004
    // and pass. A refusal keeps the window open.
    if (const std::string problem = FreqSumProblem(values); !problem.empty()) {
        host().message(problem);
        return;
    }
    bAddToExisting_ = chkAdd_->isChecked();
    // Set after the last check, since closing or cancelling the window must leave it unset.
    bAccepted_ = true;
    accept();
}

bool frmRandCodSeq::GetRndCodSeqParam(long& lNumSeq, bool& bSeqLenSameAsInput, long& lSeqLen,
                                      const std::array<std::string, 64>& SortedCodon, std::array<double, 64>& CodFreq,
                                      long lNumSense, std::uint8_t& EqualFreq0CPSite1Codon2, bool& bAddToExisting,
                                      QWidget* parent) {
    frmRandCodSeq window(parent);
    window.lNumSeq_ = lNumSeq;
    window.lSeqLen_ = lSeqLen;
    window.sCodon_ = SortedCodon;
    // With 61 sense codons 10000 / 61 is 163.93, rounded to 164, which gives 0.0164. The lower
    // limit of 1 prevents a division by zero.
    window.dblEqualFreq_ = std::round(10000.0 / std::max(1L, lNumSense)) / 10000;
    // A count of 0 means no loaded sequences; the window then starts with 10 sequences of length
    // 999, which is 333 whole codons.
    if (lNumSeq != 0) {
        window.byteFreqOption_ = 2;
        window.dblCodFreq_ = CodFreq;
        window.bNoInputData_ = false;
    } else {
        window.lNumSeq_ = 10;
        window.lSeqLen_ = 999;
        window.byteFreqOption_ = 0;
    }
    window.Form_Load();
    window.exec();
    if (!window.bAccepted_) return false;
    lNumSeq = window.lNumSeq_;
    lSeqLen = window.lSeqLen_;
    bAddToExisting = window.bAddToExisting_;
    // The caller's frequencies are replaced only for option 2. For the others they stay as they
    // were, and the option number tells the caller which kind to use.
    if (window.byteFreqOption_ == 2) CodFreq = window.dblCodFreq_;
    EqualFreq0CPSite1Codon2 = window.byteFreqOption_;
    bSeqLenSameAsInput = window.bSeqLenSameAsInput_;
    return true;
}

}  // namespace korvi::analysis::simulation

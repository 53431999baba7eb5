/*
 * Shows a modal window that asks for the number, length, type and residue frequencies of random
 * sequences and hands the answers back through reference arguments. GetRndSeqParam copies the
 * caller's input into the window's fields, Form_Load turns those fields into control states, and
 * the click handlers keep the frequency grid in step until cmdGo_Click reads everything back. The
 * arguments are written only when bAccepted_ is set, so leaving the window any other way changes
 * none of them. Form_Load has to come after the fields are filled, since the constructor leaves
 * the grid empty.
 */
#include "analysis/simulation/ui/frmRandSeq.h"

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

#include "analysis/simulation/ui/FreqGrid.h"
#include "analysis/simulation/ui/SimWindowParts.h"
#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/ui/NamedControls.h"
#include "tree/model/TreeText.h"

namespace korvi::analysis::simulation {

using namespace named;

namespace {

// The names pair by position with dblAAFreq_, so a change of order would show values beside the
// wrong residues.
const std::vector<std::string> kAANames{"Ala", "Arg", "Asn", "Asp", "Cys", "Gln", "Glu", "Gly", "His", "Ile",
                                        "Leu", "Lys", "Met", "Phe", "Pro", "Ser", "Thr", "Trp", "Tyr", "Val"};

}  // namespace

// Builds the controls and leaves the caller's values to Form_Load. The handlers hang on clicked,
// which Qt emits for user clicks and not for setChecked, so Form_Load can set the buttons without
// running them.
frmRandSeq::frmRandSeq(QWidget* parent) : QDialog(parent) {
    setObjectName("frmRandSeq");
    setWindowTitle("Generate random sequences");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto* typeGroup = new QButtonGroup(this);
    optSeqType0_ = GroupedOption("optSeqType0", "Nucleotide sequences", this, typeGroup);
    optSeqType1_ = GroupedOption("optSeqType1", "Amino acid sequences", this, typeGroup);
    optSeqType0_->setChecked(true);
    txtNumSeq_ = Box("txtNumSeq", "10", this);

    const SeqLengthFrame lengths = MakeSeqLengthFrame(this);
    optSameAsInput_ = lengths.optSameAsInput;
    optSameLen_ = lengths.optSameLen;
    txtSeqLen_ = lengths.txtSeqLen;

    auto* frFreq = Frame("frFreq", "", this);
    auto* freqGroup = new QButtonGroup(this);
    optFreq0_ = GroupedOption("optFreq0", "Use equal frequency", frFreq, freqGroup);
    optFreq1_ = GroupedOption("optFreq1", "Use frequencies in sequences", frFreq, freqGroup);
    optFreq1_->setChecked(true);
    lstFreq_ = new FreqGrid(frFreq);
    lstFreq_->setMinimumHeight(140);
    auto* freqLayout = new QVBoxLayout(frFreq);
    freqLayout->addWidget(optFreq0_);
    freqLayout->addWidget(optFreq1_);
    freqLayout->addWidget(lstFreq_);

    chkAdd_ = Check("chkAdd", "Add to existing sequences", this);
    auto* cmdCancel = Button("cmdCancel", "Cancel", this);
    auto* cmdGo = Button("cmdGo", "Generate", this);

    auto* top = new QGridLayout;
    top->addWidget(optSeqType0_, 0, 0);
    top->addWidget(optSeqType1_, 0, 1);
    top->addWidget(Label("lblNumSeq", "Number of sequences: ", this), 1, 0);
    top->addWidget(txtNumSeq_, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lengths.frame);
    layout->addWidget(frFreq);
    layout->addWidget(chkAdd_);
    layout->addLayout(ButtonRow(cmdCancel, cmdGo));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(optSeqType0_, &QRadioButton::clicked, this, [this] { optSeqType_Click(0); });
    connect(optSeqType1_, &QRadioButton::clicked, this, [this] { optSeqType_Click(1); });
    connect(optFreq0_, &QRadioButton::clicked, this, [this] { optFreq_Click(0); });
    connect(optFreq1_, &QRadioButton::clicked, this, [this] { optFreq_Click(1); });
    connect(optSameAsInput_, &QRadioButton::clicked, this, &frmRandSeq::optSameAsInput_Click);
    connect(cmdGo, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdGo_Click(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmRandSeq::Form_Load() {
    (bIsNucSeq_ ? optSeqType0_ : optSeqType1_)->setChecked(true);
    txtSeqLen_->setText(QString::number(lSeqLen_));
    // A large input is proposed as 1000 at most: with 2500 sequences loaded the box shows 1000,
    // and picking the same-as-input length puts 2500 in it through optSameAsInput_Click.
    txtNumSeq_->setText(QString::number(lNumSeq_ > 1000 ? 1000 : lNumSeq_));
    // byteInputKind_ is 1 for loaded amino acids, 2 for loaded nucleotides and 3 for nothing
    // loaded, so below 3 there are sequences whose frequencies can be used and to which new ones
    // can be added.
    const bool input = byteInputKind_ < 3;
    (input ? optFreq1_ : optFreq0_)->setChecked(true);
    chkAdd_->setChecked(input);
    chkAdd_->setEnabled(input);
    if (!input) {
        UncheckAll(optSameAsInput_->group());
        optSameAsInput_->setEnabled(false);
    }
    FillFreqList();
}

void frmRandSeq::FillFreqList() {
    const std::vector<double>& freq = bIsNucSeq_ ? dblNucFreq_ : dblAAFreq_;
    std::vector<std::string> labels = bIsNucSeq_ ? std::vector<std::string>{"A", "C", "G", "T"} : kAANames;
    std::vector<std::string> values;
    // The equal option changes only the text shown; the stored frequencies stay, so
    // optFreq_Click(1) can bring them back. The equal values add up to 1: 4 x 0.25 and 20 x 0.05.
    for (const double f : freq) values.push_back(bEqualFreq_ ? (bIsNucSeq_ ? "0.25" : "0.05") : tree::FormatFixed(f, 5));
    lstFreq_->setRows(labels, values);
}

void frmRandSeq::optSeqType_Click(int index) {
    bIsNucSeq_ = index == 0;
    // Only the loaded type has frequencies of its own. With amino acids loaded (kind 1) a switch
    // to nucleotides starts from 0.25 each, while a switch back keeps the loaded 20 values.
    if (bIsNucSeq_ && byteInputKind_ != 2) dblNucFreq_.assign(4, 0.25);
    if (!bIsNucSeq_ && byteInputKind_ > 1) dblAAFreq_.assign(20, 0.05);
    FillFreqList();
}

void frmRandSeq::optFreq_Click(int index) {
    bEqualFreq_ = index == 0;
    FillFreqList();
}

void frmRandSeq::optSameAsInput_Click() { txtNumSeq_->setText(QString::number(lNumInputSeq_)); }

void frmRandSeq::cmdGo_Click() {
    const long typed = CheckedSeqCount(txtNumSeq_);
    // The same-as-input length goes only with the input's own count. With 12 loaded and 10 typed,
    // Yes makes lNumSeq_ 12, and any other answer returns with the window still open.
    if (optSameAsInput_->isChecked()) {
        if (typed != lNumInputSeq_) {
            const std::string n = std::to_string(lNumInputSeq_);
            if (host().message("For the 'Sequence length' option, when you choose 'Same distribution as input seq.', "
                               "the number of sequences should be the same as the input sequences, i.e., " + n +
                                   ". Do you want to set the number of random sequences to " + n + "?",
                               MsgButtons::YesNo) != MsgResult::Yes)
                return;
        }
        lNumSeq_ = lNumInputSeq_;
    } else {
        lNumSeq_ = typed;
    }
    bIsNucSeq_ = optSeqType0_->isChecked();
    bSeqLenSameAsInput_ = !bNoInputData_ && optSameAsInput_->isChecked();
    CheckedSeqLength(bSeqLenSameAsInput_, txtSeqLen_, lSeqLen_);
    // The grid is read, not the stored vectors, so values typed by the user count. bIsNucSeq_ was
    // set above because it picks the vector that receives them, the same one GetRndSeqParam
    // returns.
    const std::vector<double> values = lstFreq_->values();
    (bIsNucSeq_ ? dblNucFreq_ : dblAAFreq_) = values;
    bAddToExisting_ = chkAdd_->isChecked();
    if (const std::string problem = FreqSumProblem(values); !problem.empty()) {
        host().message(problem);
        return;
    }
    bAccepted_ = true;
    accept();
}

bool frmRandSeq::GetRndSeqParam(long& lNumSeq, bool& bSeqLenSameAsInput, long& lSeqLen, bool& bIsNucSeq,
                                std::vector<double>& dblFreq, bool& bAddToExisting, QWidget* parent) {
    frmRandSeq window(parent);
    window.lNumInputSeq_ = lNumSeq;
    if (lNumSeq != 0) {
        window.lNumSeq_ = lNumSeq;
        window.lSeqLen_ = lSeqLen;
        window.bIsNucSeq_ = bIsNucSeq;
        window.bEqualFreq_ = false;
        window.bNoInputData_ = false;
        window.byteInputKind_ = bIsNucSeq ? 2 : 1;
        // Only the vector of the loaded type is overwritten, and the loop stops at the shorter of
        // the two, so missing values keep their equal default.
        std::vector<double>& own = bIsNucSeq ? window.dblNucFreq_ : window.dblAAFreq_;
        for (std::size_t i = 0; i < own.size() && i < dblFreq.size(); ++i) own[i] = dblFreq[i];
    }
    window.Form_Load();
    window.exec();
    // Cancel and the close button end exec without setting bAccepted_, so this return comes before
    // the first write to an argument.
    if (!window.bAccepted_) return false;
    lNumSeq = window.lNumSeq_;
    bSeqLenSameAsInput = window.bSeqLenSameAsInput_;
    lSeqLen = window.lSeqLen_;
    bIsNucSeq = window.bIsNucSeq_;
    dblFreq = bIsNucSeq ? window.dblNucFreq_ : window.dblAAFreq_;
    bAddToExisting = window.bAddToExisting_;
    return true;
}

}  // namespace korvi::analysis::simulation

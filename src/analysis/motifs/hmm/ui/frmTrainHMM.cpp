#include "analysis/motifs/hmm/ui/frmTrainHMM.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <limits>

#include "analysis/motifs/hmm/HMMInput.h"
#include "analysis/motifs/hmm/ui/HMMWindowParts.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "foundation/ui/FixedPitchFont.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/ProgressBarSink.h"
#include "foundation/ui/QtText.h"

namespace korvi::motifs {

using namespace named;

namespace {

// The trained values are shown in 22 characters with 9 decimals.
constexpr int kTrainedWidth = 22;
constexpr int kTrainedDecimals = 9;

QLineEdit* SequenceBox(const char* name, QWidget* parent) {
    QLineEdit* box = Box(name, "", parent);
    box->setFont(FixedPitchFont("Courier New", 8));
    box->setMaxLength(std::numeric_limits<int>::max());
    return box;
}

}  // namespace

frmTrainHMM::frmTrainHMM(const TrainingSequences& sequences, const std::string& stateCode,
                         const std::string& symbolCode, QWidget* parent)
    : QDialog(parent) {
    setObjectName("frmTrainHMM");
    setWindowTitle("Train Hidden Markov Model");
    auto* outer = new QVBoxLayout(this);

    HMMModelBoxes boxes;
    AddModelBoxes(*this, *outer, boxes);
    txtNumState_ = boxes.txtNumState;
    txtNumSymbol_ = boxes.txtNumSymbol;
    txtSortedState_ = boxes.txtSortedState;
    txtSortedSymbol_ = boxes.txtSortedSymbol;

    QGroupBox* frInputSequence = Frame(
        "frInputSequence",
        "Training sequences: (1) Aligned observed sequence of events and (2) known hidden states", this);
    auto* input = new QGridLayout(frInputSequence);
    txtOS_ = SequenceBox("txtOS", frInputSequence);
    txtHS_ = SequenceBox("txtHS", frInputSequence);
    input->addWidget(Label("lblOS", "(1)", frInputSequence), 0, 0);
    input->addWidget(txtOS_, 0, 1);
    input->addWidget(Label("lblHS", "(2)", frInputSequence), 1, 0);
    input->addWidget(txtHS_, 1, 1);
    outer->addWidget(frInputSequence);

    MSFlexGrid1_ = AddMatrixFrame(*this, *outer);
    QPushButton* cmdQuit = Button("cmdQuit", "Quit", this);
    cmdSaveMat_ = Button("cmdSaveMat", "Save matrices", this);
    QPushButton* cmdTrain = Button("cmdTrain", "Train", this);
    ProgressBar1_ = AddProgressAndButtons(*this, *outer, {cmdQuit, cmdSaveMat_, cmdTrain});

    connect(cmdQuit, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdTrain, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdTrain_Click(); }); });
    connect(cmdSaveMat_, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdSaveMat_Click(); }); });
    Form_Activate(sequences, stateCode, symbolCode);
}

void frmTrainHMM::Form_Activate(const TrainingSequences& sequences, const std::string& stateCode,
                                const std::string& symbolCode) {
    txtOS_->setText(toQString(sequences.observed));
    txtHS_->setText(toQString(sequences.hidden));
    txtNumState_->setText(QString::number(stateCode.size()));
    txtSortedState_->setText(toQString(stateCode));
    txtNumSymbol_->setText(QString::number(symbolCode.size()));
    txtSortedSymbol_->setText(toQString(symbolCode));
    cmdSaveMat_->setEnabled(false);
}

void frmTrainHMM::cmdTrain_Click() {
    HMMInputTexts texts;
    texts.numState = fromQString(txtNumState_->text());
    texts.numSymbol = fromQString(txtNumSymbol_->text());
    texts.stateCode = fromQString(txtSortedState_->text());
    texts.symbolCode = fromQString(txtSortedSymbol_->text());
    texts.observed = fromQString(txtOS_->text());
    texts.hidden = fromQString(txtHS_->text());
    HMMInputBoxes boxes;
    boxes.observed = "txtOS";
    const HMMInputCheck check = CheckTrainingInput(texts, boxes);
    const auto refuse = [this](const std::string& message, const std::string& focus) {
        host().message(message, MsgButtons::OK, MsgIcon::Information);
        if (auto* box = findChild<QWidget*>(QString::fromStdString(focus))) box->setFocus();
    };
    if (!check.passed) return refuse(check.message, check.focus);
    ProgressBarSink progress(ProgressBar1_);
    TrainingOutcome outcome =
        TrainHMMModel(check.stateCode, check.symbolCode, {check.observed, check.hidden}, progress);
    if (!outcome.model) return refuse(outcome.refusal, "txtHS");
    trained_ = std::move(outcome.model);
    ShapeHMMGrid(*MSFlexGrid1_, trained_->sStateCode, trained_->sSymbolCode);
    ShowHMMMatrices(*MSFlexGrid1_, trained_->dblTransProb, trained_->dblEmitProb, kTrainedWidth, kTrainedDecimals);
    cmdSaveMat_->setEnabled(true);
}

void frmTrainHMM::cmdSaveMat_Click() {
    if (!trained_) return;
    const std::string path = FileDialogPick("Save", "hmm", 2, "", "");
    if (path.empty()) return;
    GuardStep([&] { WriteHMMModelFile(path, *trained_); });
}

void frmTrainHMM::Train(QWidget* parent) {
    const std::string path = FileDialogPick("Open training data", "trHMM", 1, "", "");
    if (path.empty()) return;
    std::string text;
    if (GuardStep([&] { text = GetFileTextOrRaise(path); }) != StepResult::Done) return;
    std::optional<TrainingSequences> sequences = ReadTrainingText(text);
    if (!sequences) {
        host().message(kTrainingFileMessage, MsgButtons::OK, MsgIcon::Information);
        return;
    }
    // An empty sequence has no codes to train on.
    const struct {
        const std::string& seq;
        const char* which;
    } parts[] = {{sequences->observed, "first sequence (the observed symbols)"},
                 {sequences->hidden, "second sequence (the hidden states)"}};
    for (const auto& part : parts)
        if (part.seq.empty())
            Refuse(errnum::InvalidCall, "frmTrainHMM",
                   std::string("The ") + part.which + " of the training file is empty. Please give it its letters.",
                   "File: " + path);
    std::vector<std::int32_t> counts;
    std::int32_t number = 0;
    std::string stateCode, symbolCode;
    Str2SortedSymbol(sequences->observed, counts, number, symbolCode);
    Str2SortedSymbol(sequences->hidden, counts, number, stateCode);
    frmTrainHMM window(*sequences, stateCode, symbolCode, parent);
    window.exec();
}

}  // namespace korvi::motifs

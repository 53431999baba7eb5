/*
 * Collects the settings for reading training data in a modal dialog. The option chosen for the
 * negative group decides, through ShowNegativeSource, how the file and count controls are shown.
 * cmdRun_Click checks the typed count, copies the controls into the window's own fields and
 * accepts; GetTrainDataParam then passes those fields to its caller. File names are taken as
 * typed, without a check here.
 */
#include "analysis/motifs/perceptron/ui/frmInputTrainingData.h"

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
#include <limits>
#include <optional>

#include "analysis/motifs/perceptron/ui/PerceptronDialogParts.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"
#include "foundation/clsIni.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/QtText.h"

namespace korvi::motifs {

using namespace named;

frmInputTrainingData::frmInputTrainingData(QWidget* parent) : QDialog(parent) {
    setObjectName("frmInputTrainingData");
    setWindowTitle("Input training data");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(Label("lblPositive", "Sequence file for positive group:", this), 0, 0, 1, 2);
    txtPositive_ = Box("txtPositive", "", this);
    QPushButton* cmdBrowsePositive = Button("cmdBrowsePositive", "Browse", this);
    grid->addWidget(txtPositive_, 1, 0);
    grid->addWidget(cmdBrowsePositive, 1, 1);
    grid->addWidget(Label("lblSeqNeg", "Sequences for negative group:", this), 2, 0, 1, 2);
    optFileNegative_ = Named(new QRadioButton("From FASTA file", this), "optFileNegative");
    grid->addWidget(optFileNegative_, 3, 0, 1, 2);
    txtNegative_ = Box("txtNegative", "", this);
    cmdBrowseNegative_ = Button("cmdBrowseNegative", "Browse", this);
    grid->addWidget(txtNegative_, 4, 0);
    grid->addWidget(cmdBrowseNegative_, 4, 1);
    optReshuffleNegative_ =
        Named(new QRadioButton("By reshuffling seqs. in the positive group", this), "optReshuffleNegative");
    optRandomNegative_ = Named(
        new QRadioButton("Generate random sequences with the same frequencies as the positive group", this),
        "optRandomNegative");
    grid->addWidget(optReshuffleNegative_, 5, 0, 1, 2);
    grid->addWidget(optRandomNegative_, 6, 0, 1, 2);
    auto* numNeg = new QHBoxLayout;
    lblNumNeg_ = Label("lblNumNeg", "Number of random sequences:  ", this);
    txtNumNeg_ = Box("txtNumNeg", "", this);
    numNeg->addWidget(lblNumNeg_);
    numNeg->addWidget(txtNumNeg_);
    grid->addLayout(numNeg, 7, 0, 1, 2);
    chkClean_ = Check("chkClean", "Remove sequences in negative group shared with positive group", this);
    grid->addWidget(chkClean_, 8, 0, 1, 2);
    QLabel* info = Label("lblSeqLenInfo",
                         "Sequences shorter than the specified length will be omitted, and sequence longer than the "
                         "specified length will be trimmed.",
                         this);
    info->setWordWrap(true);
    grid->addWidget(info, 9, 0, 1, 2);
    outer->addLayout(grid);
    QGroupBox* frSeqType = Frame("frSeqType", "Sequence type", this);
    auto* type = new QHBoxLayout(frSeqType);
    // Radio buttons with the same parent exclude one another. Having the frame as parent keeps
    // these two apart from the three options for the negative group, which belong to the dialog;
    // otherwise choosing a sequence type would clear the chosen source.
    optNuc_ = Named(new QRadioButton("Nucleotide", frSeqType), "optNuc");
    type->addWidget(optNuc_);
    // No pointer is kept, as optNuc_ being unchecked already means amino acid.
    type->addWidget(Named(new QRadioButton("Amino acid", frSeqType), "optAA"));
    optNuc_->setChecked(true);
    outer->addWidget(frSeqType);
    QPushButton* cmdRun = AddCancelRunRow(*this, *outer);

    cmdBrowseNegative_->hide();
    // Set before the signals are connected, so ShowNegativeSource has to be called once by hand to
    // fit the controls to it.
    optReshuffleNegative_->setChecked(true);
    ShowNegativeSource();
    for (QRadioButton* option : {optFileNegative_, optReshuffleNegative_, optRandomNegative_})
        connect(option, &QRadioButton::toggled, this, [this](bool on) {
            // Switching sends toggled twice, from the option going off and from the one coming on;
            // acting only on the latter runs the update once.
            if (on) GuardCommand([this] { ShowNegativeSource(); });
        });
    connect(cmdBrowsePositive, &QPushButton::clicked, this, [this] { GuardCommand([this] { Browse(txtPositive_); }); });
    connect(cmdBrowseNegative_, &QPushButton::clicked, this,
            [this] { GuardCommand([this] { Browse(txtNegative_); }); });
    connect(cmdRun, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdRun_Click(); }); });
}

void frmInputTrainingData::ShowNegativeSource() {
    // The options exclude one another, so the last branch stands for random sequences.
    if (optFileNegative_->isChecked()) {
        txtNegative_->show();
        cmdBrowseNegative_->show();
        lblNumNeg_->hide();
        txtNumNeg_->hide();
    } else if (optReshuffleNegative_->isChecked()) {
        lblNumNeg_->hide();
        txtNumNeg_->hide();
        cmdBrowseNegative_->hide();
    } else {
        // The path is dropped here, so going back to the file option after this one starts with an
        // empty box.
        txtNegative_->clear();
        txtNegative_->hide();
        cmdBrowseNegative_->hide();
        lblNumNeg_->show();
        txtNumNeg_->show();
    }
}

// Both Browse buttons come here, each with its own box; what the file dialog returns replaces the
// text of that box.
void frmInputTrainingData::Browse(QLineEdit* box) {
    box->setText(toQString(FileDialogPick("Open file", "FAS,FASTA,ffn,fft,fsa,faa", 1, oIni().DefaultOpenDir(), "")));
}

void frmInputTrainingData::cmdRun_Click() {
    // The count is checked whichever source is chosen, and an empty box counts as 0.
    const std::string numNeg = fromQString(txtNumNeg_->text().trimmed());
    std::int32_t count = 0;
    if (!numNeg.empty()) {
        // "12" passes; "2.5" fails the floor test, "-1" the sign test and "3000000000" the upper
        // limit of 2147483647. Whether there is a number at all is tested first, because the later
        // tests read it.
        const std::optional<double> typed = FiniteNumber(numNeg);
        if (!typed || *typed < 0 || *typed > std::numeric_limits<std::int32_t>::max() ||
            *typed != std::floor(*typed)) {
            host().message(TypedRefusal(numNeg, "Number of random sequences", "a whole number of 0 or more"),
                           MsgButtons::OK, MsgIcon::Information);
            txtNumNeg_->setFocus();
            return;
        }
        // The tests above make this conversion exact.
        count = static_cast<std::int32_t>(*typed);
    }
    // The fields are set only from here on, so a refused count leaves them as they were.
    sFileYes_ = fromQString(txtPositive_->text().trimmed());
    if (optFileNegative_->isChecked()) {
        sFileNo_ = fromQString(txtNegative_->text().trimmed());
        source_ = 0;
    } else {
        sFileNo_.clear();
        // The source code is 0 for a file, 1 for reshuffling and 2 for random sequences. For the
        // last two the file name is cleared, so that no typed path goes out with them.
        source_ = optReshuffleNegative_->isChecked() ? 1 : 2;
    }
    lNumNeg_ = count;
    bRemove_ = chkClean_->isChecked();
    bIsNuc_ = optNuc_->isChecked();
    accept();
}

bool frmInputTrainingData::GetTrainDataParam(std::string& sFileYes, std::uint8_t& NegFile0Reshuffle1Random2,
                                             std::string& sFileNo, bool& bIsNuc, std::int32_t& lNumNeg,
                                             bool& bRemovePosFromNeg, QWidget* parent) {
    frmInputTrainingData window(parent);
    if (window.exec() != QDialog::Accepted) return false;
    sFileYes = window.sFileYes_;
    NegFile0Reshuffle1Random2 = window.source_;
    sFileNo = window.sFileNo_;
    bIsNuc = window.bIsNuc_;
    lNumNeg = window.lNumNeg_;
    bRemovePosFromNeg = window.bRemove_;
    return true;
}

}  // namespace korvi::motifs

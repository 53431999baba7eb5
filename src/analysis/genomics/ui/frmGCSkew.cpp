/*
 * Asks for the settings of a nucleotide skew analysis or of a Z-curve with one dialog that serves
 * both. GetGCSkewOpt and GetZCurveOpt open it modally in their mode; the constructor builds the
 * controls of both modes and hides those the mode has no use for. The click handlers keep
 * captions, suggested sizes and enabled controls in step. Go reads the typed numbers and stores a
 * filled option structure before it accepts, so after Cancel nothing has been stored.
 */
#include "analysis/genomics/ui/frmGCSkew.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/QtText.h"

namespace korvi::analysis::genomics {

using namespace named;

namespace {

// A whole number of at least `least` typed into the box beside the label,
// refused naming the label's caption.
std::int32_t WholeNumberIn(const QLineEdit& box, const QLabel& label, std::int32_t least) {
    // Reads the caption as it stands now, so a refusal uses the wording on the screen: " Window
    // size (bp):" becomes "Window size (bp)", and after a switch to codon positions "Window size
    // (NumCDS)".
    QString caption = label.text().trimmed();
    if (caption.endsWith(':')) caption.chop(1);
    return RequireTypedWhole(fromQString(box.text()), fromQString(caption), least,
                             std::numeric_limits<std::int32_t>::max());
}

// Window and step sizes in CDSs, from the number of CDSs in the buffer.
std::pair<std::int32_t, std::int32_t> CDSWindowDefaults(std::int32_t n) {
    if (n < 100) return {5, 2};
    if (n < 1000) return {10, 5};
    // 4000 CDSs give a window of 40 and a step of 20. From 400000 CDSs on the step stays at 2000
    // while the window keeps growing. At n = 1000 the result is 10 and 5, the same as in the class
    // below.
    return {n / 100, std::min(n / 200, 2000)};
}

}  // namespace

frmGCSkew::frmGCSkew(Mode mode, std::int32_t lSeqLen, const std::vector<std::string>& sSeqName, bool allowCDS,
                     QWidget* parent)
    : QDialog(parent), mode_(mode), lSeqLen_(lSeqLen), lNumSeq_(static_cast<std::int32_t>(sSeqName.size())) {
    setObjectName("frmGCSkew");
    setWindowTitle("Genomic GC Skew");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto* frOptions = Frame("frOptions", "", this);
    auto* lblSkewType = Label("lblSkewType", "Type of nucleotide skew", frOptions);
    cboSkewType_ = Named(new QComboBox(frOptions), "cboSkewType");
    cboSkewType_->addItems({"GC & AT skew", "TC & AG skew"});
    auto* lblChooseSeq = Label("lblChooseSeq", "Choose (highlight) a sequence below:", frOptions);
    lstSeq_ = Named(new QListWidget(frOptions), "lstSeq");
    for (const std::string& name : sSeqName) lstSeq_->addItem(toQString(name));
    // The first sequence is chosen from the start. An empty list has the current row -1, which
    // cmdGo_Click turns into 0.
    if (!sSeqName.empty()) lstSeq_->setCurrentRow(0);
    chkGraphOut_ = Check("chkGraphOut", "Graphic output", frOptions, true);
    chkCircular_ = Check("chkCircular", "Circular genome", frOptions);
    lblStart_ = Label("lblStart", "Start at", frOptions);
    txtStart_ = Box("txtStart", "1", frOptions);
    lblWinSize_ = Label("lblWinSize", " Window size (bp):", frOptions);
    txtWinSize_ = Box("txtWinSize", "10000", frOptions);
    lblStepSize_ = Label("lblStepSize", "Step length (bp):", frOptions);
    txtStepSize_ = Box("txtStepSize", "1000", frOptions);
    for (QLineEdit* box : {txtStart_, txtWinSize_, txtStepSize_}) box->setAlignment(Qt::AlignRight);

    // Radio buttons with the same parent exclude each other, so each group needs its own frame; in
    // a shared one, choosing an X axis would clear the window size choice.
    frWinsize_ = Frame("frWinsize", "Window size", frOptions);
    optWinSizeFixed_ = Named(new QRadioButton("Fixed", frWinsize_), "optWinSizeFixed");
    optOptimalWinsizeGC_ = Named(new QRadioButton("by GC skew", frWinsize_), "optOptimalWinsizeGC");
    optOptimalWinsizeAT_ = Named(new QRadioButton("by AT skew", frWinsize_), "optOptimalWinsizeAT");
    optOptimalWinsizeGC_->setChecked(true);
    auto* winsizeRow = new QHBoxLayout(frWinsize_);
    for (QRadioButton* b : {optWinSizeFixed_, optOptimalWinsizeGC_, optOptimalWinsizeAT_}) winsizeRow->addWidget(b);

    frXaxis_ = Frame("frXaxis", "X axis", frOptions);
    optMidWin_ = Named(new QRadioButton("Mid-window", frXaxis_), "optMidWin");
    auto* optWinStart = Named(new QRadioButton("Window start", frXaxis_), "optWinStart");
    optMidWin_->setChecked(true);
    auto* xRow = new QHBoxLayout(frXaxis_);
    xRow->addWidget(optMidWin_);
    xRow->addWidget(optWinStart);

    chkChooseCP_ = Check("chkChooseCP", "Choose codon position to use", frOptions);
    // Without this box the codon position frame stays disabled, so codon positions can be chosen
    // only for a skew of sequences the user has confirmed to be CDSs.
    chkChooseCP_->setEnabled(mode == Mode::Skew && allowCDS);
    frCodonPos_ = Frame("frCodonPos", "Use codon position", frOptions);
    auto* cpRow = new QHBoxLayout(frCodonPos_);
    // In a button caption && shows a single &, as one alone would mark a shortcut key. The order
    // matters: cmdGo_Click takes the position in optCP_ plus 1 as the choice.
    for (const char* caption : {"1", "2", "3", "1&&2"}) {
        auto* b = new QRadioButton(caption, frCodonPos_);
        b->setObjectName(QString("optCP%1").arg(optCP_.size()));
        optCP_.push_back(b);
        cpRow->addWidget(b);
    }
    // The third codon position is the starting choice, though the frame stays disabled until
    // chkChooseCP is ticked.
    optCP_[2]->setChecked(true);
    frCodonPos_->setEnabled(false);

    auto* grid = new QGridLayout(frOptions);
    int row = 0;
    grid->addWidget(lblSkewType, row, 0);
    grid->addWidget(cboSkewType_, row++, 1);
    grid->addWidget(lblChooseSeq, row++, 0, 1, 2);
    grid->addWidget(lstSeq_, row++, 0, 1, 2);
    grid->addWidget(chkGraphOut_, row, 0);
    grid->addWidget(chkCircular_, row++, 1);
    grid->addWidget(lblStart_, row, 0);
    grid->addWidget(txtStart_, row++, 1);
    grid->addWidget(lblWinSize_, row, 0);
    grid->addWidget(txtWinSize_, row++, 1);
    grid->addWidget(lblStepSize_, row, 0);
    grid->addWidget(txtStepSize_, row++, 1);
    grid->addWidget(frWinsize_, row++, 0, 1, 2);
    grid->addWidget(frXaxis_, row++, 0, 1, 2);
    grid->addWidget(chkChooseCP_, row++, 0, 1, 2);
    grid->addWidget(frCodonPos_, row++, 0, 1, 2);

    auto* cmdCancel = Button("cmdCancel", "Cancel", this);
    auto* cmdGo = Button("cmdGo", "Go!", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdGo);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frOptions);
    layout->addLayout(buttons);

    const bool skewMode = mode == Mode::Skew;
    lblSkewType->setVisible(skewMode);
    cboSkewType_->setVisible(skewMode);
    for (QWidget* w : std::initializer_list<QWidget*>{lblWinSize_, txtWinSize_, lblStepSize_, txtStepSize_, frWinsize_,
                                                      frXaxis_, chkChooseCP_, frCodonPos_})
        w->setVisible(skewMode);
    // Hidden in both modes at first; chkCircular_Click brings the start box up, and only for a
    // Z-curve.
    lblStart_->setVisible(false);
    txtStart_->setVisible(false);
    // Replaces the 10000 and 1000 put into the boxes above by sizes that fit the sequence.
    if (skewMode) SetSizesFromLength();

    // activated and clicked come from the user's actions alone, so the setChecked and
    // setCurrentRow calls above set off none of these handlers.
    connect(cboSkewType_, &QComboBox::activated, this, [this] { cboSkewType_Click(); });
    connect(chkCircular_, &QCheckBox::clicked, this, [this] { chkCircular_Click(); });
    connect(chkChooseCP_, &QCheckBox::clicked, this, [this] { chkChooseCP_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdGo, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdGo_Click(); }); });
    // Keeps the dialog at the size its layout asks for, so it grows and shrinks by itself when the
    // start row appears or goes.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void frmGCSkew::SetSizesFromLength() {
    // A length of 50000 gives a window of 500 and a step of 250; 1000000 gives 10000 and a step
    // held at 2000 instead of 5000. At exactly 1000 the division gives 10 and 5, the fixed sizes
    // used for shorter sequences.
    if (lSeqLen_ >= 1000) {
        txtWinSize_->setText(QString::number(lSeqLen_ / 100));
        txtStepSize_->setText(QString::number(std::min(lSeqLen_ / 200, 2000)));
    } else {
        txtWinSize_->setText("10");
        txtStepSize_->setText("5");
    }
}

// Changes captions only. The two buttons keep their checked state and their codes 1 and 2 in
// WinSize012, whichever skew type they are named after.
void frmGCSkew::cboSkewType_Click() {
    const bool gc = cboSkewType_->currentIndex() == 0;
    optOptimalWinsizeGC_->setText(gc ? "by GC skew" : "by CT skew");
    optOptimalWinsizeAT_->setText(gc ? "by AT skew" : "by GA skew");
}

void frmGCSkew::chkCircular_Click() {
    if (mode_ != Mode::ZCurve) return;
    lblStart_->setVisible(chkCircular_->isChecked());
    txtStart_->setVisible(chkCircular_->isChecked());
}

// Switches the unit of both sizes between bases and whole CDSs. A number in one unit means nothing
// in the other, so the boxes get new suggestions and whatever was typed is lost. The sequence list
// is disabled while codon positions are in use.
void frmGCSkew::chkChooseCP_Click() {
    const bool cds = chkChooseCP_->isChecked();
    lstSeq_->setEnabled(!cds);
    frCodonPos_->setEnabled(cds);
    if (cds) {
        lblWinSize_->setText("Window size (NumCDS):");
        lblStepSize_->setText("Step size (NumCDS):");
        // With 2500 sequences this suggests a window of 25 CDSs and a step of 12.
        const auto [win, step] = CDSWindowDefaults(lNumSeq_);
        txtWinSize_->setText(QString::number(win));
        txtStepSize_->setText(QString::number(step));
    } else {
        lblWinSize_->setText("Window size (bp):");
        lblStepSize_->setText("Step size (bp):");
        SetSizesFromLength();
    }
}

// Fills a local structure and stores it only after every box has been read, so a refused number
// leaves the stored options empty and the dialog not accepted.
void frmGCSkew::cmdGo_Click() {
    if (mode_ == Mode::ZCurve) {
        ZCurveOptions o;
        // Read even while the start box is hidden; it then holds the 1 it was made with or the
        // last number typed.
        o.lStart = WholeNumberIn(*txtStart_, *lblStart_, 1);
        o.lSeqInd = std::max(lstSeq_->currentRow(), 0);
        o.bGraphicOut = chkGraphOut_->isChecked();
        o.bCircular = chkCircular_->isChecked();
        zCurve_ = o;
        accept();
        return;
    }
    GCSkewOptions o;
    o.bChooseCP = chkChooseCP_->isChecked();
    // A window needs at least 2 units and a step at least 1; the units are bases, or CDSs when
    // bChooseCP is set.
    o.lWinSize = WholeNumberIn(*txtWinSize_, *lblWinSize_, 2);
    o.lStepSize = WholeNumberIn(*txtStepSize_, *lblStepSize_, 1);
    o.lSeqInd = std::max(lstSeq_->currentRow(), 0);
    // 0 is a fixed window, 1 the first and 2 the second of the two "by skew" choices.
    o.WinSize012 = optWinSizeFixed_->isChecked() ? 0 : optOptimalWinsizeGC_->isChecked() ? 1 : 2;
    o.bGraphicOut = chkGraphOut_->isChecked();
    o.bCircular = chkCircular_->isChecked();
    o.bMidWinForX = optMidWin_->isChecked();
    // Buttons 1, 2, 3 and "1&2" give 1 to 4, so the starting choice gives 3. The value is filled
    // in even when bChooseCP is off, and counts only together with that flag.
    for (std::size_t i = 0; i < optCP_.size(); ++i)
        if (optCP_[i]->isChecked()) {
            o.CP1234 = static_cast<std::int32_t>(i) + 1;
            break;
        }
    // The order of the combo box items is the code: 0 for GC & AT, 1 for TC & AG.
    o.GC0TC1 = static_cast<std::uint8_t>(cboSkewType_->currentIndex());
    skew_ = o;
    accept();
}

std::optional<GCSkewOptions> frmGCSkew::GetGCSkewOpt(std::int32_t lSeqLen, std::int32_t lNumSeq,
                                                     const std::vector<std::string>& sSeqName, QWidget* parent) {
    const std::vector<std::string> names(sSeqName.begin(),
                                         sSeqName.begin() + std::clamp<std::size_t>(lNumSeq, 0, sSeqName.size()));
    // The tests run from left to right, so the question is put only for more than 10 sequences
    // whose first name holds a '|'. In other cases, or on a No, the codon position box stays
    // disabled.
    const bool allowCDS = lNumSeq > 10 && !names.empty() && names[0].find('|') != std::string::npos &&
                          host().message("Are sequences in KORVI coding sequences (CDSs) extracted by KORVI?",
                                         MsgButtons::YesNo) == MsgResult::Yes;
    frmGCSkew window(Mode::Skew, lSeqLen, names, allowCDS, parent);
    // The result of exec() is not needed: only Go fills the options, so Cancel and the close
    // button both leave them empty.
    window.exec();
    return window.skewOptions();
}

std::optional<ZCurveOptions> frmGCSkew::GetZCurveOpt(std::int32_t lSeqLen, std::int32_t lNumSeq,
                                                     const std::vector<std::string>& sSeqName, QWidget* parent) {
    const std::vector<std::string> names(sSeqName.begin(),
                                         sSeqName.begin() + std::clamp<std::size_t>(lNumSeq, 0, sSeqName.size()));
    // A Z-curve has no choice of codon positions, so allowCDS is false and the question about CDSs
    // is not asked.
    frmGCSkew window(Mode::ZCurve, lSeqLen, names, false, parent);
    window.exec();
    return window.zCurveOptions();
}

}  // namespace korvi::analysis::genomics

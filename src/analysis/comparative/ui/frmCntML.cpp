/*
 * Collects the settings of a maximum likelihood run on gene frequencies or continuous characters,
 * runs it from the dialog and appends the report to the caller's text box. RunCntML parses the
 * input first and opens the window only if that succeeds. The first show event picks the input
 * mode from the data and fills the outgroup list; after that the handlers keep dependent controls
 * in step. Run gathers the controls into a new parameter set, prepares the data and computes under
 * a guard, and the window closes by itself only when the run has finished.
 */
#include "analysis/comparative/ui/frmCntML.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include "analysis/comparative/CntMLRun.h"
#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/ProgressBarSink.h"
#include "foundation/ui/QtText.h"
#include "seqio/buffer/OpenSeqFile.h"

namespace korvi::analysis::comparative {

using namespace named;

namespace {

QRadioButton* Option(const std::string& name, const QString& caption, QWidget* parent) {
    return Named(new QRadioButton(caption, parent), name.c_str());
}

std::int16_t Checked(const QCheckBox* box) { return box->isChecked() ? 1 : 0; }

constexpr std::int32_t kMostCntMLDataSets = 100000;

// Throws the refusal to its caller, so it has to be called under a guard, as cmdGo_Click does.
std::int32_t NumberOfDataSets(const QLineEdit* box) {
    return RequireTypedWhole(fromQString(box->text()), "Number of data sets", 1, kMostCntMLDataSets);
}

// A name as the outgroup list shows it: a very long one is cut (on a
// character boundary), since Qt lays out an item's whole text, which takes
// seconds and hundreds of megabytes for a name of millions of letters.
QString ListedName(const std::string& name) {
    // Counted in bytes, not letters; the three dots come on top. Shortened names may look alike,
    // which does no harm because the outgroup is taken by list position and not by text.
    constexpr std::size_t kShown = 40;
    if (name.size() <= kShown) return toQString(name);
    // A UTF-8 continuation byte has the top bits 10. If the first byte to be dropped is one, the
    // cut would split a character, so it moves back to that character's lead byte. With a two-byte
    // letter at bytes 39 and 40, cut goes from 40 to 39 and the whole letter is left out.
    std::size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return toQString(name.substr(0, cut) + "...");
}

}  // namespace

// Adds text after whatever the box already shows. Carriage returns are removed from a copy, so a
// CR LF pair becomes one line break. The first cursor move matters because insertPlainText writes
// at the cursor and replaces a selection; moving to the end also drops any selection the user had
// made.
void AppendToDisplay(QTextEdit* rtf, const std::string& text) {
    std::string shown = text;
    std::erase(shown, '\r');
    rtf->moveCursor(QTextCursor::End);
    rtf->insertPlainText(toQString(shown));
    rtf->moveCursor(QTextCursor::End);
}

// Takes the parsed data over by move and keeps it for the life of the window. The text box is only
// borrowed and must outlive the dialog. The input mode and the outgroup list are not set here but
// in Form_Activate, when the window is first shown.
frmCntML::frmCntML(CntMLData data, bool bAlleleFreq, QTextEdit* rtf, QWidget* parent)
    : QDialog(parent), data_(std::move(data)), bAlleleFreq_(bAlleleFreq), rtf_(rtf) {
    setObjectName("frmCntML");
    setWindowTitle(kCntMLCaption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto* fraInput = Frame("fraInput", "Input format settings", this);
    optContchar_[0] = Option("optContchar0", "Gene &Frequencies mode.", fraInput);
    optContchar_[1] = Option("optContchar1", "&Continuous characters mode.", fraInput);
    chkAll_ = Check("chkAll", " Input file has &All alleles at each locus.", fraInput);
    chkAll_->setEnabled(false);
    auto* input = new QVBoxLayout(fraInput);
    input->addWidget(optContchar_[0]);
    input->addWidget(chkAll_);
    input->addWidget(optContchar_[1]);

    auto* fraUsertree = Frame("fraUsertree", "User tree settings", this);
    optUsertree_[0] = Option("optUsertree0", "&Search for best tree.", fraUsertree);
    chkGlobal_ = Check("chkGlobal", "&Global rearrangements.", fraUsertree);
    chkRandum_ = Check("chkRandum", "&Randomize input order of species.", fraUsertree);
    lblJumblePrompt_ = Label("lblJumblePrompt", "&Jumble times:", fraUsertree);
    lblJumbleTimes_ = Label("lblJumbleTimes", "1", fraUsertree);
    vscJumbleTimes_ = Named(new QSpinBox(fraUsertree), "vscJumbleTimes");
    // The label beside the box starts at "1" to agree with this value, since the connection that
    // updates it is made later.
    vscJumbleTimes_->setRange(1, 10);
    vscJumbleTimes_->setValue(1);
    lblJumblePrompt_->setBuddy(vscJumbleTimes_);
    optUsertree_[1] = Option("optUsertree1", "&Use user trees in input.", fraUsertree);
    chkUserTreeLength_ = Check("chkUserTreeLength", "Use &Lengths from user trees.", fraUsertree);
    chkUserTreeLength_->setEnabled(false);
    auto* jumble = new QHBoxLayout;
    jumble->addSpacing(20);
    jumble->addWidget(lblJumblePrompt_);
    jumble->addWidget(lblJumbleTimes_);
    jumble->addWidget(vscJumbleTimes_);
    jumble->addStretch();
    auto* usertree = new QVBoxLayout(fraUsertree);
    usertree->addWidget(optUsertree_[0]);
    usertree->addWidget(chkGlobal_);
    usertree->addWidget(chkRandum_);
    usertree->addLayout(jumble);
    usertree->addWidget(optUsertree_[1]);
    usertree->addWidget(chkUserTreeLength_);
    // Hidden to agree with the unticked chkRandum_; chkRandum_Click decides from then on.
    for (QWidget* w : std::initializer_list<QWidget*>{lblJumblePrompt_, lblJumbleTimes_, vscJumbleTimes_}) w->hide();

    auto* fraOutgroupno = Frame("fraOutgroupno", "Choose Out Group Root ", this);
    chkOutGroup_ = Check("chkOutGroup", "&OutGroup Root .", fraOutgroupno);
    auto* Label1 = Label("Label1", "Choose OutGrou&p:", fraOutgroupno);
    cboOutGroup_ = Named(new QComboBox(fraOutgroupno), "cboOutGroup");
    cboOutGroup_->setEnabled(false);
    cboOutGroup_->setMinimumContentsLength(12);
    Label1->setBuddy(cboOutGroup_);
    auto* outgroup = new QGridLayout(fraOutgroupno);
    outgroup->addWidget(chkOutGroup_, 0, 0, 1, 2);
    outgroup->addWidget(Label1, 1, 0);
    outgroup->addWidget(cboOutGroup_, 1, 1);

    auto* Frame1 = Frame("Frame1", "Resampling methods", this);
    chkResample_ = Check("chkResample", "&Resample", Frame1);
    optBootStrap_ = Option("optBootStrap", "&Bootstrap", Frame1);
    optJackKnife_ = Option("optJackKnife", "&JackKnife", Frame1);
    // Preselected so that one of the two methods is chosen as soon as resampling is ticked.
    optBootStrap_->setChecked(true);
    lblNumofDatasets_ = Label("lblNumofDatasets", "&Number of data sets:", Frame1);
    txtNumofDatasets_ = Box("txtNumofDatasets", "100", Frame1);
    lblNumofDatasets_->setBuddy(txtNumofDatasets_);
    auto* resampling = new QGridLayout(Frame1);
    resampling->addWidget(chkResample_, 0, 0);
    resampling->addWidget(optBootStrap_, 0, 1);
    resampling->addWidget(optJackKnife_, 0, 2);
    resampling->addWidget(lblNumofDatasets_, 1, 0, 1, 2);
    resampling->addWidget(txtNumofDatasets_, 1, 2);
    for (QWidget* w : std::initializer_list<QWidget*>{optBootStrap_, optJackKnife_, lblNumofDatasets_, txtNumofDatasets_})
        w->hide();

    ProgressBar1_ = Named(new QProgressBar(this), "ProgressBar1");
    ProgressBar1_->setValue(0);
    auto* cmdCancel = Button("cmdCancel", "&Cancel !", this);
    cmdGo_ = Button("cmdGo", "Run", this);
    cmdGo_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    buttons->addWidget(cmdGo_);

    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(fraInput);
    left->addWidget(fraUsertree);
    auto* right = new QVBoxLayout;
    right->addWidget(fraOutgroupno);
    right->addWidget(Frame1);
    right->addStretch();
    columns->addLayout(left);
    columns->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(ProgressBar1_);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // These handlers answer clicked, which a call to setChecked does not emit; code that sets a
    // button must call the handler itself, as Form_Activate does. Changing the input mode reads
    // the species names again, so that handler is run under a guard.
    for (int i = 0; i < 2; ++i) {
        connect(optContchar_[i], &QRadioButton::clicked, this, [this, i] { GuardCommand([this, i] { optContchar_Click(i); }); });
        connect(optUsertree_[i], &QRadioButton::clicked, this, [this, i] { optUsertree_Click(i); });
    }
    connect(chkRandum_, &QCheckBox::clicked, this, &frmCntML::chkRandum_Click);
    // Unlike clicked, valueChanged also follows setValue, so the label is corrected too when
    // chkRandum_Click puts the count back to 1.
    connect(vscJumbleTimes_, &QSpinBox::valueChanged, this,
            [this](int value) { lblJumbleTimes_->setText(QString::number(value)); });
    connect(chkOutGroup_, &QCheckBox::clicked, this, &frmCntML::chkOutGroup_Click);
    connect(chkResample_, &QCheckBox::clicked, this, &frmCntML::chkResample_Click);
    connect(cmdGo_, &QPushButton::clicked, this, &frmCntML::cmdGo_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmCntML::RunCntML(std::string& sFileStr, QTextEdit* rtf, bool bAlleleFreq, QWidget* parent) {
    CntMLData data;
    std::string message;
    // On failure the message replaces the contents of the box, whereas a report is appended to
    // them, and no window opens.
    if (!ReadCntMLText(sFileStr, data, message, seqio::sSeqFile())) {
        rtf->setPlainText(toQString(message));
        return;
    }
    // data is moved from here on and must not be read again. The result of exec is not needed,
    // because cmdGo_Click delivers the report itself.
    frmCntML window(std::move(data), bAlleleFreq, rtf, parent);
    window.exec();
}

// A dialog can receive more than one show event. The flag lets the set-up run on the first one
// only, so later ones do not reset what the user has chosen.
void frmCntML::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (activated_) return;
    activated_ = true;
    Form_Activate();
}

// Brings the controls to their starting state and calls the handlers that setChecked does not
// trigger. The data decide which mode is checked, while bAlleleFreq_ decides which of the two
// buttons can be clicked.
void frmCntML::Form_Activate() {
    optUsertree_[0]->setChecked(true);
    optUsertree_Click(0);
    chkResample_->setChecked(false);
    const int mode = DetectGeneFrequencies(data_) ? 0 : 1;
    optContchar_[mode]->setChecked(true);
    optContchar_[0]->setEnabled(bAlleleFreq_);
    optContchar_[1]->setEnabled(!bAlleleFreq_);
    // If the names cannot be read the window has to close, but this runs inside showEvent, before
    // exec has entered its event loop. The queued call waits until that loop is running and can be
    // ended by reject.
    if (GuardStep([&] { optContchar_Click(mode); }) != StepResult::Done)
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

// Switches the input mode, 0 for gene frequencies and 1 for continuous characters, and rebuilds
// the outgroup list for it. The list is cleared before the names are read, so a failure there
// leaves it empty and not filled with the old mode's names. Items must stay in the order of
// data_.names, because cmdGo_Click turns the position into a species number.
void frmCntML::optContchar_Click(int index) {
    param_.iContChar = static_cast<std::int16_t>(index);
    chkAll_->setEnabled(index == 0);
    cboOutGroup_->clear();
    ReadSpeciesNames(data_, param_.iContChar);
    for (const std::string& name : data_.names) cboOutGroup_->addItem(ListedName(name));
    cboOutGroup_->setCurrentIndex(data_.names.empty() ? -1 : 0);
}

void frmCntML::optUsertree_Click(int index) {
    param_.iUserTree = static_cast<std::int16_t>(index);
    chkGlobal_->setEnabled(index == 0);
    chkRandum_->setEnabled(index == 0);
    // Randomizing is switched off on each call, also when searching is chosen again. The handler
    // is called by hand to hide the jumble controls and reset their count.
    chkRandum_->setChecked(false);
    chkRandum_Click();
    chkUserTreeLength_->setEnabled(index == 1);
}

void frmCntML::chkRandum_Click() {
    const bool shown = chkRandum_->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{lblJumblePrompt_, lblJumbleTimes_, vscJumbleTimes_})
        w->setVisible(shown);
    // Keeps the count at 1 whenever randomizing is off, since cmdGo_Click passes the count on
    // without looking at the tick.
    if (!shown) vscJumbleTimes_->setValue(1);
}

void frmCntML::chkOutGroup_Click() { cboOutGroup_->setEnabled(chkOutGroup_->isChecked()); }

void frmCntML::chkResample_Click() {
    const bool shown = chkResample_->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{optBootStrap_, optJackKnife_, lblNumofDatasets_, txtNumofDatasets_})
        w->setVisible(shown);
}

// Runs the analysis with the current settings. Errors are held by GuardStep, so the code after it
// is reached either way and ran tells the two outcomes apart.
void frmCntML::cmdGo_Click() {
    cmdGo_->setEnabled(false);
    host().setBusy(true);
    // The switches come from the controls as they stand now; the outgroup
    // only when the user asked for one (species 1 otherwise, contml's own
    // choice, so the report names the root the tree really has).
    ContMLParam param;
    param.iContChar = optContchar_[1]->isChecked() ? 1 : 0;
    param.iAllAlleles = Checked(chkAll_);
    param.iUserTree = optUsertree_[1]->isChecked() ? 1 : 0;
    param.iUseLengths = Checked(chkUserTreeLength_);
    param.iGlobal = Checked(chkGlobal_);
    param.iJumble = Checked(chkRandum_);
    param.lJumbleTimes = vscJumbleTimes_->value();
    // The list counts from 0 and species from 1: the third name has index 2 and is passed as 3.
    param.lOutgroup = chkOutGroup_->isChecked() ? cboOutGroup_->currentIndex() + 1 : 1;
    std::optional<std::string> report;
    // Kept apart from report, which may be empty even after a run that completed.
    bool ran = false;
    GuardStep(
        [&] {
            // Uses the same param as the run below, so the data are prepared for exactly the
            // settings they are analysed with.
            PrepareCntMLData(data_, param);
            CntMLResampling resampling;
            resampling.resample = chkResample_->isChecked();
            resampling.bootstrap = optBootStrap_->isChecked();
            // Read only when resampling is ticked, so text left in the hidden box cannot stop a
            // plain run.
            if (resampling.resample) resampling.replicates = NumberOfDataSets(txtNumofDatasets_);
            ProgressBarSink progress(ProgressBar1_);
            report = RunContML(data_, param, resampling, &progress);
            // Must stay last: an exception in any step above leaves it false.
            ran = true;
        },
        {true, {}});
    // Placed after the guard and before the early return, so the busy state ends after a failure
    // as well.
    host().setBusy(false);
    if (!ran) return;  // the error box has been shown; only Cancel remains
    // The settings become the window's own only after a completed run.
    param_ = param;
    if (report) AppendToDisplay(rtf_, *report);
    accept();
}

}  // namespace korvi::analysis::comparative

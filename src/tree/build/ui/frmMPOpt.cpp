/*
 * Lets the user set up and start a maximum parsimony run in a modal window, then hands the report
 * back to the caller. DoMPTree and DoMPTreeMult put the input kind into one process-wide state,
 * and a fresh window fills its controls from it. Go! checks the entries, picks one of four runs
 * and leaves the result in the state's run record, which is read once the window is gone. The
 * multi-set path takes its sequences from seqio::tMultSet(), so that record must be filled before
 * the call. A tree-only request skips the window.
 */
#include "tree/build/ui/frmMPOpt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <filesystem>
#include <limits>

#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/ProgressBarSink.h"
#include "foundation/ui/QtText.h"
#include "seqio/buffer/MultSetData.h"

namespace korvi::tree {

using namespace named;

namespace {

// Qt refuses to clear the checked button of an auto-exclusive group, so exclusivity is lifted for
// the moment of the change and then restored. Without that, setChecked(false) would leave the
// button checked.
void Uncheck(QRadioButton* option) {
    option->setAutoExclusive(false);
    option->setChecked(false);
    option->setAutoExclusive(true);
}

// The window's bar, with the number of the data set beside it.
class CountingBarSink : public ProgressBarSink {
public:
    CountingBarSink(QProgressBar* bar, QLabel* label) : ProgressBarSink(bar), label_(label) {}
    void setValue(double value) override {
        ProgressBarSink::setValue(value);
        // Pads to five digits but never cuts: 7 shows as 00007, 123456 in full. The cast drops any
        // fraction.
        label_->setText(QString::number(static_cast<long>(value)).rightJustified(5, '0'));
    }

private:
    // Not owned; the label must outlive the sink.
    QLabel* label_;
};

// The sets of the multi-set record as the run takes them (a FASTA record
// keeps every name of its file: only the first of each set's count name the
// sequences).
MPDataSets RunInput(const seqio::MultSetData& record) {
    MPDataSets input;
    // The record must hold at least lNumSeqPerSet names, since the range end is not checked here.
    input.names.assign(record.sSeqName.begin(), record.sSeqName.begin() + record.lNumSeqPerSet);
    for (std::int32_t k = 0; k < record.lNumSet; ++k) input.sets.push_back(seqio::SetSeqs(record, k));
    input.lengths = record.lSetSeqLen;
    return input;
}

void Warn(const std::string& text, const std::string& title, MsgIcon icon = MsgIcon::None) {
    host().message(text, MsgButtons::OK, icon, title);
}

}  // namespace

// Built on first use and kept until the process ends, so what one use leaves here is still present
// at the next. Callers must therefore set the input fields anew before each show.
MPOptState& frmMPOpt::State() {
    static MPOptState state;
    return state;
}

// Form_Load fills and hides controls that BuildControls creates, so the order is fixed.
frmMPOpt::frmMPOpt(QWidget* parent) : QDialog(parent) {
    BuildControls();
    Form_Load();
}

frmMPOpt::~frmMPOpt() = default;

void frmMPOpt::BuildControls() {
    setObjectName("frmMPOpt");
    setWindowTitle("Options for Maximum Parsimony Method");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    lblOutGr_ = Label("lblOutGr", "Choose Outgroup", this);
    QFont captionFont("Times New Roman");
    captionFont.setPointSizeF(10.5);
    lblOutGr_->setFont(captionFont);
    cboOG_ = Named(new QComboBox(this), "cboOG");
    chkJumble_ = Check("chkJumble", "Jumble Input Order", this, true);
    lblNumJumble_ = Label("lblNumJumble", "NumJumble", this);
    txtNumJumble_ = Box("txtNumJumble", "", this);

    chkResample_ = Check("chkResample", "Resampling Statistics", this);
    frResample_ = Frame("frResample", "Resamling methods", this);
    // Radio buttons exclude one another within the same parent, so placing each pair in its own
    // frame keeps the resampling choice independent of the user-tree choice.
    optResample_[0] = Named(new QRadioButton("Bootstrapping", frResample_), "optResample0");
    optResample_[1] = Named(new QRadioButton("Jackknife", frResample_), "optResample1");
    lblNumSet_ = Label("lblNumSet", "Number of data sets", frResample_);
    txtNumSet_ = Box("txtNumSet", "100", frResample_);
    auto* resampleGrid = new QVBoxLayout(frResample_);
    for (QWidget* w : {static_cast<QWidget*>(optResample_[0]), static_cast<QWidget*>(optResample_[1]),
                       static_cast<QWidget*>(lblNumSet_), static_cast<QWidget*>(txtNumSet_)})
        resampleGrid->addWidget(w);

    chkUserTree_ = Check("chkUserTree", "User Tree", this);
    frUserTree_ = Frame("frUserTree", "User Tree", this);
    optUserTree_[0] = Named(new QRadioButton("Trees from a file", frUserTree_), "optUserTree0");
    optUserTree_[1] = Named(new QRadioButton("All possible trees", frUserTree_), "optUserTree1");
    auto* userGrid = new QVBoxLayout(frUserTree_);
    userGrid->addWidget(optUserTree_[0]);
    userGrid->addWidget(optUserTree_[1]);

    cmdDone_ = Button("cmdDone", "Go!", this);
    ProgressBar1_ = Named(new QProgressBar(this), "ProgressBar1");
    lblNumber_ = Label("lblNumber", "00000", this);
    // The sink works on the bar and label made just above, so it can only be created after them.
    progressSink_ = std::make_unique<CountingBarSink>(ProgressBar1_, lblNumber_);

    auto* grid = new QGridLayout(this);
    grid->addWidget(lblOutGr_, 0, 0);
    grid->addWidget(cboOG_, 0, 1);
    grid->addWidget(chkJumble_, 1, 0);
    grid->addWidget(lblNumJumble_, 2, 0);
    grid->addWidget(txtNumJumble_, 2, 1);
    grid->addWidget(chkResample_, 3, 0, 1, 2);
    grid->addWidget(frResample_, 4, 0, 1, 2);
    grid->addWidget(chkUserTree_, 5, 0, 1, 2);
    grid->addWidget(frUserTree_, 6, 0, 1, 2);
    grid->addWidget(cmdDone_, 7, 0, 1, 2);
    grid->addWidget(ProgressBar1_, 8, 0, 1, 2);
    grid->addWidget(lblNumber_, 9, 0);
    // Makes the dialog follow its layout's size hint, so it grows and shrinks as the handlers show
    // and hide frames.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // Turns a member handler into a slot without arguments that runs inside GuardCommand; the bool
    // that toggled sends is dropped, and handlers read the control instead.
    auto guarded = [this](void (frmMPOpt::*handler)()) {
        return [this, handler] { GuardCommand([&] { (this->*handler)(); }); };
    };
    // toggled also fires when code changes the box, and DropUserTree and DropResampling rely on
    // that to bring the frames back in line.
    connect(chkJumble_, &QCheckBox::toggled, this, guarded(&frmMPOpt::chkJumble_Click));
    connect(chkResample_, &QCheckBox::toggled, this, guarded(&frmMPOpt::chkResample_Click));
    connect(chkUserTree_, &QCheckBox::toggled, this, guarded(&frmMPOpt::chkUsertree_Click));
    // clicked, unlike toggled, fires only for a user's press, so Uncheck can clear these buttons
    // without opening the file dialog again.
    for (int k = 0; k < 2; ++k)
        connect(optUserTree_[k], &QRadioButton::clicked, this,
                [this, k] { GuardCommand([&] { optUserTree_Click(k); }); });
    connect(cmdDone_, &QPushButton::clicked, this, guarded(&frmMPOpt::cmdDone_Click));
}

void frmMPOpt::Form_Load() {
    const MPOptState& state = State();
    // Names and count must come from the same source: the multi-set record lists names beyond the
    // first set's count, and n keeps those out of the outgroup list.
    const std::vector<std::string>& names = state.bMultSetInput ? seqio::tMultSet().sSeqName : state.tSeqIn.sSeqName;
    const std::int32_t n = state.bMultSetInput ? seqio::tMultSet().lNumSeqPerSet : state.tSeqIn.lNumSeq;
    ProgressBar1_->hide();
    lblNumber_->hide();
    for (std::int32_t i = 0; i < n; ++i) cboOG_->addItem(toQString(names.at(static_cast<std::size_t>(i))));
    cboOG_->setCurrentIndex(0);
    txtNumJumble_->setText(QString::number(DefaultNumJumble(n)));
    frResample_->hide();
    frUserTree_->hide();
    optResample_[1]->hide();
    optUserTree_[1]->hide();
    // Several-set input allows neither resampling nor user trees. With both boxes disabled,
    // cmdDone_Click falls through to its multi-set branch.
    if (state.bMultSetInput) {
        chkResample_->setEnabled(false);
        chkUserTree_->setEnabled(false);
    }
}

void frmMPOpt::chkJumble_Click() {
    lblNumJumble_->setVisible(chkJumble_->isChecked());
    txtNumJumble_->setVisible(chkJumble_->isChecked());
}

void frmMPOpt::chkResample_Click() {
    if (chkResample_->isChecked()) {
        frResample_->show();
        optResample_[0]->setText("Bootstrap");
        optResample_[1]->setText("Jackknife");
        optResample_[1]->show();
        // Each fresh tick starts from Bootstrap, so one of the two methods is chosen by the time
        // Go! reads them.
        optResample_[0]->setChecked(true);
    } else if (frResample_->isVisible()) {
        optResample_[1]->hide();
        frResample_->hide();
    }
}

void frmMPOpt::chkUsertree_Click() {
    if (chkUserTree_->isChecked()) {
        frResample_->hide();
        // User trees and resampling exclude each other. Unticking fires chkResample_Click, but the
        // frame is already hidden, so its else branch does nothing; that is why the Jackknife
        // button is hidden separately below.
        if (chkResample_->isChecked()) chkResample_->setChecked(false);
        optResample_[1]->hide();
        for (QWidget* w : {static_cast<QWidget*>(chkResample_), static_cast<QWidget*>(chkJumble_),
                           static_cast<QWidget*>(lblNumJumble_), static_cast<QWidget*>(txtNumJumble_)})
            w->hide();
        frUserTree_->show();
        optUserTree_[1]->show();
        // Neither source starts out chosen, so the user has to press one, and that press is what
        // prepares the tree file.
        Uncheck(optUserTree_[0]);
        Uncheck(optUserTree_[1]);
        userTreesChosen_ = false;
    } else {
        frResample_->setVisible(chkResample_->isChecked());
        for (QWidget* w : {static_cast<QWidget*>(chkResample_), static_cast<QWidget*>(chkJumble_),
                           static_cast<QWidget*>(lblNumJumble_), static_cast<QWidget*>(txtNumJumble_)})
            w->show();
        optUserTree_[1]->hide();
        frUserTree_->hide();
    }
}

// Gives up user trees altogether: unticking the box fires chkUsertree_Click, which hides the frame
// and brings back the jumble and resampling controls.
void frmMPOpt::DropUserTree() {
    Uncheck(optUserTree_[0]);
    Uncheck(optUserTree_[1]);
    userTreesChosen_ = false;
    chkUserTree_->setChecked(false);
}

void frmMPOpt::optUserTree_Click(int index) {
    MPOptState& state = State();
    // Cleared first and set only on the last line, so every early return leaves Go! refusing to
    // run with user trees.
    userTreesChosen_ = false;
    if (index == 0) {
        const std::string path = FileDialogPick("File containing user trees", "nhm,dnd",
                                                1, "", "");
        // No file picked: only the button is cleared, and the frame stays open for another choice.
        if (path.empty()) {
            Uncheck(optUserTree_[0]);
            return;
        }
        // Two things must hold: the step ran to its end, and the preparation itself reported
        // success. If either fails, the user-tree option is dropped.
        bool prepared = false;
        if (GuardStep([&] {
                prepared = PrepareUserTreeFile(path, state.tSeqIn, state.sUserTreeFile, state.lNumUserTree);
            }) != StepResult::Done ||
            !prepared) {
            DropUserTree();
            return;
        }
    } else if (!PrepareAllTreesFile(state.tSeqIn, state.sDataFile, state.sUserTreeFile, state.lNumUserTree)) {
        // A failure here keeps the User Tree box ticked, so the user can still turn to trees from
        // a file.
        Uncheck(optUserTree_[1]);
        return;
    }
    userTreesChosen_ = true;
}

// An empty box counts 0, which Go! calls "not specified"; anything else must
// be one whole number of 16 bits.
std::int16_t frmMPOpt::BoxValue16(const QLineEdit* box, const std::string& caption) const {
    const std::string text = fromQString(box->text());
    if (TrimWhiteSpace(text).empty()) return 0;
    // Negative numbers are within the limits given here, so -5 is left for the caller's own test
    // to turn down.
    return static_cast<std::int16_t>(RequireTypedWhole(text, caption, std::numeric_limits<std::int16_t>::min(),
                                                       std::numeric_limits<std::int16_t>::max()));
}

void frmMPOpt::DropResampling() {
    chkResample_->setChecked(false);
    frResample_->hide();
}

void frmMPOpt::cmdDone_Click() {
    MPOptState& state = State();
    // The list counts from 0 and the run from 1. The first entry gives number 1 and option 0, the
    // default outgroup; the third gives number 3 and option 1.
    const std::int16_t iOutGroupNum = static_cast<std::int16_t>(cboOG_->currentIndex() + 1);
    const std::int16_t iOutGroupOpt = iOutGroupNum > 1 ? 1 : 0;
    const std::int16_t iJumble = chkJumble_->isChecked() ? 1 : 0;
    const std::int16_t iNumJumble = BoxValue16(txtNumJumble_, "NumJumble");
    if (iNumJumble <= 1) {
        Warn("The number of times the input order is jumbled should be larger than 1 (1 = no jumble)", "Warning!");
        txtNumJumble_->setFocus();
        return;
    }
    // These defaults mean no resampling: iBoot1Jack2 stays 0 and the resampled branch below is
    // passed over.
    std::int16_t iNumDataSet = 1, iBoot1Jack2 = 0;
    if (chkResample_->isChecked()) {
        iNumDataSet = BoxValue16(txtNumSet_, "Number of data sets");
        // One, zero (also an empty box) and negative counts each get their own message. Resampling
        // is then switched off and this press ends, so the next Go! runs without it unless it is
        // ticked again.
        if (iNumDataSet <= 1) {
            Warn(iNumDataSet == 1 ? "You have chosen to output resmapling statistics, but the number of data sets is "
                                    "specified as 1 in the text box."
                                  : iNumDataSet == 0 ? "You have chosen to output resmapling statistics, but the "
                                                       "number of data sets is not specified in the text box."
                                                     : "The number of data sets for resampling must be a positive "
                                                       "number.",
                 "Info", MsgIcon::Information);
            DropResampling();
            return;
        }
        iBoot1Jack2 = optResample_[0]->isChecked() ? 1 : 2;
    }
    const bool bUserTree = chkUserTree_->isChecked();
    if (bUserTree && !userTreesChosen_) {
        Warn("Please choose the user trees: trees from a file, or all possible trees.", "Info", MsgIcon::Information);
        return;
    }

    ProgressBar1_->show();
    lblNumber_->show();
    // A reference into the shared state, so the result outlasts this window and ShowAndHandBack
    // can read it.
    MPRunState& run = state.run;
    // The order decides the run: user trees first, then resampling, then several sets, and one
    // plain set if none applies.
    if (bUserTree)
        RunMPUserTrees(state.tSeqIn, iOutGroupOpt, iOutGroupNum, state.sUserTreeFile, state.lNumUserTree, run);
    else if (iBoot1Jack2 != 0)
        RunMPResampled(state.tSeqIn, iOutGroupOpt, iOutGroupNum, iJumble, iNumJumble, iBoot1Jack2, iNumDataSet, run,
                       progressSink_.get());
    else if (state.bMultSetInput)
        RunMPMultSet(RunInput(seqio::tMultSet()), iOutGroupOpt, iOutGroupNum, iJumble, iNumJumble, run, progressSink_.get());
    else {
        // The call needs a tree string, but the window passes on only what the run record holds,
        // so this one is discarded.
        std::string unused;
        RunMPOneSet(state.tSeqIn, iOutGroupOpt, iOutGroupNum, iJumble, iNumJumble, false, unused, run);
    }
    ProgressBar1_->hide();
    lblNumber_->hide();
    // The window closes only after a finished run; otherwise it stays open with the entries as
    // they were.
    if (run.bRunDone) accept();
}

bool frmMPOpt::ShowAndHandBack(std::string& sOut, bool& bHasMultTree, QWidget* parent) {
    MPRunState& run = State().run;
    // Clears the previous use's record; otherwise closing the window without a run would find the
    // old bRunDone and return an old report.
    run = MPRunState{};
    {
        // The window is destroyed at the end of this block. How it was closed is not looked at:
        // bRunDone alone decides, and without it both outputs stay as the caller passed them.
        frmMPOpt window(parent);
        window.exec();
    }
    if (!run.bRunDone) return false;
    sOut = run.sReportText;
    bHasMultTree = run.bMultTreeOut;
    return true;
}

bool frmMPOpt::DoMPTree(const MPSequences& tSeq, const std::string& sDataFile, std::string& sOut,
                        bool& bHasMultTree, bool bTreeOnly, std::string& sTree, QWidget* parent) {
    MPOptState& state = State();
    state.tSeqIn = tSeq;
    // Set on every call because the shared flag may still be true from an earlier DoMPTreeMult.
    state.bMultSetInput = false;
    state.sDataFile = sDataFile;
    if (bTreeOnly) {
        // A local record keeps the shared one untouched. The run uses the first sequence as
        // default outgroup and no jumbling, and the result goes to sTree while sOut and
        // bHasMultTree stay unchanged.
        MPRunState run;
        RunMPOneSet(state.tSeqIn, 0, 1, 0, 1, true, sTree, run);
        return true;
    }
    return ShowAndHandBack(sOut, bHasMultTree, parent);
}

bool frmMPOpt::DoMPTreeMult(std::string& sOut, bool& bHasMultTree, QWidget* parent) {
    State().bMultSetInput = true;
    return ShowAndHandBack(sOut, bHasMultTree, parent);
}

}  // namespace korvi::tree

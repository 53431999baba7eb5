/*
 * Runs one of four Phylip likelihood programs on the loaded sequences from a modal window and
 * hands back the output text. Run finds the program, fills the window through Form_Load and shows
 * it; the OK handler then turns the controls into options, checks them, runs the plan and closes
 * the window on success. Full sequence names stay in data_ while the short names made from them go
 * to the run, and FinishPhylipOutput gets both afterwards. Controls that exist for only one
 * sequence type stay null for the other, so code that reads them tests the pointer first. Run
 * trusts done_, which is set only after a completed plan, to tell a result from a closed window.
 */
#include "phylo/external/ui/PhylipWindow.h"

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
#include <QVBoxLayout>

#include <algorithm>

#include "foundation/CancelRequest.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/Random.h"
#include "foundation/WorkerLease.h"
#include "foundation/clsIni.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/ProgressBarSink.h"
#include "foundation/ui/QtText.h"
#include "phylo/external/ui/ConsolePane.h"
#include "phylo/external/ui/ProgramWindowParts.h"
#include "seqio/buffer/MultSetData.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "sequence/SeqBuffer.h"
#include "tree/build/ui/frmDistOpt.h"

namespace korvi::phylo::external {

using namespace korvi::named;

// Prefers the single loaded alignment and turns to the multiple data sets only when that holds no
// sequences. Either way the result has one name list shared by its sets and one length per set,
// and protein is assigned on both paths.
PhylipData ExternalProgramData(bool& protein) {
    PhylipData data;
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (b.lNumSeq != 0) {
        // Copies by lNumSeq, not by the size of the vectors, so entries past the count are left
        // out: with lNumSeq 3, only indexes 0 to 2 are taken. The vectors must hold at least that
        // many.
        data.names.assign(b.sSeqName.begin(), b.sSeqName.begin() + b.lNumSeq);
        data.sets.emplace_back(b.sSeq.begin(), b.sSeq.begin() + b.lNumSeq);
        data.lengths.push_back(b.lSeqLen);
        protein = b.sSeqType == "AA";
        return data;
    }
    const seqio::MultSetData& r = seqio::tMultSet();
    // The smaller of the two counts keeps the copy inside the name list: 5 sequences per set with
    // 3 names copies 3.
    data.names.assign(r.sSeqName.begin(), r.sSeqName.begin() + std::min<std::size_t>(r.lNumSeqPerSet, r.sSeqName.size()));
    for (std::int32_t k = 0; k < r.lNumSet; ++k) {
        data.sets.push_back(seqio::SetSeqs(r, k));
        // A set without a recorded length gets 0, which keeps lengths as long as sets. With 3 sets
        // and 2 lengths, the third entry is 0.
        data.lengths.push_back(k < static_cast<std::int32_t>(r.lSetSeqLen.size()) ? r.lSetSeqLen[k] : 0);
    }
    protein = r.Nuc0AA1Cod2 == 1;
    return data;
}

namespace {

QString PhylipCaption(PhylipProgram program) {
    switch (program) {
        case PhylipProgram::DNAML: return "Phylip's DNAML";
        case PhylipProgram::DNAMLK: return "Phylip's DNAMLK";
        case PhylipProgram::ProML: return "Phylip's ProML";
        // Leaves the switch for the return below, so the function returns a caption on every path.
        case PhylipProgram::ProMLK: break;
    }
    return "Phylip's ProMLK";
}

}  // namespace

// The sequence type and the clock choice pick the program here, once; the controls built and the
// options sent later both follow from program_.
PhylipWindow::PhylipWindow(bool protein, bool bClock, QWidget* parent)
    : QDialog(parent), program_(PhylipProgramFor(protein, bClock)) {
    setObjectName(protein ? "frmPhylipProML" : "frmPhylipDNAML");
    BuildControls();
    // The lambda looks up txtScreen when output arrives, not now, so BuildControls must have run
    // before the first block comes in.
    objDOS_.ReceiveOutputs = [this](std::string_view block) { run_.txtScreen->objDOS_ReceiveOutputs(block); };
}

PhylipWindow::~PhylipWindow() = default;

void PhylipWindow::BuildControls() {
    setWindowTitle(PhylipCaption(program_));
    const bool protein = IsProtein(program_);
    auto* options = new QVBoxLayout;

    QGroupBox* frRunmode = Frame("frRunmode", "Run mode", this);
    auto* run = new QGridLayout(frRunmode);
    optBestTree_ = NamedOption("optBestTree", "Search for best tree", frRunmode, true);
    optUserTree_ = NamedOption("optUserTree", "User tree", frRunmode);
    txtIntree_ = Box("txtIntree", "", frRunmode);
    txtIntree_->setReadOnly(true);
    chkUseBranch_ = Check("chkUseBranch", "Use branch lengths", frRunmode);
    lblIntreeInfo_ = Label("lblIntreeInfo", "Intree info", frRunmode);
    chkSpeedy_ = Check("chkSpeedy", "Speedier but rougher analysis", frRunmode);
    chkSpeedy_->setEnabled(false);
    chkGlobalRearrangement_ = Check("chkGlobalRearrangement", "Global rearrangement", frRunmode, true);
    chkJumble_ = Check("chkJumble", "Randomize input order of sequences", frRunmode, true);
    lblNumJumble_ = Label("lblNumJumble", "Number of jumble:", frRunmode);
    txtNumJumble_ = Box("txtNumJumble", "2", frRunmode);
    run->addWidget(optBestTree_, 0, 0, 1, 2);
    run->addWidget(chkSpeedy_, 1, 0, 1, 2);
    run->addWidget(chkGlobalRearrangement_, 2, 0, 1, 2);
    run->addWidget(chkJumble_, 3, 0, 1, 2);
    run->addWidget(lblNumJumble_, 4, 0);
    run->addWidget(txtNumJumble_, 4, 1);
    run->addWidget(optUserTree_, 5, 0, 1, 2);
    run->addWidget(txtIntree_, 6, 0, 1, 2);
    run->addWidget(chkUseBranch_, 7, 0, 1, 2);
    run->addWidget(lblIntreeInfo_, 8, 0, 1, 2);
    options->addWidget(frRunmode);

    // Only protein windows get a model list; for the others cboModel_ stays null, and Form_Load
    // and options() test for that.
    if (protein) {
        auto* row = new QHBoxLayout;
        row->addWidget(Label("lblModel", "Model", this));
        cboModel_ = Named(new QComboBox(this), "cboModel");
        row->addWidget(cboModel_, 1);
        options->addLayout(row);
    }

    rate_ = BuildRateControls(this, protein ? "6" : "4");
    options->addWidget(rate_.frRateOverSite);
    options->addWidget(rate_.frAlpha);
    if (!protein) {
        ratio_ = BuildRatioControls(this);
        options->addWidget(ratio_.frSVratio);
    }

    chkAncestral_ = Check("chkAncestral", "Reconstruct ancestral sequences", this);
    options->addWidget(chkAncestral_);
    auto* outgroup = new QHBoxLayout;
    outgroup->addWidget(Label("lblOutGroup", "Choose outgroup", this));
    cboSeqName_ = Named(new QComboBox(this), "cboSeqName");
    outgroup->addWidget(cboSeqName_, 1);
    options->addLayout(outgroup);
    if (!protein) {
        QCheckBox* freq = Check("chkEmpiricalFreq", "Use empirical base freq.", this, true);
        freq->setEnabled(false);
        options->addWidget(freq);
    }
    auto* counts = new QGridLayout;
    txtNumSeq_ = Box("txtNumSeq", "", this);
    txtNumSet_ = Box("txtNumSet", "", this);
    txtNumSeq_->setReadOnly(true);
    txtNumSet_->setReadOnly(true);
    counts->addWidget(Label("lblNumOTU", "Number of sequences per set:", this), 0, 0);
    counts->addWidget(txtNumSeq_, 0, 1);
    counts->addWidget(Label("lblNumSet", "Number of data sets", this), 1, 0);
    counts->addWidget(txtNumSet_, 1, 1);
    options->addLayout(counts);
    options->addStretch(1);

    ProgressBar1_ = Named(new QProgressBar(this), "ProgressBar1");
    ProgressBar1_->setValue(0);
    run_ = BuildRunColumn(this, ProgressBar1_, "Info");

    auto* all = new QHBoxLayout(this);
    all->addLayout(options);
    all->addLayout(run_.layout, 1);

    // Wraps a handler so that it runs inside GuardCommand. The wrapper takes no arguments, which
    // Qt accepts for toggled(bool) and clicked(bool) alike.
    auto guarded = [this](void (PhylipWindow::*handler)()) {
        return [this, handler] { GuardCommand([&] { (this->*handler)(); }); };
    };
    // A radio button's toggled signal fires on switching off as well, so the handler runs only for
    // the switch to on. It also fires when code checks the button.
    connect(optBestTree_, &QRadioButton::toggled, this, [run = guarded(&PhylipWindow::optBestTree_Click)](bool on) {
        if (on) run();
    });
    // Uses clicked, not toggled: it fires again on a button that is already selected, so the user
    // can load another tree file, and it stays silent when code changes the button.
    connect(optUserTree_, &QRadioButton::clicked, this, guarded(&PhylipWindow::optUserTree_Click));
    connect(chkJumble_, &QCheckBox::toggled, this, guarded(&PhylipWindow::chkJumble_Click));
    connect(rate_.optGamma, &QRadioButton::toggled, this, guarded(&PhylipWindow::optRate_Click));
    connect(rate_.optUserAlpha, &QRadioButton::toggled, this, guarded(&PhylipWindow::optAlpha_Click));
    if (ratio_.optUserT) connect(ratio_.optUserT, &QRadioButton::toggled, this, guarded(&PhylipWindow::optRatio_Click));
    connect(run_.cmdOK, &QPushButton::clicked, this, guarded(&PhylipWindow::cmdOK_Click));
    connect(run_.cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Loads the data before the names derived from it, then sets the first view of the controls. The
// handlers are called by hand at the end because their signals fire only on a change, and the
// initial states cause none.
void PhylipWindow::Form_Load() {
    bool protein = false;
    data_ = ExternalProgramData(protein);
    shortNames_ = MakeShortNames(data_.names);
    txtNumSet_->setText(QString::number(data_.sets.size()));
    txtNumSeq_->setText(QString::number(data_.names.size()));
    cboSeqName_->clear();
    // The order must stay that of data_.names, since options() sends the outgroup as a position in
    // this list.
    for (const std::string& name : data_.names) cboSeqName_->addItem(toQString(name));
    cboSeqName_->setCurrentIndex(0);
    if (cboModel_) {
        cboModel_->clear();
        // The order matters: options() passes on the index alone, so JTT is 0, PMB 1 and PAM 2.
        cboModel_->addItems({"Johnes-Taylor-Thornton (JTT)", "Henikoff/Tillier (PMB)", "Dayhoff PAM"});
        cboModel_->setCurrentIndex(0);
    }
    ShowSearch(true);
    chkJumble_Click();
    optRate_Click();
    optAlpha_Click();
    optRatio_Click();
}

void PhylipWindow::ShowSearch(bool search) {
    for (QWidget* control : std::initializer_list<QWidget*>{txtIntree_, chkUseBranch_, lblIntreeInfo_})
        control->setVisible(!search);
    for (QWidget* control : std::initializer_list<QWidget*>{chkSpeedy_, chkGlobalRearrangement_, chkJumble_})
        control->setVisible(search);
    // The count needs both conditions: with the jumble box ticked it shows during a search, but
    // hides in user tree mode although the tick remains.
    lblNumJumble_->setVisible(search && chkJumble_->isChecked());
    txtNumJumble_->setVisible(search && chkJumble_->isChecked());
}

void PhylipWindow::optBestTree_Click() { ShowSearch(true); }

void PhylipWindow::optUserTree_Click() {
    LoadUserTreeFile();
    // Asks the button instead of assuming user tree mode, because LoadTreesInto is handed
    // optBestTree_ and can switch the window back to the search.
    ShowSearch(optBestTree_->isChecked());
}

void PhylipWindow::chkJumble_Click() {
    // isVisible() is false until the window shows: the run mode decides instead.
    const bool shown = chkJumble_->isChecked() && optBestTree_->isChecked();
    lblNumJumble_->setVisible(shown);
    txtNumJumble_->setVisible(shown);
}

void PhylipWindow::optRate_Click() { rate_.frAlpha->setVisible(rate_.optGamma->isChecked()); }
void PhylipWindow::optAlpha_Click() { rate_.txtAlpha->setVisible(rate_.optUserAlpha->isChecked()); }
void PhylipWindow::optRatio_Click() {
    // Protein windows have no ratio controls, yet Form_Load calls this for them too, hence the
    // test.
    if (ratio_.txtT) ratio_.txtT->setVisible(ratio_.optUserT->isChecked());
}

void PhylipWindow::LoadUserTreeFile() {
    LoadTreesInto(data_.names, shortNames_.names, optBestTree_, txtIntree_, lblIntreeInfo_, userTrees_);
}

// Takes a snapshot of the controls, hidden ones included, with number boxes passed on as typed
// text; PreparePhylipRun does the checking.
PhylipOptions PhylipWindow::options() const {
    PhylipOptions o;
    o.program = program_;
    o.userTree = optUserTree_->isChecked();
    o.useBranchLengths = chkUseBranch_->isChecked();
    o.speedy = chkSpeedy_->isChecked();
    o.globalRearrangement = chkGlobalRearrangement_->isChecked();
    o.jumble = chkJumble_->isChecked();
    o.numJumble = fromQString(txtNumJumble_->text());
    o.gamma = rate_.optGamma->isChecked();
    o.estimateAlpha = rate_.optEstimateAlpha->isChecked();
    o.alpha = fromQString(rate_.txtAlpha->text());
    o.numCat = fromQString(rate_.txtNumCat->text());
    if (ratio_.optEstimateT) {
        o.estimateRatio = ratio_.optEstimateT->isChecked();
        o.ratio = fromQString(ratio_.txtT->text());
    }
    o.ancestral = chkAncestral_->isChecked();
    // Counts from 1 where the combo box counts from 0: the first sequence gives 1, and an empty
    // list, with index -1, gives 0.
    o.outgroup = cboSeqName_->currentIndex() + 1;
    if (cboModel_) o.model = cboModel_->currentIndex();
    return o;
}

// Builds a quick tree for one data set under the short names, the same ones RunPhylipPlan
// receives. The set index must be valid for both sets and lengths.
bool PhylipWindow::StartingTree(std::size_t set, std::string& newick, double& ratio) {
    tree::Done0Cancel1Error2 outcome = tree::Done0Cancel1Error2::Cancel;
    std::string error;
    ProgressBarSink bar(ProgressBar1_);
    return tree::frmDistOpt::GetQuickTree(!IsProtein(program_), outcome, data_.sets[set], shortNames_.names,
                                          static_cast<int>(shortNames_.names.size()), data_.lengths[set], error,
                                          newick, &bar, ratio);
}

void PhylipWindow::SetRunning(bool running) {
    run_.cmdOK->setEnabled(!running);
    run_.cmdCancel->setEnabled(!running);
    // Only the start writes a text, so whatever the run or its ending put in the label stays
    // readable once the buttons are back on.
    if (running) run_.lblInfo->setText("Running " + toQString(PhylipProgramName(program_)) + "; Esc stops it.");
}

// Buttons off while the runs go on, on again however they end.
struct PhylipWindow::RunningState {
    explicit RunningState(PhylipWindow& window) : window_(window) { window_.SetRunning(true); }
    ~RunningState() { window_.SetRunning(false); }
    PhylipWindow& window_;
};

// A run ends in one of three ways: stopped, ended without completing, or completed. Only the last
// stores the output and closes the window; the others leave it open for another try.
void PhylipWindow::cmdOK_Click() {
    const PhylipOptions o = options();
    PhylipRunSettings settings;
    std::string focus;
    if (!PreparePhylipRun(o, PhylipSeed(Random::global().uniform()), settings, focus)) {
        // PreparePhylipRun names the control to correct by its object name, so these names must
        // match those given in BuildControls. An unknown name just moves no focus.
        if (QWidget* control = findChild<QWidget*>(toQString(focus))) control->setFocus();
        return;
    }
    // Trees loaded before the user went back to the search are not passed on.
    const std::vector<std::string> trees = o.userTree ? userTrees_ : std::vector<std::string>{};
    // The hooks hold a pointer to this local and the window itself, so they must not be used after
    // this call returns.
    ProgressBarSink bar(ProgressBar1_);
    PhylipPlanHooks hooks;
    hooks.status = [this](const std::string& text) { run_.lblInfo->setText(toQString(text)); };
    hooks.progress = &bar;
    hooks.atOnce = static_cast<std::size_t>(LeasedThreads());
    hooks.console = [this](std::string_view block) { run_.txtScreen->objDOS_ReceiveOutputs(block); };
    hooks.startingTree = [this](std::size_t set, std::string& newick, double& ratio) {
        return StartingTree(set, newick, ratio);
    };
    bool completed = false;
    std::string output, lastTree;
    bool finished = false;
    {
        // The inner scope turns the buttons on again before the outcome is handled, also when an
        // exception leaves the run.
        const RunningState running(*this);
        finished = RunUnlessCancelled([&] {
            PhylipSession session(programPath_, objDOS_);
            completed = RunPhylipPlan(session, o, settings, data_, shortNames_, trees, hooks, output, lastTree);
        });
    }
    if (!finished) {
        run_.txtScreen->objDOS_ReceiveOutputs("\nThe program was stopped.\n");
        run_.txtScreen->objDOS_ReceiveOutputs({});
        run_.lblInfo->setText("Stopped.");
        return;
    }
    // The run was not stopped, but the plan did not complete: done_ stays false and no output is
    // kept.
    if (!completed) return;
    // Comes before the output is stored, so any change made to the text here reaches the caller.
    const std::string tree = FinishPhylipOutput(program_, data_.names, shortNames_, lastTree, output);
    output_ = output;
    done_ = true;
    if (!tree.empty()) {
        TreeShowRequest request;
        request.newick = tree;
        request.title = fromQString(windowTitle());
        host().showTree(request);
    }
    accept();
}

// Returns false, leaving sOut untouched, when no program is located or the window closes without a
// completed run.
bool PhylipWindow::Run(bool protein, bool bClock, std::string& sOut, QWidget* parent) {
    // The folder found once lasts until the program ends.
    static std::string remembered;
    const std::optional<std::string> path =
        LocatePhylipProgram(PhylipProgramFor(protein, bClock), remembered,
                            protein ? oIni().DefaultSaveDir() : oIni().DefaultOpenDir());
    if (!path) return false;
    PhylipWindow window(protein, bClock, parent);
    window.programPath_ = *path;
    GuardCommand([&] { window.Form_Load(); });
    window.exec();
    if (!window.done_) return false;
    sOut = window.output_;
    return true;
}

}  // namespace korvi::phylo::external

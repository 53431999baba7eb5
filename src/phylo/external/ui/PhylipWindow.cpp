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
#include <thread>

#include "foundation/CancelRequest.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/Random.h"
#include "foundation/clsIni.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/ProgressBarSink.h"
#include "foundation/ui/QtText.h"
#include "phylo/external/ui/ConsolePane.h"
#include "seqio/buffer/MultSetData.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "sequence/SeqBuffer.h"
#include "tree/build/ui/frmDistOpt.h"

namespace korvi::phylo::external {

using namespace korvi::named;

PhylipData ExternalProgramData(bool& protein) {
    PhylipData data;
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (b.lNumSeq != 0) {
        data.names.assign(b.sSeqName.begin(), b.sSeqName.begin() + b.lNumSeq);
        data.sets.emplace_back(b.sSeq.begin(), b.sSeq.begin() + b.lNumSeq);
        data.lengths.push_back(b.lSeqLen);
        protein = b.sSeqType == "AA";
        return data;
    }
    const seqio::MultSetData& r = seqio::tMultSet();
    data.names.assign(r.sSeqName.begin(), r.sSeqName.begin() + std::min<std::size_t>(r.lNumSeqPerSet, r.sSeqName.size()));
    for (std::int32_t k = 0; k < r.lNumSet; ++k) {
        data.sets.push_back(seqio::SetSeqs(r, k));
        data.lengths.push_back(k < static_cast<std::int32_t>(r.lSetSeqLen.size()) ? r.lSetSeqLen[k] : 0);
    }
    protein = r.Nuc0AA1Cod2 == 1;
    return data;
}

namespace {

QRadioButton* PhylipOption(const char* name, const QString& caption, QWidget* parent, bool checked = false) {
    QRadioButton* option = Named(new QRadioButton(caption, parent), name);
    option->setChecked(checked);
    return option;
}

QString PhylipCaption(PhylipProgram program) {
    switch (program) {
        case PhylipProgram::DNAML: return "Phylip's DNAML";
        case PhylipProgram::DNAMLK: return "Phylip's DNAMLK";
        case PhylipProgram::ProML: return "Phylip's ProML";
        case PhylipProgram::ProMLK: break;
    }
    return "Phylip's ProMLK";
}

}  // namespace

PhylipWindow::PhylipWindow(bool protein, bool bClock, QWidget* parent)
    : QDialog(parent), program_(PhylipProgramFor(protein, bClock)) {
    setObjectName(protein ? "frmPhylipProML" : "frmPhylipDNAML");
    BuildControls();
    objDOS_.ReceiveOutputs = [this](std::string_view block) { txtScreen_->objDOS_ReceiveOutputs(block); };
}

PhylipWindow::~PhylipWindow() = default;

void PhylipWindow::BuildControls() {
    setWindowTitle(PhylipCaption(program_));
    const bool protein = IsProtein(program_);
    auto* options = new QVBoxLayout;

    QGroupBox* frRunmode = Frame("frRunmode", "Run mode", this);
    auto* run = new QGridLayout(frRunmode);
    optBestTree_ = PhylipOption("optBestTree", "Search for best tree", frRunmode, true);
    optUserTree_ = PhylipOption("optUserTree", "User tree", frRunmode);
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

    if (protein) {
        auto* row = new QHBoxLayout;
        row->addWidget(Label("lblModel", "Model", this));
        cboModel_ = Named(new QComboBox(this), "cboModel");
        row->addWidget(cboModel_, 1);
        options->addLayout(row);
    }

    QGroupBox* frRateOverSite = Frame("frRateOverSite", "Rate over sites", this);
    auto* rate = new QHBoxLayout(frRateOverSite);
    optConstantRate_ = PhylipOption("optConstantRate", "Constant", frRateOverSite, true);
    optGamma_ = PhylipOption("optGamma", "Gamma", frRateOverSite);
    rate->addWidget(optConstantRate_);
    rate->addWidget(optGamma_);
    options->addWidget(frRateOverSite);

    frAlpha_ = Frame("frAlpha", "Alpha parameter", this);
    auto* alpha = new QGridLayout(frAlpha_);
    optUserAlpha_ = PhylipOption("optUserAlpha", "Specify", frAlpha_);
    optEstimateAlpha_ = PhylipOption("optEstimateAlpha", "Estimate", frAlpha_, true);
    txtAlpha_ = Box("txtAlpha", "0.5", frAlpha_);
    txtNumCat_ = Box("txtNumCat", protein ? "6" : "4", frAlpha_);
    alpha->addWidget(optEstimateAlpha_, 0, 0);
    alpha->addWidget(optUserAlpha_, 0, 1);
    alpha->addWidget(txtAlpha_, 0, 2);
    alpha->addWidget(Label("lblNumCat", "Number of categories:", frAlpha_), 1, 0, 1, 2);
    alpha->addWidget(txtNumCat_, 1, 2);
    options->addWidget(frAlpha_);

    if (!protein) {
        frSVratio_ = Frame("frSVratio", "Transition/transversion ratio", this);
        auto* ratio = new QHBoxLayout(frSVratio_);
        optEstimateT_ = PhylipOption("optEstimateT", "Estimate", frSVratio_, true);
        optUserT_ = PhylipOption("optUserT", "Specify", frSVratio_);
        txtT_ = Box("txtT", "2", frSVratio_);
        ratio->addWidget(optEstimateT_);
        ratio->addWidget(optUserT_);
        ratio->addWidget(txtT_);
        options->addWidget(frSVratio_);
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

    auto* right = new QVBoxLayout;
    txtScreen_ = new ConsolePane("", this);
    txtScreen_->setMinimumSize(520, 360);
    right->addWidget(txtScreen_, 1);
    ProgressBar1_ = Named(new QProgressBar(this), "ProgressBar1");
    ProgressBar1_->setValue(0);
    right->addWidget(ProgressBar1_);
    lblInfo_ = Label("lblInfo", "Info", this);
    right->addWidget(lblInfo_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdOK_ = Button("cmdOK", "OK", this);
    cmdCancel_ = Button("cmdCancel", "Cancel", this);
    buttons->addWidget(cmdOK_);
    buttons->addWidget(cmdCancel_);
    right->addLayout(buttons);

    auto* all = new QHBoxLayout(this);
    all->addLayout(options);
    all->addLayout(right, 1);

    auto guarded = [this](void (PhylipWindow::*handler)()) {
        return [this, handler] { GuardCommand([&] { (this->*handler)(); }); };
    };
    connect(optBestTree_, &QRadioButton::toggled, this, [run = guarded(&PhylipWindow::optBestTree_Click)](bool on) {
        if (on) run();
    });
    connect(optUserTree_, &QRadioButton::clicked, this, guarded(&PhylipWindow::optUserTree_Click));
    connect(chkJumble_, &QCheckBox::toggled, this, guarded(&PhylipWindow::chkJumble_Click));
    connect(optGamma_, &QRadioButton::toggled, this, guarded(&PhylipWindow::optRate_Click));
    connect(optUserAlpha_, &QRadioButton::toggled, this, guarded(&PhylipWindow::optAlpha_Click));
    if (optUserT_) connect(optUserT_, &QRadioButton::toggled, this, guarded(&PhylipWindow::optRatio_Click));
    connect(cmdOK_, &QPushButton::clicked, this, guarded(&PhylipWindow::cmdOK_Click));
    connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void PhylipWindow::Form_Load() {
    bool protein = false;
    data_ = ExternalProgramData(protein);
    shortNames_ = MakeShortNames(data_.names);
    txtNumSet_->setText(QString::number(data_.sets.size()));
    txtNumSeq_->setText(QString::number(data_.names.size()));
    cboSeqName_->clear();
    for (const std::string& name : data_.names) cboSeqName_->addItem(toQString(name));
    cboSeqName_->setCurrentIndex(0);
    if (cboModel_) {
        cboModel_->clear();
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
    lblNumJumble_->setVisible(search && chkJumble_->isChecked());
    txtNumJumble_->setVisible(search && chkJumble_->isChecked());
}

void PhylipWindow::optBestTree_Click() { ShowSearch(true); }

void PhylipWindow::optUserTree_Click() {
    LoadUserTreeFile();
    ShowSearch(optBestTree_->isChecked());
}

void PhylipWindow::chkJumble_Click() {
    lblNumJumble_->setVisible(chkJumble_->isChecked() && chkJumble_->isVisible());
    txtNumJumble_->setVisible(chkJumble_->isChecked() && chkJumble_->isVisible());
}

void PhylipWindow::optRate_Click() { frAlpha_->setVisible(optGamma_->isChecked()); }
void PhylipWindow::optAlpha_Click() { txtAlpha_->setVisible(optUserAlpha_->isChecked()); }
void PhylipWindow::optRatio_Click() {
    if (txtT_) txtT_->setVisible(optUserT_->isChecked());
}

void PhylipWindow::LoadUserTreeFile() {
    const std::string folder = FolderPart(seqio::sSeqFile());
    std::string path;
    std::vector<std::string> trees;
    switch (external::LoadUserTreeFile(folder.empty() ? oIni().DefaultOpenDir() : folder, data_.names, shortNames_.names, path, trees)) {
        case TreeFileLoad::Cancelled:
            if (userTrees_.empty()) optBestTree_->setChecked(true);
            return;
        case TreeFileLoad::Refused:
            optBestTree_->setChecked(true);
            txtIntree_->clear();
            return;
        case TreeFileLoad::Loaded: break;
    }
    txtIntree_->setText(toQString(path));
    userTrees_ = std::move(trees);
    lblIntreeInfo_->setText(toQString(UserTreeInfo(userTrees_.size())));
}

PhylipOptions PhylipWindow::options() const {
    PhylipOptions o;
    o.program = program_;
    o.userTree = optUserTree_->isChecked();
    o.useBranchLengths = chkUseBranch_->isChecked();
    o.speedy = chkSpeedy_->isChecked();
    o.globalRearrangement = chkGlobalRearrangement_->isChecked();
    o.jumble = chkJumble_->isChecked();
    o.numJumble = fromQString(txtNumJumble_->text());
    o.gamma = optGamma_->isChecked();
    o.estimateAlpha = optEstimateAlpha_->isChecked();
    o.alpha = fromQString(txtAlpha_->text());
    o.numCat = fromQString(txtNumCat_->text());
    if (optEstimateT_) {
        o.estimateRatio = optEstimateT_->isChecked();
        o.ratio = fromQString(txtT_->text());
    }
    o.ancestral = chkAncestral_->isChecked();
    o.outgroup = cboSeqName_->currentIndex() + 1;
    if (cboModel_) o.model = cboModel_->currentIndex();
    return o;
}

bool PhylipWindow::StartingTree(std::size_t set, std::string& newick, double& ratio) {
    tree::Done0Cancel1Error2 outcome = tree::Done0Cancel1Error2::Cancel;
    std::string error;
    ProgressBarSink bar(ProgressBar1_);
    return tree::frmDistOpt::GetQuickTree(!IsProtein(program_), outcome, data_.sets[set], shortNames_.names,
                                          static_cast<int>(shortNames_.names.size()), data_.lengths[set], error,
                                          newick, &bar, ratio);
}

void PhylipWindow::SetRunning(bool running) {
    cmdOK_->setEnabled(!running);
    cmdCancel_->setEnabled(!running);
    if (running) lblInfo_->setText("Running " + toQString(PhylipProgramName(program_)) + "; Esc stops it.");
}

// Buttons off while the runs go on, on again however they end.
struct PhylipWindow::RunningState {
    explicit RunningState(PhylipWindow& window) : window_(window) { window_.SetRunning(true); }
    ~RunningState() { window_.SetRunning(false); }
    PhylipWindow& window_;
};

void PhylipWindow::cmdOK_Click() {
    const PhylipOptions o = options();
    PhylipRunSettings settings;
    std::string focus;
    if (!PreparePhylipRun(o, PhylipSeed(Random::global().uniform()), settings, focus)) {
        if (QWidget* control = findChild<QWidget*>(toQString(focus))) control->setFocus();
        return;
    }
    const std::vector<std::string> trees = o.userTree ? userTrees_ : std::vector<std::string>{};
    ProgressBarSink bar(ProgressBar1_);
    PhylipPlanHooks hooks;
    hooks.status = [this](const std::string& text) { lblInfo_->setText(toQString(text)); };
    hooks.progress = &bar;
    hooks.atOnce = std::max(1u, std::thread::hardware_concurrency());
    hooks.console = [this](std::string_view block) { txtScreen_->objDOS_ReceiveOutputs(block); };
    hooks.startingTree = [this](std::size_t set, std::string& newick, double& ratio) {
        return StartingTree(set, newick, ratio);
    };
    bool completed = false;
    std::string output, lastTree;
    bool finished = false;
    {
        const RunningState running(*this);
        finished = RunUnlessCancelled([&] {
            PhylipSession session(programPath_, objDOS_);
            completed = RunPhylipPlan(session, o, settings, data_, shortNames_, trees, hooks, output, lastTree);
        });
    }
    if (!finished) {
        txtScreen_->objDOS_ReceiveOutputs("\nThe program was stopped.\n");
        txtScreen_->objDOS_ReceiveOutputs({});
        lblInfo_->setText("Stopped.");
        return;
    }
    if (!completed) return;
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

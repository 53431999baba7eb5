#include "phylo/external/ui/PamlWindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <filesystem>

#include "foundation/CancelRequest.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/RunError.h"
#include "foundation/StrUtil.h"
#include "foundation/clsIni.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/QtText.h"
#include "phylo/external/OptionText.h"
#include "phylo/external/PamlRun.h"
#include "phylo/external/ui/ConsolePane.h"
#include "seqio/formats/ReadSeqPhylip.h"
#include "tree/build/KORVIDLL.h"
#include "tree/model/Phylogeny.h"

namespace korvi::phylo::external {

using namespace korvi::named;

namespace {

QString Caption(PamlModule module) {
    switch (module) {
        case PamlModule::Baseml: return "BASEML options";
        case PamlModule::CodonML: return "CodonML";
        case PamlModule::AAML: return "AAML";
        case PamlModule::PAMP: break;
    }
    return "PAMP options";
}

// Whether the box holds the number 0 (not merely text that begins with it).
bool HoldsZero(const QLineEdit* box) { return FiniteNumber(TrimWhiteSpace(fromQString(box->text()))) == 0.0; }

QRadioButton* Option(const char* name, const QString& caption, QWidget* parent) {
    return Named(new QRadioButton(caption, parent), name);
}

void Fill(QComboBox* list, const std::vector<std::string>& entries) {
    list->clear();
    for (const auto& entry : entries) list->addItem(toQString(entry));
}

void Choose(QRadioButton* yes, QRadioButton* no, bool first) { (first ? yes : no)->setChecked(true); }

// A check box's state as the control file has it: 0 cleared, 1 checked, 2 grey.
int StateOf(const QCheckBox* box) {
    switch (box->checkState()) {
        case Qt::Checked: return 1;
        case Qt::PartiallyChecked: return 2;
        case Qt::Unchecked: break;
    }
    return 0;
}

void SetState(QCheckBox* box, int state) {
    box->setTristate(state == 2);
    box->setCheckState(state == 1 ? Qt::Checked : state == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

}  // namespace

PamlWindow::PamlWindow(PamlModule module, QWidget* parent)
    : QDialog(parent), module_(module), folder_(std::make_unique<tree::PrivateFolder>()),
      files_(PamlWorkFilesIn(folder_->path(), module)) {
    setWindowTitle(Caption(module));
    BuildControls();
    objDOS_.ReceiveOutputs = [this](std::string_view block) { txtScreen_->objDOS_ReceiveOutputs(block); };
    GuardCommand([this] { Form_Load(); });
}

PamlWindow::~PamlWindow() = default;

QComboBox* PamlWindow::AddList(QGridLayout* grid, int row, const char* name, const char* caption,
                               const std::vector<std::string>& entries) {
    auto* list = Named(new QComboBox(this), name);
    Fill(list, entries);
    grid->addWidget(new QLabel(caption, this), row, 0);
    grid->addWidget(list, row, 1);
    return list;
}

QGroupBox* PamlWindow::BuildFileFrame() {
    auto* frame = Frame("fraFile", "File options", this);
    auto* grid = new QGridLayout(frame);
    txtSeqFile_ = Label("txtSeqFile", "", frame);
    txtOutFile_ = Label("txtOutFile", "", frame);
    txtTreeFile_ = Label("txtTreeFile", "", frame);
    lblTreeFile_ = Label("lblTreeFile", "Tree File:", frame);
    cmdBrowseTreeFile_ = Button("cmdBrowseTreeFile", "Browse", frame);
    grid->addWidget(Label("lblSeqFile", "Sequence File:", frame), 0, 0);
    grid->addWidget(txtSeqFile_, 0, 1, 1, 2);
    grid->addWidget(Label("lblOutFile", "Output File: ", frame), 1, 0);
    grid->addWidget(txtOutFile_, 1, 1, 1, 2);
    grid->addWidget(lblTreeFile_, 2, 0);
    grid->addWidget(txtTreeFile_, 2, 1);
    grid->addWidget(cmdBrowseTreeFile_, 2, 2);
    grid->setColumnStretch(1, 1);
    if (module_ == PamlModule::PAMP) {
        cboSeqtype_ = AddList(grid, 3, "cboSeqtype", "Seqtype:", paml_lists::seqtype);
        cboNHomo_ = AddList(grid, 4, "cboNHomo", "nhomo:", paml_lists::pampNhomo);
        txtncatG_ = Box("txtncatG", "8", frame);
        grid->addWidget(Label("lblncatG", "ncatG: ", frame), 5, 0);
        grid->addWidget(txtncatG_, 5, 1);
    }
    return frame;
}

QGroupBox* PamlWindow::BuildOutputFrame() {
    auto* frame = Frame("fraOutput", "Output options", this);
    auto* grid = new QGridLayout(frame);
    cboNoisy_ = AddList(grid, 0, "cboNoisy", "Screen output: ", paml_lists::noisy);
    optConciseOutput_ = Option("optConciseOutput", "Concise output", frame);
    optDetailedOutput_ = Option("optDetailedOutput", "Detailed output", frame);
    grid->addWidget(optConciseOutput_, 1, 0, 1, 2);
    grid->addWidget(optDetailedOutput_, 2, 0, 1, 2);
    return frame;
}

QGroupBox* PamlWindow::BuildRunFrame() {
    const bool baseml = module_ == PamlModule::Baseml, codon = module_ == PamlModule::CodonML;
    auto* frame = Frame("fraRun", "Run options", this);
    auto* grid = new QGridLayout(frame);
    int row = 0;
    cboRunmode_ = AddList(grid, row++, "cboRunmode", "Run mode:",
                          baseml ? paml_lists::basemlRunmode : paml_lists::codemlRunmode);
    cboModel_ = AddList(grid, row++, "cboModel", "Model: ",
                        baseml ? paml_lists::basemlModel : codon ? paml_lists::codonModel : paml_lists::aamlModel);
    if (codon) cboCodonFreq_ = AddList(grid, row++, "cboCodonFreq", "CodonFreq:", paml_lists::codonFreq);
    if (!baseml) cboAADist_ = AddList(grid, row++, "cboAADist", "aaDist:", paml_lists::aaDist);
    if (codon) {
        cboNSsites_ = AddList(grid, row++, "cboNSsites", "NSsites:", paml_lists::nsSites);
        cboIcode_ = AddList(grid, row++, "cboIcode", "icode:", paml_lists::icode);
    }
    if (module_ == PamlModule::AAML)
        cboAARatefile_ = AddList(grid, row++, "cboAARatefile", "aaRateFile:", paml_lists::aaRatefile);
    cboMgene_ = AddList(grid, row++, "cboMgene", "Mgene:",
                        module_ == PamlModule::AAML ? paml_lists::aamlMgene : paml_lists::basemlMgene);
    cboClock_ = AddList(grid, row++, "cboClock", "Clock:", paml_lists::clock);
    if (baseml) {
        cboNHomo_ = AddList(grid, row++, "cboNHomo", "nhomo:", paml_lists::basemlNhomo);
        chkMissingData_ = Check("chkMissingData", "Sitewise deletion of ambiguous codes", frame, true);
        grid->addWidget(chkMissingData_, row++, 0, 1, 2);
    }
    return frame;
}

namespace {

EstimateOrFix AddEstimateOrFix(QGridLayout* grid, QWidget* frame, const std::string& what, const QString& initialCaption,
                               const QString& start, const QString& fixedValue, int fixRow) {
    const std::string lower = LowerAscii(what);
    EstimateOrFix controls{Option(("optEstimate" + what).c_str(), toQString("Estimate " + lower), frame),
                           Option(("optFix" + what).c_str(), toQString("Fix " + lower), frame),
                           Label(("lblInitial" + what).c_str(), initialCaption, frame),
                           Box(("txtInitial" + what).c_str(), start, frame),
                           Box(("txtFixed" + what).c_str(), fixedValue, frame)};
    grid->addWidget(controls.estimate, 0, 0);
    grid->addWidget(controls.initialLabel, 0, 1);
    grid->addWidget(controls.initial, 0, 2);
    grid->addWidget(controls.fix, fixRow, 0);
    grid->addWidget(controls.fixed, fixRow, 2);
    return controls;
}

}  // namespace

QGroupBox* PamlWindow::BuildGammaFrame() {
    auto* frame = Frame("fraAlpha", "Shape parameter of the gamma distribution", this);
    auto* grid = new QGridLayout(frame);
    alpha_ = AddEstimateOrFix(grid, frame, "Alpha", "Initial alpha: ", "0.5", "0", 2);
    lblncatG_ = Label("lblncatG", "ncatG: ", frame);
    txtncatG_ = Box("txtncatG", "8", frame);
    chkMAlpha_ = Check("chkMAlpha", "Different alpha's for genes", frame);
    grid->addWidget(lblncatG_, 1, 1);
    grid->addWidget(txtncatG_, 1, 2);
    grid->addWidget(chkMAlpha_, 3, 0, 1, 3);
    return frame;
}

QGroupBox* PamlWindow::BuildKappaFrame() {
    auto* frame = Frame("fraKappa", module_ == PamlModule::Baseml ? "Transition/transverion ratio" : "s/v ratio", this);
    auto* grid = new QGridLayout(frame);
    kappa_ = AddEstimateOrFix(grid, frame, "Kappa", "Initial kappa: ", "5", "5", 1);
    return frame;
}

QGroupBox* PamlWindow::BuildOmegaFrame() {
    auto* frame = Frame("fraOmega", "Omega", this);
    auto* grid = new QGridLayout(frame);
    omega_ = AddEstimateOrFix(grid, frame, "Omega", "Initial omega", "0.5", "0.5", 1);
    // Neither option is chosen at first; one chosen excludes the other.
    omegaChoice_ = new QButtonGroup(frame);
    omegaChoice_->addButton(omega_.estimate);
    omegaChoice_->addButton(omega_.fix);
    return frame;
}

QGroupBox* PamlWindow::BuildMiscFrame() {
    const bool codon = module_ == PamlModule::CodonML;
    auto* frame = Frame("fraMisc", "Misc.", this);
    auto* grid = new QGridLayout(frame);
    optMethodOneByOne_ = Option("optMethodOneByOne", "One branch at a time", frame);
    optMethodSimul_ = Option("optMethodSimul", "Simultaneous evaluation", frame);
    chkGetSE_ = Check("chkGetSE", codon ? "SE" : "Get SE", frame);
    chkGetAnc_ = Check("chkGetAnc", codon ? "Ancestral states" : "Get ancestral states", frame);
    grid->addWidget(optMethodOneByOne_, 0, 0);
    grid->addWidget(optMethodSimul_, 1, 0);
    grid->addWidget(chkGetSE_, 0, 1);
    grid->addWidget(chkGetAnc_, 1, 1);
    return frame;
}

void PamlWindow::BuildControls() {
    const bool pamp = module_ == PamlModule::PAMP;
    auto* layout = new QVBoxLayout(this);
    auto* options = new QGridLayout;
    options->addWidget(BuildFileFrame(), 0, 0, 1, 2);
    if (!pamp) {
        options->addWidget(BuildOutputFrame(), 1, 0);
        options->addWidget(BuildRunFrame(), 1, 1, 3, 1);
        options->addWidget(BuildGammaFrame(), 2, 0);
        int row = 3;
        if (module_ != PamlModule::AAML) options->addWidget(BuildKappaFrame(), row++, 0);
        if (module_ == PamlModule::CodonML) options->addWidget(BuildOmegaFrame(), row++, 0);
        options->addWidget(BuildMiscFrame(), row, 0);
    }
    layout->addLayout(options);
    txtScreen_ = new ConsolePane("Standard output", this);
    txtScreen_->setMinimumHeight(160);
    layout->addWidget(txtScreen_, 1);
    lblStatus_ = Label("lblStatus", "", this);
    layout->addWidget(lblStatus_);

    const bool baseml = module_ == PamlModule::Baseml;
    auto* buttons = new QHBoxLayout;
    cmdDone_ = Button("cmdDone", "Run", this);
    auto* load = Button("cmdLoadCtlFile", baseml ? "Load Ctrl File" : "Load ctrl file", this);
    auto* save = Button("cmdSaveCtlFile", baseml ? "Save Ctrl File" : "Save ctrl file", this);
    buttons->addStretch();
    for (QPushButton* button : {cmdDone_, load, save}) buttons->addWidget(button);
    layout->addLayout(buttons);

    auto guarded = [this](void (PamlWindow::*handler)()) {
        return [this, handler] { GuardCommand([&] { (this->*handler)(); }); };
    };
    auto whenChosen = [this, guarded](QRadioButton* option, void (PamlWindow::*handler)()) {
        if (option)
            connect(option, &QRadioButton::toggled, this, [run = guarded(handler)](bool on) {
                if (on) run();
            });
    };
    connect(cmdDone_, &QPushButton::clicked, this, guarded(&PamlWindow::cmdDone_Click));
    connect(load, &QPushButton::clicked, this, guarded(&PamlWindow::cmdLoadCtlFile_Click));
    connect(save, &QPushButton::clicked, this, guarded(&PamlWindow::cmdSaveCtlFile_Click));
    connect(cmdBrowseTreeFile_, &QPushButton::clicked, this, guarded(&PamlWindow::cmdBrowseTreeFile_Click));
    if (pamp) return;
    connect(cboRunmode_, &QComboBox::currentIndexChanged, this, guarded(&PamlWindow::cboRunmode_Click));
    connect(cboModel_, &QComboBox::currentIndexChanged, this, guarded(&PamlWindow::cboModel_Change));
    whenChosen(alpha_.estimate, &PamlWindow::optEstimateAlpha_Click);
    whenChosen(alpha_.fix, &PamlWindow::optFixAlpha_Click);
    whenChosen(kappa_.estimate, &PamlWindow::optEstimateKappa_Click);
    whenChosen(kappa_.fix, &PamlWindow::optFixKappa_Click);
    whenChosen(omega_.estimate, &PamlWindow::optEstimateOmega_Click);
    whenChosen(omega_.fix, &PamlWindow::optFixOmega_Click);
}

void PamlWindow::Form_Load() {
    txtSeqFile_->setText(toQString(files_.seq));
    txtOutFile_->setText(toQString(files_.out));
    setOptions(DefaultPamlOptions(module_));
}

PamlOptions PamlWindow::options() const {
    PamlOptions o = DefaultPamlOptions(module_);
    o.seqFileLabel = fromQString(txtSeqFile_->text());
    o.outFileLabel = fromQString(txtOutFile_->text());
    o.treeFileLabel = fromQString(txtTreeFile_->text());
    o.ncatG = fromQString(txtncatG_->text());
    if (cboNHomo_) o.nhomo = cboNHomo_->currentIndex();
    if (cboSeqtype_) o.seqtype = cboSeqtype_->currentIndex();
    if (module_ == PamlModule::PAMP) return o;
    o.noisy = cboNoisy_->currentIndex();
    o.detailedOutput = optDetailedOutput_->isChecked();
    o.runmode = cboRunmode_->currentIndex();
    o.model = cboModel_->currentIndex();
    o.mgene = cboMgene_->currentIndex();
    o.clock = cboClock_->currentIndex();
    if (chkMissingData_) o.cleandata = StateOf(chkMissingData_);
    if (cboCodonFreq_) o.codonFreq = cboCodonFreq_->currentIndex();
    if (cboAADist_) o.aaDist = cboAADist_->currentIndex();
    if (cboNSsites_) o.nsSites = cboNSsites_->currentIndex();
    if (cboIcode_) o.icode = cboIcode_->currentIndex();
    if (cboAARatefile_) o.aaRatefile = cboAARatefile_->currentIndex();
    o.fixAlpha = alpha_.fix->isChecked();
    o.initialAlpha = fromQString(alpha_.initial->text());
    o.fixedAlpha = fromQString(alpha_.fixed->text());
    o.mAlpha = StateOf(chkMAlpha_);
    if (kappa_.fix) {
        o.fixKappa = kappa_.fix->isChecked();
        o.initialKappa = fromQString(kappa_.initial->text());
        o.fixedKappa = fromQString(kappa_.fixed->text());
    }
    if (omega_.fix) {
        o.fixOmega = omega_.fix->isChecked();
        o.initialOmega = fromQString(omega_.initial->text());
        o.fixedOmega = fromQString(omega_.fixed->text());
    }
    o.oneBranchAtATime = optMethodOneByOne_->isChecked();
    o.getSE = StateOf(chkGetSE_);
    o.getAnc = StateOf(chkGetAnc_);
    return o;
}

void PamlWindow::setOptions(const PamlOptions& o) {
    txtncatG_->setText(toQString(o.ncatG));
    if (cboNHomo_) cboNHomo_->setCurrentIndex(o.nhomo);
    if (cboSeqtype_) cboSeqtype_->setCurrentIndex(o.seqtype);
    if (module_ != PamlModule::PAMP) {
        cboNoisy_->setCurrentIndex(o.noisy);
        Choose(optDetailedOutput_, optConciseOutput_, o.detailedOutput);
        cboModel_->setCurrentIndex(o.model);
        cboRunmode_->setCurrentIndex(o.runmode);
        cboMgene_->setCurrentIndex(o.mgene);
        cboClock_->setCurrentIndex(o.clock);
        if (chkMissingData_) SetState(chkMissingData_, o.cleandata);
        if (cboCodonFreq_) cboCodonFreq_->setCurrentIndex(o.codonFreq);
        if (cboAADist_) cboAADist_->setCurrentIndex(o.aaDist);
        if (cboNSsites_) cboNSsites_->setCurrentIndex(o.nsSites);
        if (cboIcode_) cboIcode_->setCurrentIndex(o.icode);
        if (cboAARatefile_) cboAARatefile_->setCurrentIndex(o.aaRatefile);
        alpha_.initial->setText(toQString(o.initialAlpha));
        alpha_.fixed->setText(toQString(o.fixedAlpha));
        SetState(chkMAlpha_, o.mAlpha);
        if (kappa_.fix) {
            kappa_.initial->setText(toQString(o.initialKappa));
            kappa_.fixed->setText(toQString(o.fixedKappa));
            Choose(kappa_.fix, kappa_.estimate, o.fixKappa);
            o.fixKappa ? optFixKappa_Click() : optEstimateKappa_Click();
        }
        if (omega_.fix) {
            omega_.initial->setText(toQString(o.initialOmega));
            omega_.fixed->setText(toQString(o.fixedOmega));
            if (o.fixOmega) omega_.fix->setChecked(true);
        }
        Choose(optMethodOneByOne_, optMethodSimul_, o.oneBranchAtATime);
        SetState(chkGetSE_, o.getSE);
        SetState(chkGetAnc_, o.getAnc);
        Choose(alpha_.fix, alpha_.estimate, o.fixAlpha);
        o.fixAlpha ? optFixAlpha_Click() : optEstimateAlpha_Click();
    }
    // The run mode's rule comes last: it decides the tree controls and the
    // ancestral-states box.
    txtTreeFile_->setText(toQString(o.treeFileLabel));
    if (module_ != PamlModule::PAMP) cboRunmode_Click();
    if (!o.seqFileLabel.empty()) txtSeqFile_->setText(toQString(o.seqFileLabel));
    if (!o.outFileLabel.empty()) txtOutFile_->setText(toQString(o.outFileLabel));
}

void PamlWindow::ShowAncestralBox(bool treeModes) {
    chkGetAnc_->setVisible(treeModes && alpha_.fix->isChecked() && HoldsZero(alpha_.fixed));
}

void PamlWindow::cboRunmode_Click() {
    const bool tree = RunmodeNeedsTree(module_, cboRunmode_->currentIndex());
    for (QWidget* control : std::initializer_list<QWidget*>{lblTreeFile_, txtTreeFile_, cmdBrowseTreeFile_})
        control->setVisible(tree);
    if (!tree) txtTreeFile_->clear();
    ShowAncestralBox(cboRunmode_->currentIndex() == 0);
}

void PamlWindow::optEstimateAlpha_Click() {
    for (QWidget* control : std::initializer_list<QWidget*>{chkMAlpha_, alpha_.initialLabel, alpha_.initial, lblncatG_,
                                                            txtncatG_})
        control->setVisible(true);
    alpha_.fixed->setVisible(false);
    chkGetAnc_->setVisible(false);
}

void PamlWindow::optFixAlpha_Click() {
    for (QWidget* control : std::initializer_list<QWidget*>{chkMAlpha_, alpha_.initialLabel, alpha_.initial, lblncatG_,
                                                            txtncatG_})
        control->setVisible(false);
    alpha_.fixed->setVisible(true);
    ShowAncestralBox(RunmodeNeedsTree(module_, cboRunmode_->currentIndex()));
}

namespace {

// Only the box of the chosen way is shown: the other is not read.
void ShowBoxOf(const EstimateOrFix& controls, bool fixed) {
    controls.initialLabel->setVisible(!fixed);
    controls.initial->setVisible(!fixed);
    controls.fixed->setVisible(fixed);
}

}  // namespace

void PamlWindow::optEstimateKappa_Click() { ShowBoxOf(kappa_, false); }

void PamlWindow::optFixKappa_Click() { ShowBoxOf(kappa_, true); }

void PamlWindow::optEstimateOmega_Click() { ShowBoxOf(omega_, false); }

void PamlWindow::optFixOmega_Click() { ShowBoxOf(omega_, true); }

void PamlWindow::cboModel_Change() {
    if (module_ != PamlModule::AAML) return;
    const int position = cboModel_->currentIndex();
    if (position >= 4 && position <= 6) {
        host().message("Please don't leave the selection blank.", MsgButtons::OK, MsgIcon::None, "AAML");
        cboModel_->setCurrentIndex(0);
    }
    const int now = cboModel_->currentIndex();
    cboAARatefile_->setEnabled(now == 2 || now == 3);
}

// The programs are handed the file as it is; it is read here only to refuse
// one that is no readable file or holds no tree, before a run is spent.
namespace {

bool HoldsPamlTreeFile(const std::string& path) {
    return GuardStep([&] { tree::ReadTreeFileText(path); }) == StepResult::Done;
}

}  // namespace

void PamlWindow::cmdBrowseTreeFile_Click() {
    const std::string chosen = FileDialogPick("Open tree file", "dnd,trees", 1, oIni().DefaultOpenDir(), "");
    if (!chosen.empty() && !HoldsPamlTreeFile(chosen)) return;
    if (module_ != PamlModule::Baseml) {
        txtTreeFile_->setText(toQString(chosen));
        return;
    }
    // baseml's copy is made at once; the label then names the working copy.
    if (chosen.empty() || !FileExists(chosen)) return;
    std::filesystem::copy_file(chosen, files_.tree, std::filesystem::copy_options::overwrite_existing);
    txtTreeFile_->setText(toQString(files_.tree));
}

bool PamlWindow::TreeChecked() {
    const std::string label = TrimBlanks(fromQString(txtTreeFile_->text()));
    if (module_ == PamlModule::PAMP) {
        if (label.empty() || !FileExists(label) || label == files_.tree) return true;
        std::string text;
        if (GuardStep([&] { text = tree::ReadTreeFileText(label); }) != StepResult::Done) return false;
        WriteFileContent(files_.tree, PampTreeFileText(text, numSeq_));
        return true;
    }
    if (!RunmodeNeedsTree(module_, cboRunmode_->currentIndex())) return true;
    if (label.empty()) {
        host().message("You have chosen runmode = " + fromQString(cboRunmode_->currentText()) +
                           ", but have forgotten to specify the tree file name.",
                       MsgButtons::OK, MsgIcon::Information, fromQString(windowTitle()));
        return false;
    }
    if (!FileExists(label)) {
        host().message("The file " + fromQString(txtTreeFile_->text()) + " specified as tree file cannot be found.",
                       MsgButtons::OK, MsgIcon::Information, fromQString(windowTitle()));
        return false;
    }
    if (!HoldsPamlTreeFile(label)) return false;
    if (label != files_.tree)
        std::filesystem::copy_file(label, files_.tree, std::filesystem::copy_options::overwrite_existing);
    return true;
}

void PamlWindow::WriteControlFile() { WriteTextFile(files_.ctl, PamlCtlText(module_, options(), files_)); }

PamlWorkFiles PamlWindow::FilesForRun() const {
    PamlWorkFiles files = files_;
    if (module_ == PamlModule::PAMP || cboClock_->currentIndex() != 0 || !FileExists(files_.tree)) return files;
    // Without a clock the programs read a root of two branches as two
    // branches of one length; they get the trees unrooted.
    files.tree = FolderPart(files_.tree) + "unrooted.tre";
    WriteTextFile(files.tree, TreesWithoutRootBranch(GetFileText(files_.tree)));
    return files;
}

void PamlWindow::cmdDone_Click() {
    // A box without a number is told before Run is spent.
    PamlCtlText(module_, options(), files_);
    // Run is off while the run goes; whatever keeps the window open but a
    // failed pamp run gives it back, so that mended options can be run.
    cmdDone_->setEnabled(false);
    bool spent = false;
    try {
        if (TreeChecked()) {
            WriteTextFile(files_.ctl, PamlCtlText(module_, options(), FilesForRun()));
            spent = RunProgram();
        }
    } catch (...) {
        cmdDone_->setEnabled(true);
        throw;
    }
    cmdDone_->setEnabled(!spent);
}

bool PamlWindow::RunProgram() {
    lblStatus_->setText("Running " + toQString(PamlProgramName(module_)) + "; Esc stops it.");
    PamlRunOutcome outcome;
    const bool finished = RunUnlessCancelled([&] {
        outcome = RunPamlProgram(module_, pamlFolder_, files_, fromQString(txtSeqFile_->text()), objDOS_);
    });
    lblStatus_->clear();
    if (!finished) {
        // Stopped by the user: the options may be changed and run again.
        txtScreen_->objDOS_ReceiveOutputs("\nThe program was stopped.\n");
        txtScreen_->objDOS_ReceiveOutputs({});
        return false;
    }
    ran_ = outcome.ran;
    returned_ = outcome.returned;
    // The programs write the ancestral states into their file rst, beside the output.
    const std::string ancestors = FolderPart(files_.out) + "rst";
    if (ran_ && module_ != PamlModule::PAMP && options().getAnc != 0 && FileExists(ancestors))
        returned_ += "\r\n" + GetFileText(ancestors);
    // pamp's window stays open after a failed run, with Run disabled.
    if (ran_ || module_ != PamlModule::PAMP) accept();
    return true;
}

// Every window asks where to save: the working folder goes with the window.
void PamlWindow::cmdSaveCtlFile_Click() {
    WriteControlFile();
    const std::string text = GetFileText(files_.ctl);
    const std::string stem = std::filesystem::path(files_.ctl).stem().string();
    const std::string saved = FileDialogPick("Save", "ctl", 2, oIni().DefaultSaveDir(), stem);
    if (saved.empty()) return;
    // Retry writes the file again; it does not ask where.
    if (GuardStep([&] { ReplaceTextFile(saved, text); }) != StepResult::Done) return;
    host().message("The control file has been saved to " + saved, MsgButtons::OK, MsgIcon::None,
                   fromQString(windowTitle()));
}

void PamlWindow::cmdLoadCtlFile_Click() {
    const std::string chosen = FileDialogPick("Open control file", "ctl", 1, oIni().DefaultOpenDir(), "");
    if (chosen.empty()) return;
    PamlOptions loaded = options();
    LoadPamlCtl(module_, GetFileTextOrRaise(chosen), loaded);
    setOptions(loaded);
}

bool PamlWindow::Initialize(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                            std::int32_t lNumSeq, std::int32_t lSeqLen, const std::string& sPAMLDir,
                            std::string& sReturnStr) {
    pamlFolder_ = sPAMLDir;
    numSeq_ = lNumSeq;
    seqio::WritePAMLSeq(files_.seq, sSeq, sSeqName, lNumSeq, lSeqLen);
    exec();
    sReturnStr = returned_;
    return ran_;
}

}  // namespace korvi::phylo::external

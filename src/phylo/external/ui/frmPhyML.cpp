/*
 * Runs PhyML from a dialog and hands its report back to the caller. DoPhyMLexe locates the
 * program, has Form_Load fill the lists from the current sequence data, and then shows the window
 * modally. The controls are the one store of the user's choices: ShowFrames decides from them what
 * is visible, and options() turns them into the values from which the command line is built.
 * cmdOK_Click checks those values, runs PhyML and sets report_ and done_ when the run completed,
 * which is how DoPhyMLexe tells a finished run from a closed window. Names and trees go to PhyML
 * in tree-safe form, so treeNames_ has to stay in step with data_.names.
 */
#include "phylo/external/ui/frmPhyML.h"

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

#include <ctime>
#include <filesystem>

#include "foundation/CancelRequest.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/WinAPI.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/Random.h"
#include "foundation/clsIni.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/QtText.h"
#include "phylo/external/ui/ConsolePane.h"
#include "phylo/external/ui/ProgramWindowParts.h"
#include "phylo/external/ui/PhylipWindow.h"
#include "seqio/buffer/MultSetData.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "seqio/formats/ReadSeqPhylip.h"
#include "sequence/SeqBuffer.h"
#include "tree/model/TreeText.h"

namespace korvi::phylo::external {

using namespace korvi::named;

namespace {

void FillList(QComboBox* list, const std::vector<std::string>& entries, int selected) {
    // Filling can fire currentIndexChanged before the list is complete, because Qt selects the
    // first item added to an empty box. A handler connected to the list must therefore cope with a
    // half-filled window. The selected index counts from 0.
    list->clear();
    for (const std::string& entry : entries) list->addItem(toQString(entry));
    list->setCurrentIndex(selected);
}

// Every set in PHYLIP form, one after another, under tree-safe names.
std::string PhyMLDataText(const PhylipData& data, const std::vector<std::string>& names) {
    // The name column is one character wider than the longest name and never narrower than 11: a
    // longest name of 7 gives max(7, 10) + 1 = 11, one of 14 gives 15. Every set is written with
    // the same names and the same number of sequences; the length alone differs from set to set.
    std::size_t width = 0;
    for (const std::string& name : names) width = std::max(width, name.size());
    std::string text, changes;
    for (std::size_t k = 0; k < data.sets.size(); ++k)
        text += seqio::PhylipInterleavedText(data.sets[k], names, static_cast<long>(names.size()), data.lengths[k],
                                             static_cast<int>(std::max<std::size_t>(width, 10) + 1), changes);
    return text;
}

}  // namespace

frmPhyML::frmPhyML(QWidget* parent) : QDialog(parent) {
    setObjectName("frmPhyML");
    BuildControls();
    // The pane is looked up when output arrives, so BuildControls has to have filled run_ before a
    // program is started. Capturing this is sound because objDOS_ is a member and ends with the
    // window.
    objDOS_.ReceiveOutputs = [this](std::string_view block) { run_.txtScreen->objDOS_ReceiveOutputs(block); };
}

void frmPhyML::BuildControls() {
    setWindowTitle("PhyML");
    auto* options = new QGridLayout;
    int row = 0;
    lblNumSet_ = Label("lblNumSet", "", this);
    lblNumSeq_ = Label("lblNumSeq", "", this);
    // The label's call reads row and the control's call advances it, so within each pair the label
    // has to come first; swapped, the two would land on different rows.
    options->addWidget(Label("lblNumDataSet", "Num. data set:", this), row, 0);
    options->addWidget(lblNumSet_, row++, 1);
    options->addWidget(Label("lblNumOTU", "Num. seq./set:", this), row, 0);
    options->addWidget(lblNumSeq_, row++, 1);
    cboModel_ = Named(new QComboBox(this), "cboModel");
    cboModel_->setEditable(false);
    options->addWidget(Label("lblModel", "Model", this), row, 0);
    options->addWidget(cboModel_, row++, 1);
    cboOptimization_ = Named(new QComboBox(this), "cboOptimization");
    options->addWidget(Label("lblOptimization", "Optimization", this), row, 0);
    options->addWidget(cboOptimization_, row++, 1);

    QGroupBox* frRunmode = Frame("frRunmode", "Run mode", this);
    auto* run = new QGridLayout(frRunmode);
    optBestTree_ = NamedOption("optBestTree", "Search for best tree", frRunmode, true);
    cboSearch_ = Named(new QComboBox(frRunmode), "cboSearch");
    optUserTree_ = NamedOption("optUserTree", "User tree", frRunmode);
    txtIntree_ = Box("txtIntree", "", frRunmode);
    txtIntree_->setReadOnly(true);
    lblIntreeInfo_ = Label("lblIntreeInfo", "Intree info", frRunmode);
    run->addWidget(optBestTree_, 0, 0);
    run->addWidget(cboSearch_, 0, 1);
    run->addWidget(optUserTree_, 1, 0, 1, 2);
    run->addWidget(txtIntree_, 2, 0, 1, 2);
    run->addWidget(lblIntreeInfo_, 3, 0, 1, 2);
    options->addWidget(frRunmode, row++, 0, 1, 2);

    ratio_ = BuildRatioControls(this);
    options->addWidget(ratio_.frSVratio, row++, 0, 1, 2);
    rate_ = BuildRateControls(this, "4");
    options->addWidget(rate_.frRateOverSite, row++, 0, 1, 2);
    options->addWidget(rate_.frAlpha, row++, 0, 1, 2);

    chkBootstrap_ = Check("chkBootstrap", "Bootstrap", this);
    lblNumResample_ = Label("lblNumResample", "Num. samples", this);
    txtNumResample_ = Box("txtNumResample", "100", this);
    auto* boot = new QHBoxLayout;
    boot->addWidget(chkBootstrap_);
    boot->addWidget(lblNumResample_);
    boot->addWidget(txtNumResample_);
    options->addLayout(boot, row++, 0, 1, 2);
    chkPrintSiteL_ = Check("chkPrintSiteL", "Print site lnL", this);
    options->addWidget(chkPrintSiteL_, row++, 0, 1, 2);
    cboSeqName_ = Named(new QComboBox(this), "cboSeqName");
    options->addWidget(Label("lblOutGroup", "Choose outgroup", this), row, 0);
    options->addWidget(cboSeqName_, row++, 1);
    // By now row is the first unused row. Giving it the stretch lets it take up spare height, so
    // the controls above stay together at the top.
    options->setRowStretch(row, 1);

    run_ = BuildRunColumn(this, nullptr, "");
    auto* all = new QHBoxLayout(this);
    all->addLayout(options);
    all->addLayout(run_.layout, 1);

    // Wraps a member handler so that it runs inside GuardCommand, because an exception must not
    // travel out through Qt's event loop. The returned lambda outlives this call and so holds this
    // and the handler pointer by value.
    auto guarded = [this](void (frmPhyML::*handler)()) {
        return [this, handler] { GuardCommand([&] { (this->*handler)(); }); };
    };
    // The signals are connected after all controls exist, since ShowFrames touches controls from
    // several groups and would meet null pointers if an initial setting triggered it earlier.
    connect(cboModel_, &QComboBox::currentIndexChanged, this, guarded(&frmPhyML::cboModel_Click));
    connect(chkBootstrap_, &QCheckBox::toggled, this, guarded(&frmPhyML::chkBootstrap_Click));
    // This uses clicked where the other options use toggled: a click on the option that is already
    // chosen still fires, so the user can load another tree file, and a change made by code does
    // not start the loading.
    connect(optUserTree_, &QRadioButton::clicked, this, guarded(&frmPhyML::optUserTree_Click));
    for (QRadioButton* option : {optBestTree_, ratio_.optEstimateT, ratio_.optUserT, rate_.optConstantRate, rate_.optGamma,
                                 rate_.optEstimateAlpha, rate_.optUserAlpha})
        connect(option, &QRadioButton::toggled, this, [this] { GuardCommand([this] { ShowFrames(); }); });
    connect(run_.cmdOK, &QPushButton::clicked, this, guarded(&frmPhyML::cmdOK_Click));
    connect(run_.cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmPhyML::Form_Load() {
    data_ = ExternalProgramData(protein_);
    // Appends without clearing, so Form_Load may run once per window. Entry i belongs to
    // data_.names[i]; both the outgroup choice and the user trees rely on that order.
    for (const std::string& name : data_.names) treeNames_.push_back(tree::NewickName(name));
    lblNumSet_->setText(QString::number(data_.sets.size()));
    lblNumSeq_->setText(QString::number(data_.names.size()));
    chkBootstrap_->setVisible(data_.sets.size() == 1);
    cboSeqName_->clear();
    for (const std::string& name : data_.names) cboSeqName_->addItem(toQString(name));
    // Selecting a model already runs ShowFrames through the signal, at a moment when the
    // optimization and search lists are still empty. The explicit calls at the end bring the
    // window to its final state and also cover the bootstrap box, whose toggled signal has not
    // fired.
    FillList(cboModel_, protein_ ? PhyMLAAModels() : PhyMLNucModels(), protein_ ? 0 : 4);
    FillList(cboOptimization_, PhyMLOptimizations(), 0);
    FillList(cboSearch_, {"NNI", "SPR", "BEST"}, 2);
    chkBootstrap_Click();
    ShowFrames();
}

void frmPhyML::ShowFrames() {
    // Visibility is all that changes here. A hidden field keeps its text, and options() still
    // reads it, so the flags beside a value, such as gamma or estimateAlpha, have to be consulted
    // before the value is used.
    ratio_.frSVratio->setVisible(PhyMLModelHasRatio(options()));
    ratio_.txtT->setVisible(ratio_.optUserT->isChecked());
    rate_.frAlpha->setVisible(rate_.optGamma->isChecked());
    rate_.txtAlpha->setVisible(rate_.optUserAlpha->isChecked());
    const bool user = optUserTree_->isChecked();
    txtIntree_->setVisible(user);
    lblIntreeInfo_->setVisible(user);
}

void frmPhyML::cboModel_Click() { ShowFrames(); }

void frmPhyML::chkBootstrap_Click() {
    lblNumResample_->setVisible(chkBootstrap_->isChecked());
    txtNumResample_->setVisible(chkBootstrap_->isChecked());
}

void frmPhyML::optUserTree_Click() {
    LoadUserTreeFile();
    ShowFrames();
}

void frmPhyML::LoadUserTreeFile() {
    LoadTreesInto(data_.names, treeNames_, optBestTree_, txtIntree_, lblIntreeInfo_, userTrees_);
}

PhyMLOptions frmPhyML::options() const {
    PhyMLOptions o;
    o.protein = protein_;
    o.sets = static_cast<int>(data_.sets.size());
    o.model = cboModel_->currentIndex();
    // Model and optimization are passed as 0-based positions, so they depend on the order of the
    // lists that Form_Load put in. The numeric fields stay text here and are not checked until
    // PhyMLArguments sees them.
    o.optimization = cboOptimization_->currentIndex();
    o.userTree = optUserTree_->isChecked();
    o.search = fromQString(cboSearch_->currentText());
    o.estimateT = ratio_.optEstimateT->isChecked();
    o.t = fromQString(ratio_.txtT->text());
    o.gamma = rate_.optGamma->isChecked();
    o.estimateAlpha = rate_.optEstimateAlpha->isChecked();
    o.alpha = fromQString(rate_.txtAlpha->text());
    o.numCat = fromQString(rate_.txtNumCat->text());
    // The number of sets is tested again because hiding the check box does not clear its tick.
    o.bootstrap = chkBootstrap_->isChecked() && data_.sets.size() == 1;
    o.numResample = fromQString(txtNumResample_->text());
    o.printSiteLnL = chkPrintSiteL_->isChecked();
    return o;
}

// What the run keeps besides the statistics and the tree, and the
// sequence its trees are rooted at.
PhyMLProducts frmPhyML::Products(const PhyMLOptions& o) const {
    PhyMLProducts products{o.bootstrap, o.printSiteLnL, ""};
    // The list shows the original names while PhyML's trees carry the tree-safe ones, so the
    // position is translated through treeNames_. With nothing selected the index is -1 and the
    // outgroup stays empty.
    const int outgroup = cboSeqName_->currentIndex();
    if (outgroup >= 0 && static_cast<std::size_t>(outgroup) < treeNames_.size())
        products.outgroup = treeNames_[static_cast<std::size_t>(outgroup)];
    return products;
}

// The data file's full path, or "KORVI" in the temporary folder when the
// data came from no file, then the time stamp. Results of data from no file
// stay out of the user's folders until the user chooses to save them.
std::string frmPhyML::KeptBase() const {
    // The sequence buffer takes precedence; the multi-set record's file counts when the buffer
    // holds no sequences. A recorded file that no longer exists is treated like no file at all.
    std::string source = sequence::tSeq().lNumSeq != 0 ? seqio::sSeqFile() : seqio::tMultSet().sFileName;
    if (source.empty() || !FileExists(source)) source = GetTempDir() + "KORVI";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return source + PhyMLTimeStamp(local) + "_phyml";
}

void frmPhyML::cmdOK_Click() {
    // One snapshot of the options serves the arguments, the tree text and the kept products, so
    // these cannot disagree about the run.
    const PhyMLOptions o = options();
    const long seed = PhylipSeed(Random::global().uniform());
    std::vector<std::string> args;
    std::string focus;
    const std::size_t trees = o.userTree ? userTrees_.size() : 0;
    // On a refused value PhyMLArguments gives the object name of the control to correct. The names
    // given in BuildControls are therefore part of the contract: a renamed control would no longer
    // be found and would not get the focus.
    if (!PhyMLArguments(o, seed, kPhyMLDataFile, kPhyMLTreeFile, trees, args, focus)) {
        if (QWidget* control = findChild<QWidget*>(toQString(focus))) control->setFocus();
        return;
    }
    std::string treeText;
    if (o.userTree) {
        if (userTrees_.size() == 1) treeText = userTrees_[0] + "\n";
        else for (const std::string& tree : userTrees_) treeText += tree + kCrLf;
    }
    // Both buttons stay disabled during the run, so it can be neither started twice nor closed
    // through Cancel. Every way out has to enable them again, including the exception path, which
    // then passes the error on to GuardCommand.
    run_.cmdOK->setEnabled(false);
    run_.cmdCancel->setEnabled(false);
    run_.lblInfo->setText("Running PhyML; Esc stops it.");
    PhyMLRunResult result;
    bool finished = false;
    try {
        finished = RunUnlessCancelled([&] {
            result = RunPhyML(programPath_, args, Products(o), PhyMLDataText(data_, treeNames_), treeText, KeptBase(),
                              objDOS_);
        });
    } catch (...) {
        run_.cmdOK->setEnabled(true);
        run_.cmdCancel->setEnabled(true);
        throw;
    }
    run_.cmdOK->setEnabled(true);
    run_.cmdCancel->setEnabled(true);
    run_.lblInfo->clear();
    // A stopped run leaves done_ false and the window open with its settings, so the user can
    // start again.
    if (!finished) {
        run_.txtScreen->objDOS_ReceiveOutputs("\nPhyML was stopped.\n");
        run_.txtScreen->objDOS_ReceiveOutputs({});
        return;
    }
    if (!result.ran) {
        // The options can be changed and the run tried again.
        Inform("Error in ExecuteCommand:" + kCrLf + result.error);
        return;
    }
    Inform(PhyMLSavedMessage(result.kept));
    // The report and done_ must be set before accept() ends the modal loop, because DoPhyMLexe
    // reads them as soon as exec() returns.
    report_ = result.report;
    done_ = true;
    accept();
}

bool frmPhyML::DoPhyMLexe(std::string& sOut, QWidget* parent) {
    static std::string remembered;  // the program the user picked, until the program ends
    const std::optional<std::string> path = LocatePhyMLProgram(remembered, oIni().DefaultOpenDir());
    if (!path) return false;
    frmPhyML window(parent);
    // The path has to be in place before exec(), since cmdOK_Click starts whatever it names.
    // Afterwards done_ is tested instead of the dialog's result code, and sOut is left untouched
    // unless a run completed.
    window.programPath_ = *path;
    GuardCommand([&] { window.Form_Load(); });
    window.exec();
    if (!window.done_) return false;
    sOut = window.report_;
    return true;
}

}  // namespace korvi::phylo::external

/*
 * Lets the user choose a distance, a tree-building method and its options for several sequence
 * sets, and runs the work while the window is still open. RunSeqMult checks the data kind, shows
 * the window and passes on its outcome and texts. Form_Load fills the lists by that kind, and the
 * click handlers show the options that fit the chosen method. cmdDone_Click gathers the choices
 * and calls WriteSetDistMatrices or BuildSetTrees on the record from seqio::tMultSet, which must
 * be filled before the window is built because the outgroup list is taken from it once.
 */
#include "analysis/simulation/ui/frmSeqMult.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>

#include "analysis/simulation/SetTrees.h"
#include "analysis/simulation/ui/SimWindowParts.h"
#include "distance/DistModels.h"
#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/clsIni.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/ProgressBarSink.h"
#include "foundation/ui/QtText.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "foundation/StrUtil.h"
#include "tree/build/DistRuns.h"
#include "tree/model/Phylogeny.h"
#include "tree/model/TreeText.h"

namespace korvi::analysis::simulation {

using namespace named;

namespace {

// Shows the first count entries of a name table in table order. cmdDone_Click passes the chosen
// index on as iMethod, so the list must not be sorted or have gaps. count must not exceed N, since
// the index is not checked.
template <std::size_t N>
void Fill(QComboBox* box, const std::array<const char*, N>& items, std::size_t count, int selected) {
    box->clear();
    for (std::size_t i = 0; i < count; ++i) box->addItem(items[i]);
    box->setCurrentIndex(selected);
}

QComboBox* EmptyCombo(const char* name, QWidget* parent) {
    auto* box = Named(new QComboBox(parent), name);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}
QRadioButton* Option(const char* name, const QString& caption, QWidget* parent) {
    return Named(new QRadioButton(caption, parent), name);
}

}  // namespace

// iDataKind_ is 0 for nucleotides, 1 for amino acids and 2 for codons. Form_Load is called last
// because it uses the widgets created before it. Apart from EnableNumJumble, the handlers hang on
// activated or clicked, which setCurrentIndex and setChecked do not emit, so Form_Load calls the
// ones it needs by hand.
frmSeqMult::frmSeqMult(std::int16_t Nuc0AA1Cod2, QWidget* parent) : QDialog(parent), iDataKind_(Nuc0AA1Cod2) {
    setObjectName("frmSeqMult");
    setWindowTitle("Analyzing multiple sets of sequences");

    frNucAADis_ = Frame("frNucAADis", "Nuc-based distances", this);
    cboNucAADis_ = EmptyCombo("cboNucAADis", frNucAADis_);
    chkEstimateK_ = Check("chkEstimateK", "Estimate dij and global k", frNucAADis_, true);
    txtAlpha_ = Box("txtAlpha", "0", frNucAADis_);
    auto* nucForm = new QFormLayout(frNucAADis_);
    nucForm->addRow(Label("lblNucAADis", "Genetic Distance", frNucAADis_), cboNucAADis_);
    nucForm->addRow(chkEstimateK_);
    nucForm->addRow(Label("lblAlpha", "Alpha parameter:", frNucAADis_), txtAlpha_);

    frCodDis_ = Frame("frCodDis", "Codon-based distance", this);
    cboCodDis_ = EmptyCombo("cboCodDis", frCodDis_);
    txtKsKaWt_ = Box("txtKsKaWt", "0.5", frCodDis_);
    auto* codForm = new QFormLayout(frCodDis_);
    codForm->addRow(Label("lblCodDis", "Genetic Distance", frCodDis_), cboCodDis_);
    codForm->addRow(Label("lblKsKaWt", "Ks/Ka weight:", frCodDis_), txtKsKaWt_);

    auto* frMethod = Frame("frMethod", "Tree-building algorithms", this);
    optMethodNJ_ = Option("optMethodNJ", "Neighbor-Joing", frMethod);
    optMethodFastME_ = Option("optMethodFastME", "FastME", frMethod);
    optMethodFitch_ = Option("optMethodFitch", "Fitch-Margoliash", frMethod);
    optMethodUPGMA_ = Option("optMethodUPGMA", "UPGMA", frMethod);
    chkOutDisOnly_ = Check("chkOutDisOnly", "Output dist. matrices only", frMethod);
    auto* methods = new QVBoxLayout(frMethod);
    for (auto* o : {optMethodNJ_, optMethodFastME_, optMethodFitch_, optMethodUPGMA_}) methods->addWidget(o);
    methods->addWidget(chkOutDisOnly_);

    frFastME_ = Frame("frFastME", "FastME options", this);
    cboInitialTree_ = EmptyCombo("cboInitialTree", frFastME_);
    chkBranchSwap_ = Check("chkBranchSwap", "Swap branches", frFastME_, true);
    cboTreeEval_ = EmptyCombo("cboTreeEval", frFastME_);
    auto* fastForm = new QFormLayout(frFastME_);
    fastForm->addRow(Label("lblInitialTree", "Initial Tree", frFastME_), cboInitialTree_);
    fastForm->addRow(chkBranchSwap_);
    fastForm->addRow(Label("lblTreeEval", "Tree-evaluation method", frFastME_), cboTreeEval_);

    frNonFastMeOpt_ = Frame("frNonFastMeOpt", "NJ options", this);
    chkJumble_ = Check("chkJumble", "Randomize Input Order", frNonFastMeOpt_);
    txtNumJumble_ = Box("txtNumJumble", "3", frNonFastMeOpt_);
    chkGlobal_ = Check("chkGlobal", "Global Optimization", frNonFastMeOpt_);
    auto* nonForm = new QFormLayout(frNonFastMeOpt_);
    nonForm->addRow(chkJumble_);
    lblNumJumble_ = Label("lblNumJumble", "Number of times to jumble", frNonFastMeOpt_);
    nonForm->addRow(lblNumJumble_, txtNumJumble_);
    nonForm->addRow(chkGlobal_);

    lblOutGr_ = Label("lblOutGr", "Choose Outgroup", this);
    cboOG_ = EmptyCombo("cboOG", this);
    ProgressBar1_ = Named(new QProgressBar(this), "ProgressBar1");
    ProgressBar2_ = Named(new QProgressBar(this), "ProgressBar2");
    ProgressBar2_->hide();
    auto* lblNumber = Label("lblNumber", "00000", this);
    lblNumber->hide();
    auto* cmdDone = Button("cmdDone", "Run", this);
    auto* cmdCancel = Button("cmdCancel", "Cancel", this);

    auto* left = new QVBoxLayout;
    left->addWidget(frNucAADis_);
    left->addWidget(frCodDis_);
    left->addWidget(frMethod);
    auto* right = new QVBoxLayout;
    right->addWidget(frFastME_);
    right->addWidget(frNonFastMeOpt_);
    auto* og = new QHBoxLayout;
    og->addWidget(lblOutGr_);
    og->addWidget(cboOG_, 1);
    right->addLayout(og);
    right->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(ProgressBar1_);
    layout->addWidget(ProgressBar2_);
    layout->addLayout(ButtonRow(cmdCancel, cmdDone));

    connect(cboNucAADis_, qOverload<int>(&QComboBox::activated), this, &frmSeqMult::cboNucAADis_Click);
    connect(chkBranchSwap_, &QCheckBox::clicked, this, &frmSeqMult::chkBranchSwap_Click);
    for (auto* o : {optMethodNJ_, optMethodFastME_, optMethodFitch_, optMethodUPGMA_})
        connect(o, &QRadioButton::clicked, this, &frmSeqMult::optMethod_Click);
    connect(chkJumble_, &QCheckBox::clicked, this, &frmSeqMult::chkJumble_Click);
    // toggled also follows setChecked, so the count box is greyed when chkJumble_Click itself
    // takes the tick away after a cancelled prompt.
    connect(chkJumble_, &QCheckBox::toggled, this, &frmSeqMult::EnableNumJumble);
    connect(cboInitialTree_, qOverload<int>(&QComboBox::activated), this, &frmSeqMult::cboInitialTree_Click);
    connect(cmdDone, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdDone_Click(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, &frmSeqMult::cmdCancel_Click);
    Form_Load();
}

void frmSeqMult::Form_Load() {
    frNucAADis_->setVisible(iDataKind_ < 2);
    frCodDis_->setVisible(iDataKind_ == 2);
    // Nucleotides get only the first 14 names of the table, with index 10 preselected; the other
    // two kinds show their whole table.
    if (iDataKind_ == 0) Fill(cboNucAADis_, distance::kNucModelNames, 14, 10);
    else if (iDataKind_ == 1) Fill(cboNucAADis_, distance::kAAModelNames, distance::kAAModelNames.size(), 0);
    else Fill(cboCodDis_, distance::kCodonModelNames, distance::kCodonModelNames.size(), 1);
    cboNucAADis_Click();
    optMethodFastME_->setChecked(true);
    cboInitialTree_->addItems({"User tree", "GME", "BME"});
    // Index 1 is GME. Setting it in code emits no activated signal, so no tree file is asked for
    // at the start.
    cboInitialTree_->setCurrentIndex(1);
    chkBranchSwap_Click();
    optMethod_Click();
    const auto& record = seqio::tMultSet();
    // Two limits apply, the count per set and the names present, so a short name list is not read
    // past its end. Names are added in record order, which makes the combo index the sequence
    // index used as lOutgroup.
    for (int i = 0; i < record.lNumSeqPerSet && i < static_cast<int>(record.sSeqName.size()); ++i)
        cboOG_->addItem(toQString(record.sSeqName[i]));
    cboOG_->setCurrentIndex(0);
}

void frmSeqMult::cboNucAADis_Click() {
    // The composite estimate of every pair with one shared ratio is what the
    // box would ask for; the K80, F84 and TN93 entries compute pair by pair,
    // so the box stays hidden.
    chkEstimateK_->setVisible(false);
    if (iDataKind_ != 0) chkEstimateK_->setChecked(false);
}

// Both lists put the OLS entry at 0 and the balanced one at 1, so the index keeps its meaning and
// the swap tick is passed separately. Each call goes back to the balanced entry, even if OLS was
// chosen before.
void frmSeqMult::chkBranchSwap_Click() {
    cboTreeEval_->clear();
    if (chkBranchSwap_->isChecked()) cboTreeEval_->addItems({"NNI+OLS", "bNNI+Balanced"});
    else cboTreeEval_->addItems({"OLS", "Balanced"});
    cboTreeEval_->setCurrentIndex(1);
}

// Switches the panels to the chosen method. NJ, Fitch and UPGMA share one frame, whose title
// changes, while FastME has its own.
void frmSeqMult::optMethod_Click() {
    const bool fastME = optMethodFastME_->isChecked();
    const bool fitch = optMethodFitch_->isChecked();
    frFastME_->setVisible(fastME);
    frNonFastMeOpt_->setVisible(!fastME);
    chkJumble_->setVisible(!fastME);
    chkGlobal_->setVisible(fitch);
    // A click on Fitch starts with global optimization off, even if it had been ticked earlier.
    if (fitch) chkGlobal_->setChecked(false);
    // UPGMA gives a rooted tree, so no outgroup is asked for.
    const bool outgroup = !optMethodUPGMA_->isChecked();
    cboOG_->setVisible(outgroup);
    lblOutGr_->setVisible(outgroup);
    if (optMethodNJ_->isChecked()) frNonFastMeOpt_->setTitle("NJopt options");
    else if (fitch) frNonFastMeOpt_->setTitle("FMopt options");
    else if (!fastME) frNonFastMeOpt_->setTitle("UPGMA options");
    // Whether the count is editable depends on the method as well as on the tick, so a change of
    // method has to refresh it too.
    EnableNumJumble();
}

// Only Fitch-Margoliash repeats its search over several random orders;
// neighbour joining and UPGMA take one order.
void frmSeqMult::EnableNumJumble() {
    const bool counted = optMethodFitch_->isChecked() && chkJumble_->isChecked();
    lblNumJumble_->setEnabled(counted);
    txtNumJumble_->setEnabled(counted);
}

// Keeps the tick and the count in agreement. The box starts at 3, so the first tick under Fitch
// asks nothing; taking the tick away writes 0, and the next tick under Fitch then prompts with 1
// proposed.
void frmSeqMult::chkJumble_Click() {
    if (!chkJumble_->isChecked()) {
        txtNumJumble_->setText("0");
        return;
    }
    if (!optMethodFitch_->isChecked() || FiniteNumber(fromQString(txtNumJumble_->text())).value_or(0) >= 1) return;
    InputBoxRequest request;
    request.prompt = "Enter a small integer, e.g., 5 or 10 (A number too large is both unnecessary and time-consuming).";
    request.title = "Number of times to jumble:";
    request.defaultText = "1";
    const std::optional<std::string> answer = host().inputBox(request);
    // The answer goes into the box unchecked; cmdDone_Click later asks for a whole number from 1
    // to the largest short. A blank or cancelled answer takes the tick away again.
    txtNumJumble_->setText(toQString(answer.value_or("")));
    if (!answer || TrimWhiteSpace(*answer).empty()) {
        host().message("You have cancelled the operation of entering a number (Just in case you do not know that you "
                       "have clicked the Cancel button and wonder why the program is not proceeding).",
                       MsgButtons::OK, MsgIcon::Information, "Info");
        chkJumble_->setChecked(false);
    }
}

// Resets both halves of the choice together: index 1 is GME, and no trees are left behind for a
// list entry that no longer uses them.
void frmSeqMult::ForgetUserTrees() {
    cboInitialTree_->setCurrentIndex(1);
    userTrees_ = {};
}

// Acts only on the first entry, User tree. The file is read into locals, and userTrees_ gets the
// trees only after the last check; a failed read or a missing name falls back to GME.
void frmSeqMult::cboInitialTree_Click() {
    if (cboInitialTree_->currentIndex() != 0) return;
    FileDialogRequest request;
    request.title = "Open tree file";
    request.filter = "Tree files (*.dnd *.mrc *.nhm *.txt);;All files (*)";
    request.initialDir = oIni().DefaultOpenDir();
    const auto path = host().openFile(request);
    if (!path || path->empty()) {
        host().message("User tree option cancelled.");
        return;
    }
    tree::UserTreeList trees;
    bool rooted = false;
    std::string error;
    bool read = false;
    // A step that does not end as Done is dropped without a message from this method; a read that
    // ends normally but returns false or no trees is reported below with its error text.
    if (GuardStep([&] { read = tree::TreeNoFrill(*path, false, trees.sTree, trees.lNumTree, rooted, error, false); }) !=
        StepResult::Done) {
        ForgetUserTrees();
        return;
    }
    if (!read || trees.lNumTree < 1) {
        ForgetUserTrees();
        host().message("Failed to get user trees. Initial tree option reset to GME:\r\n" + error);
        return;
    }
    const auto& record = seqio::tMultSet();
    // Names are looked up in the first tree only, and the message gives just the first missing
    // one.
    const std::vector<std::string> missing =
        tree::NamesMissingFromTree(trees.sTree[0], record.sSeqName, record.lNumSeqPerSet);
    if (!missing.empty()) {
        host().message("The OTU name: " + missing.front() +
                       " is not found in the user tree(s). Please make sure that the OTU names in the tree matche "
                       "those in the distance matrix file.");
        ForgetUserTrees();
        return;
    }
    userTrees_ = trees;
}

std::string frmSeqMult::ChosenDistance() const {
    return fromQString(iDataKind_ == 2 ? cboCodDis_->currentText() : cboNucAADis_->currentText());
}

// The matrices go beside the sequence file under its name. A file of that
// name already there is the user's: the save dialog proposes it, and asks
// before replacing it. Without a sequence file the user says where. Empty:
// the user cancelled.
std::string frmSeqMult::MatrixFilePath() const {
    const std::string beside = SetDistFilePath(seqio::sSeqFile());
    std::error_code unknown;  // a file that may be there is asked about too
    if (!beside.empty() && !std::filesystem::exists(beside, unknown) && !unknown) return beside;
    FileDialogRequest request;
    request.title = "Save distance matrices";
    request.filter = "Distance matrix files (*.dis);;All files (*)";
    request.initialDir = oIni().DefaultSaveDir();
    if (!beside.empty()) {
        request.initialDir = std::filesystem::path(beside).parent_path().string();
        request.fileName = std::filesystem::path(beside).filename().string();
    }
    return host().saveFile(request).value_or("");
}

void frmSeqMult::cmdDone_Click() {
    GenDistOpt dist;
    dist.dblAlpha = BoxNumber(txtAlpha_, "Alpha parameter", 0);
    dist.dblKsKaWt = BoxNumber(txtKsKaWt_, "Ks/Ka weight", 0);
    dist.iMethod = static_cast<std::int16_t>(iDataKind_ == 2 ? cboCodDis_->currentIndex() : cboNucAADis_->currentIndex());
    dist.sName = ChosenDistance();
    const auto kind = static_cast<tree::DistInputKind>(iDataKind_);
    ProgressBarSink bar1(ProgressBar1_), bar2(ProgressBar2_);
    if (chkOutDisOnly_->isChecked()) {
        const std::string path = MatrixFilePath();
        if (path.empty()) return;  // the window stays for another choice
        // Error is stored before the work, so an exception thrown out of it cannot leave an
        // earlier outcome standing. The window closes after a failed run too, and sErrText_
        // reaches the caller through RunSeqMult.
        iOutcome_ = tree::Done0Cancel1Error2::Error;
        if (WriteSetDistMatrices(dist, kind, seqio::tMultSet(), path, sReport_, sErrText_, &bar1, &bar2, 5))
            iOutcome_ = tree::Done0Cancel1Error2::Done;
        accept();
        return;
    }
    TreeBuildOpt opt;
    // An empty list has index -1, which becomes 0; otherwise the index is the zero-based place of
    // the sequence in the set.
    opt.lOutgroup = std::max(0, cboOG_->currentIndex());
    if (optMethodNJ_->isChecked()) {
        opt.iMethod = 0;
        opt.tNJ.bJumble = chkJumble_->isChecked();
    } else if (optMethodFastME_->isChecked()) {
        opt.iMethod = 1;
        // With the starting choices this is {1, 1, 1}: GME, branch swapping on, bNNI+Balanced.
        opt.tFastME = {cboInitialTree_->currentIndex(), chkBranchSwap_->isChecked() ? 1 : 0, cboTreeEval_->currentIndex()};
    } else if (optMethodFitch_->isChecked()) {
        opt.iMethod = 2;
        opt.tFitch.bJumble = chkJumble_->isChecked();
        // The upper limit is the largest short because the number is cast to one. Without the tick
        // the count is 0 and the box is not read, so its text does not matter.
        opt.tFitch.iNumJumble = static_cast<short>(
            chkJumble_->isChecked() ? RequireTypedWhole(fromQString(txtNumJumble_->text()), "Number of times to jumble", 1,
                                                        std::numeric_limits<short>::max())
                                    : 0);
        opt.tFitch.bGlobal = chkGlobal_->isChecked();
    } else {
        opt.iMethod = 3;
        opt.tUPGMA.bJumble = chkJumble_->isChecked();
    }
    iOutcome_ = tree::Done0Cancel1Error2::Error;
    // userTrees_ is passed whatever the method, and holds the trees accepted by
    // cboInitialTree_Click, if there are any.
    if (BuildSetTrees(opt, dist, kind, userTrees_, seqio::tMultSet(), sReport_, sErrText_, &bar1, false, &bar2))
        iOutcome_ = tree::Done0Cancel1Error2::Done;
    accept();
}

void frmSeqMult::cmdCancel_Click() {
    iOutcome_ = tree::Done0Cancel1Error2::Cancel;
    reject();
}

// The work is done inside exec, in cmdDone_Click, so the results are ready when the window closes.
// After a cancel sOut and sError are left as they were; after a failed run both are filled
// although the result is false.
bool frmSeqMult::RunSeqMult(std::int16_t Nuc0AA1Cod2, tree::Done0Cancel1Error2& Done0Cancel1Error2, std::string& sOut,
                            std::string& sError, QWidget* parent) {
    // Form_Load treats whatever is not 0 or 1 as codons, and the value is cast to DistInputKind
    // later, so a kind outside 0 to 2 is stopped here before a window exists.
    if (Nuc0AA1Cod2 < 0 || Nuc0AA1Cod2 > 2) {
        Done0Cancel1Error2 = tree::Done0Cancel1Error2::Error;
        sError = "Trees of several data sets are built from nucleotide, amino-acid or codon sequences only.";
        return false;
    }
    frmSeqMult window(Nuc0AA1Cod2, parent);
    window.exec();
    Done0Cancel1Error2 = window.iOutcome_;
    if (window.iOutcome_ == tree::Done0Cancel1Error2::Cancel) return false;
    sOut = window.sReport_;
    sError = window.sErrText_;
    return window.iOutcome_ == tree::Done0Cancel1Error2::Done;
}

}  // namespace korvi::analysis::simulation

/*
 * Shows the options for building trees from distances, runs the chosen method and hands the result
 * back to the caller. Each RunDist method stores its input in one shared DistOptState, then
 * ShowAndHandBack builds the window, waits for it to close and copies the results out before
 * emptying the state. The state must be filled first, because the constructor sets up the controls
 * from it. The Run button turns the controls into three option structs and passes them, with the
 * state, to DispatchDistRun. The two GetQuickTree functions need neither the window nor the state.
 */
#include "tree/build/ui/frmDistOpt.h"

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
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <utility>

#include "distance/ReorderSeqByDivergence.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/HostRequests.h"
#include "foundation/RaiseError.h"
#include "foundation/clsIni.h"
#include "foundation/StrUtil.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/QtText.h"
#include "seqio/buffer/MultSetData.h"
#include "tree/build/BuildInput.h"
#include "tree/build/seq/DistRunDispatch.h"
#include "tree/build/DistRuns.h"
#include "tree/build/FastMEDriver.h"
#include "tree/build/seq/SeqDistRuns.h"
#include "tree/model/NHTreeRead.h"
#include "tree/model/Phylogeny.h"
#include "tree/model/TreeText.h"
#include "foundation/ui/ProgressBarSink.h"

namespace korvi::tree {

// The order is part of the contract: ReadRunOptions stores the position of the chosen entry as
// iModel, so F84 is model 5 and TN93 is model 6. Inserting or moving an entry would change the
// meaning of every code after it.
const std::vector<std::string>& NucleotideDistanceList() {
    static const std::vector<std::string> list{"P",      "PoissonP",       "JC69",           "K80",
                                               "TN84",   "F84",            "TN93",           "GTR",
                                               "LogDet", "Lake94",         "MLCompositeF84", "MLCompositeTN93",
                                               "LSCompositeF84", "LSCompositeTN93", "LSCompositeGTR"};
    return list;
}

// Positions serve as model codes here too. The first three entries must stay P, PoissonP and
// GrishinD, because Form_Load offers exactly that prefix for unaligned amino acids.
const std::vector<std::string>& AminoAcidDistanceList() {
    static const std::vector<std::string> list{"P",        "PoissonP",    "GrishinD", "LogDet",    "Lake94",
                                               "ChemComp", "Volume",      "Polarity", "PolarReq",  "Aromaticity",
                                               "Hydro",    "IsoPoint",    "VolPolReq", "CVP",      "VPolRAro"};
    return list;
}

// Used for aligned codon input; unaligned codons take their model from the nucleotide list
// instead, so the same iModel means different things in the two cases.
const std::vector<std::string>& CodonDistanceList() {
    static const std::vector<std::string> list{"Li93Ks", "Li93Ka", "Li93Weighted", "LogDet", "Lake94"};
    return list;
}

namespace {

const std::string kUserTreeCancelled = "User tree option cancelled.";

std::string BoxText(const QLineEdit* box) { return fromQString(box->text()); }

// A count that a prompt may have left in a box; none when the box holds no number.
double CountInBox(const QLineEdit* box) { return FiniteNumber(BoxText(box)).value_or(0.0); }

// The gamma shape typed, 0 for rates equal at all sites: a negative one is
// refused naming it, not run as equal rates.
double TypedGammaShape(const QLineEdit* box) {
    const std::string text = BoxText(box);
    // The text must first parse as a number, then pass the sign test: "-0.5" is refused, while "0"
    // passes and means equal rates.
    const double alpha = RequireTypedNumber(text, "Alpha parameter");
    if (alpha < 0) RefuseTypedValue(text, "Alpha parameter", "a gamma shape of 0 or more (0 for rates equal at all sites)");
    return alpha;
}

void FillCombo(QComboBox* combo, const std::vector<std::string>& entries) {
    // Adding the first item to an empty combo selects it, and for the initial tree combo a change
    // to entry 0 would open the file picker. Blocking the signals keeps a refill silent.
    const QSignalBlocker quiet(combo);
    combo->clear();
    for (const auto& entry : entries) combo->addItem(toQString(entry));
    // Leaving nothing selected makes the caller's next setCurrentIndex a real change, even to
    // entry 0, so the combo's handler runs once with the final choice.
    combo->setCurrentIndex(-1);
}

std::string ComboText(const QComboBox* combo) { return fromQString(combo->currentText()); }

void Inform(const std::string& text, const std::string& title = "KORVI") {
    host().message(text, MsgButtons::OK, MsgIcon::Information, title);
}

void Tell(const std::string& text) { host().message(text); }

// Unaligned nucleotides offer only the distances their pairwise alignments
// give; the other entries keep their places (and so their codes) as "-".
std::vector<std::string> UnalignedNucleotideList() {
    // Positions 6, 10 and 11 are TN93, MLCompositeF84 and MLCompositeTN93. Starting from the full
    // list keeps those numbers equal to the codes used for aligned nucleotides.
    std::vector<std::string> list = NucleotideDistanceList();
    for (int i = 0; i < static_cast<int>(list.size()); ++i)
        if (i != 6 && i != 10 && i != 11) list[i] = "-";
    return list;
}

// An option button of an exclusive pair cannot be cleared directly.
void ClearOption(QRadioButton* option) {
    // While auto-exclusive is on, Qt keeps the checked button of a group checked, so it is
    // switched off for the uncheck and restored afterwards. The resulting toggled(false) reaches
    // no handler, since whenChecked acts on true alone.
    option->setAutoExclusive(false);
    option->setChecked(false);
    option->setAutoExclusive(true);
}

}  // namespace

// Drops the bulky input after a show. Emptying tOTU also matters for the next one: structure and
// multiple-set runs never fill it, and a count of 2 left over from an earlier run would make
// Form_Load hide the method frame.
void DistOptState::CleanUp() {
    if (tOTU.lNumOTU > 0) tOTU = OTUSeqSet{};
    if (tUserTree.lNumTree > 0) tUserTree = UserTreeList{};
    SubMatIn = numeric::Matrix{};
    tAnchors.reset();
}

// One instance for the whole program, created at first use and kept between shows. Two windows
// open at once would overwrite each other's input, and a field that a Run method does not set
// keeps its value from the run before.
DistOptState& frmDistOpt::State() {
    static DistOptState state;
    return state;
}

// ---------------------------------------------------------------------------
// Controls

namespace {

using named::Box;
using named::Check;
using named::Frame;
using named::Label;
using named::Named;

}  // namespace

// Form_Load needs the widgets to exist and reads the shared state, so the controls come first and
// the caller must have stored its input before constructing the window.
frmDistOpt::frmDistOpt(QWidget* parent) : QDialog(parent) {
    BuildControls();
    Form_Load();
}

frmDistOpt::~frmDistOpt() = default;

// Creates the widgets, lays them out and connects the handlers last, so the initial ticks and
// texts set on the way trigger nothing. What the input kind allows is decided later, in Form_Load.
void frmDistOpt::BuildControls() {
    setObjectName("frmDistOpt");
    setWindowTitle("Options for Distance Methods");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    frMethod_ = Frame("frMethod", "Tree-building algorithms", this);
    optMethodNJ_ = Named(new QRadioButton("Neighbor-Joing", frMethod_), "optMethodNJ");
    optMethodFastME_ = Named(new QRadioButton("FastME", frMethod_), "optMethodFastME");
    optMethodFitch_ = Named(new QRadioButton("Fitch-Margoliash", frMethod_), "optMethodFitch");
    optMethodUPGMA_ = Named(new QRadioButton("UPGMA", frMethod_), "optMethodUPGMA");
    optMethodFastME_->setChecked(true);
    lblOutGr_ = Label("lblOutGr", "Choose Outgroup", frMethod_);
    cboOG_ = Named(new QComboBox(frMethod_), "cboOG");
    chkOutDist_ = Check("chkOutDist", "Output dist. mat.", frMethod_);
    chkOutDist_->hide();

    // The FastME frame and the frame for the other methods sit side by side in the grid, and
    // ShowMethodFrames shows one of them at a time.
    frFastME_ = Frame("frFastME", "FastME options", frMethod_);
    auto* lblInitialTree = Label("lblInitialTree", "Initial Tree", frFastME_);
    cboInitialTree_ = Named(new QComboBox(frFastME_), "cboInitialTree");
    chkBranchSwap_ = Check("chkBranchSwap", "Swap branches", frFastME_);
    chkBranchSwap_->setChecked(true);
    auto* lblTreeEval = Label("lblTreeEval", "Tree-evaluation method", frFastME_);
    cboTreeEval_ = Named(new QComboBox(frFastME_), "cboTreeEval");
    auto* fastMEGrid = new QGridLayout(frFastME_);
    fastMEGrid->addWidget(lblInitialTree, 0, 0);
    fastMEGrid->addWidget(cboInitialTree_, 0, 1);
    fastMEGrid->addWidget(chkBranchSwap_, 1, 0, 1, 2);
    fastMEGrid->addWidget(lblTreeEval, 2, 0);
    fastMEGrid->addWidget(cboTreeEval_, 2, 1);

    frNonFastMeOpt_ = Frame("frNonFastMeOpt", "NJ options", frMethod_);
    chkJumble_ = Check("chkJumble", "Randomize Input Order", frNonFastMeOpt_);
    lblNumJumble_ = Label("lblNumJumble", "Number of times to jumble", frNonFastMeOpt_);
    txtNumJumble_ = Box("txtNumJumble", "1", frNonFastMeOpt_);
    chkGlobal_ = Check("chkGlobal", "Global Optimization", frNonFastMeOpt_);
    ChkFitchUserTree_ = Check("ChkFitchUserTree", "User Tree", frNonFastMeOpt_);
    auto* otherGrid = new QGridLayout(frNonFastMeOpt_);
    otherGrid->addWidget(chkJumble_, 0, 0, 1, 2);
    otherGrid->addWidget(lblNumJumble_, 1, 0);
    otherGrid->addWidget(txtNumJumble_, 1, 1);
    otherGrid->addWidget(chkGlobal_, 2, 0, 1, 2);
    otherGrid->addWidget(ChkFitchUserTree_, 3, 0, 1, 2);

    auto* methodGrid = new QGridLayout(frMethod_);
    methodGrid->addWidget(optMethodNJ_, 0, 0);
    methodGrid->addWidget(optMethodFastME_, 1, 0);
    methodGrid->addWidget(optMethodFitch_, 2, 0);
    methodGrid->addWidget(optMethodUPGMA_, 3, 0);
    methodGrid->addWidget(lblOutGr_, 4, 0);
    methodGrid->addWidget(cboOG_, 5, 0);
    methodGrid->addWidget(chkOutDist_, 6, 0);
    methodGrid->addWidget(frFastME_, 0, 1, 7, 1);
    methodGrid->addWidget(frNonFastMeOpt_, 0, 2, 7, 1);

    frNucAADis_ = Frame("frNucAADis", "Nuc-based distances", this);
    auto* lblNucAADis = Label("lblNucAADis", "Genetic Distance", frNucAADis_);
    cboNucAADis_ = Named(new QComboBox(frNucAADis_), "cboNucAADis");
    lblAlpha_ = Label("lblAlpha", "Alpha parameter:", frNucAADis_);
    txtAlpha_ = Box("txtAlpha", "0", frNucAADis_);
    // The gamma shape appears only when cboNucAADis_Click finds a model that takes it.
    // ReadRunOptions relies on this hidden flag to decide whether the text counts.
    lblAlpha_->hide();
    txtAlpha_->hide();
    chkSuperMatrix_ = Check("chkSuperMatrix", "Super matrix approach", frNucAADis_);
    chkSuperMatrix_->setEnabled(false);
    auto* nucGrid = new QGridLayout(frNucAADis_);
    nucGrid->addWidget(lblNucAADis, 0, 0);
    nucGrid->addWidget(cboNucAADis_, 0, 1);
    nucGrid->addWidget(lblAlpha_, 1, 0);
    nucGrid->addWidget(txtAlpha_, 1, 1);
    nucGrid->addWidget(chkSuperMatrix_, 2, 0, 1, 2);

    frCodDis_ = Frame("frCodDis", "Codon-based distance", this);
    auto* lblCodDis = Label("lblCodDis", "Genetic Distance", frCodDis_);
    cboCodDis_ = Named(new QComboBox(frCodDis_), "cboCodDis");
    auto* lblKsKaWt = Label("lblKsKaWt", "Ks/Ka weight:", frCodDis_);
    txtKsKaWt_ = Box("txtKsKaWt", "0.5", frCodDis_);
    // The weight box is hidden but still read: for codon input ReadRunOptions takes its text, so
    // the 0.5 set here is the weight a run gets unless something changes the box.
    lblKsKaWt->hide();
    txtKsKaWt_->hide();
    auto* codGrid = new QGridLayout(frCodDis_);
    codGrid->addWidget(lblCodDis, 0, 0);
    codGrid->addWidget(cboCodDis_, 0, 1);
    codGrid->addWidget(lblKsKaWt, 1, 0);
    codGrid->addWidget(txtKsKaWt_, 1, 1);

    frFoldDis_ = Frame("frFoldDis", "Structure-based distance", this);
    chkGUPair_ = Check("chkGUPair", "No GU pair", frFoldDis_);
    chkGUClosing_ = Check("chkGUClosing", "No GU closing", frFoldDis_);
    chkLonelyPair_ = Check("chkLonelyPair", "No longly pair", frFoldDis_);
    chkLonelyPair_->setChecked(true);
    auto* lblT = Label("lblT", "Folding T:", frFoldDis_);
    txtT_ = Box("txtT", "37", frFoldDis_);
    auto* lblWarning = Label("lblWarning", "Very slow for long sequences", frFoldDis_);
    lblWarning->setStyleSheet("color: red");
    auto* foldGrid = new QGridLayout(frFoldDis_);
    foldGrid->addWidget(chkGUPair_, 0, 0, 1, 2);
    foldGrid->addWidget(chkGUClosing_, 1, 0, 1, 2);
    foldGrid->addWidget(chkLonelyPair_, 2, 0, 1, 2);
    foldGrid->addWidget(lblT, 3, 0);
    foldGrid->addWidget(txtT_, 3, 1);
    foldGrid->addWidget(lblWarning, 4, 0, 1, 2);

    chkResample_ = Check("chkResample", "Resample (bootstrap, jackknife)", this);
    chkOutTreeLen_ = Check("chkOutTreeLen", "Output tree length", this);
    frResample_ = Frame("frResample", "Resamling methods", this);
    optBootstrap_ = Named(new QRadioButton("Bootstrapping", frResample_), "optBootstrap");
    optJackknife_ = Named(new QRadioButton("Jackknifing", frResample_), "optJackknife");
    optBootstrap_->setChecked(true);
    auto* lblNumSet = Label("lblNumSet", "Number of data sets:", frResample_);
    txtNumSet_ = Box("txtNumSet", "100", frResample_);
    chkOutDis_ = Check("chkOutDis", "Output distance matrices", frResample_);
    auto* resampleGrid = new QGridLayout(frResample_);
    resampleGrid->addWidget(optBootstrap_, 0, 0);
    resampleGrid->addWidget(optJackknife_, 0, 1);
    resampleGrid->addWidget(lblNumSet, 1, 0);
    resampleGrid->addWidget(txtNumSet_, 1, 1);
    resampleGrid->addWidget(chkOutDis_, 2, 0, 1, 2);

    auto* frMisc = Frame("frMisc", "", this);
    cmdDone_ = Named(new QPushButton("Run", frMisc), "cmdDone");
    cmdCancel_ = Named(new QPushButton("Cancel", frMisc), "cmdCancel");
    // An auto-default button becomes the default when it gains focus. With that off for both
    // buttons, Enter still means Run after the focus has moved to Cancel.
    cmdDone_->setAutoDefault(false);
    cmdCancel_->setAutoDefault(false);
    cmdDone_->setDefault(true);  // Enter runs
    ProgressBar1_ = Named(new QProgressBar(frMisc), "ProgressBar1");
    ProgressBar2_ = Named(new QProgressBar(frMisc), "ProgressBar2");
    // The second bar belongs to runs over several data sets; cmdDone_Click shows it for those and
    // hides it again when the run returns.
    ProgressBar2_->hide();
    auto* lblNumber = Label("lblNumber", "00000", frMisc);
    lblNumber->hide();
    auto* miscGrid = new QGridLayout(frMisc);
    miscGrid->addWidget(cmdDone_, 0, 0);
    miscGrid->addWidget(cmdCancel_, 0, 1);
    miscGrid->addWidget(ProgressBar1_, 1, 0, 1, 2);
    miscGrid->addWidget(ProgressBar2_, 2, 0, 1, 2);
    miscGrid->addWidget(lblNumber, 3, 0);
    // The sinks let the run report progress without knowing the widgets. They hold the bars
    // created just above, so they can only be made after them.
    progressSink_ = std::make_unique<ProgressBarSink>(ProgressBar1_);
    setSink_ = std::make_unique<ProgressBarSink>(ProgressBar2_);

    auto* distances = new QVBoxLayout;
    distances->addWidget(frNucAADis_);
    distances->addWidget(frCodDis_);
    distances->addWidget(frFoldDis_);
    auto* resampling = new QVBoxLayout;
    resampling->addWidget(chkResample_);
    resampling->addWidget(frResample_);
    resampling->addWidget(chkOutTreeLen_);
    auto* lower = new QHBoxLayout;
    lower->addLayout(distances);
    lower->addLayout(resampling);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frMethod_);
    layout->addLayout(lower);
    layout->addWidget(frMisc);
    // A fixed size constraint ties the window to its size hint, so it shrinks and grows by itself
    // as frames are hidden and shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Switching between radio buttons sends toggled from both the one that goes off and the one
    // that comes on. Acting on the latter alone runs one handler for each change. The inner lambda
    // copies this and the member pointer, because it outlives BuildControls.
    auto whenChecked = [this](QRadioButton* option, void (frmDistOpt::*handler)()) {
        connect(option, &QRadioButton::toggled, this, [this, handler](bool on) {
            if (on) GuardCommand([&] { (this->*handler)(); });
        });
    };
    // Check boxes call their handler on both ticking and unticking, also when code changes them,
    // so each handler looks at the box itself to learn which way it went.
    auto onToggle = [this](QCheckBox* box, void (frmDistOpt::*handler)()) {
        connect(box, &QCheckBox::toggled, this, [this, handler] { GuardCommand([&] { (this->*handler)(); }); });
    };
    // Selections made by code arrive here as well as those made by the user. SelectGME, for
    // example, leads back into cboInitialTree_Click, which returns at once for any entry but the
    // first.
    auto onSelect = [this](QComboBox* combo, void (frmDistOpt::*handler)()) {
        connect(combo, &QComboBox::currentIndexChanged, this,
                [this, handler] { GuardCommand([&] { (this->*handler)(); }); });
    };
    whenChecked(optMethodNJ_, &frmDistOpt::optMethodNJ_Click);
    whenChecked(optMethodFastME_, &frmDistOpt::optMethodFastME_Click);
    whenChecked(optMethodFitch_, &frmDistOpt::optMethodFitch_Click);
    whenChecked(optMethodUPGMA_, &frmDistOpt::optMethodUPGMA_Click);
    whenChecked(optBootstrap_, &frmDistOpt::optBootstrap_Click);
    whenChecked(optJackknife_, &frmDistOpt::optJackknife_Click);
    onToggle(chkBranchSwap_, &frmDistOpt::chkBranchSwap_Click);
    onToggle(chkResample_, &frmDistOpt::chkResample_Click);
    onToggle(chkJumble_, &frmDistOpt::chkJumble_Click);
    onToggle(ChkFitchUserTree_, &frmDistOpt::ChkFitchUserTree_Click);
    onSelect(cboInitialTree_, &frmDistOpt::cboInitialTree_Click);
    onSelect(cboNucAADis_, &frmDistOpt::cboNucAADis_Click);
    connect(cmdDone_, &QPushButton::clicked, this, [this] { GuardCommand([&] { cmdDone_Click(); }); });
    connect(cmdCancel_, &QPushButton::clicked, this, [this] { GuardCommand([&] { cmdCancel_Click(); }); });
}

// ---------------------------------------------------------------------------
// Setup

std::vector<std::string> frmDistOpt::OutgroupNames() const {
    // Picks the names in the order structure, multiple sets, single set; matrix input falls under
    // the last, since RunDistMat copies its names into tOTU. Each list is cut at the smaller of
    // the stored count and the number of names, so a count of 5 with 3 names yields 3.
    const DistOptState& state = State();
    if (state.iInputKind == DistInputKind::Structure)
        return {state.sStructName.begin(), state.sStructName.begin() + std::min<std::size_t>(
                                                                           state.lNumStructOTU, state.sStructName.size())};
    if (state.bMultSetInput) {
        const seqio::MultSetData& sets = seqio::tMultSet();
        return {sets.sSeqName.begin(),
                sets.sSeqName.begin() + std::min<std::size_t>(sets.lNumSeqPerSet, sets.sSeqName.size())};
    }
    const auto& otu = state.tOTU;
    return {otu.sOTUName.begin(), otu.sOTUName.begin() + std::min<std::size_t>(otu.lNumOTU, otu.sOTUName.size())};
}

void frmDistOpt::Form_Load() {
    // Guards against a second setup of the same window, which would throw away the choices made so
    // far. Form_QueryUnload lifts the guard when the window closes.
    if (bFormReady_) return;
    DistOptState& state = State();
    static const int kHelpTopic[] = {110, 112, 113, 27, 27};
    const int kind = static_cast<int>(state.iInputKind);
    // The bound matches the five entries of kHelpTopic; a new input kind needs an entry there and
    // a higher limit here.
    if (kind <= 4) setProperty("HelpContextID", kHelpTopic[kind]);

    // Everything that depends on the input kind or method starts hidden, and the steps below show
    // what applies. A new frame that is conditional belongs in this list as well.
    for (QWidget* w : std::initializer_list<QWidget*>{frFastME_, frNonFastMeOpt_, frCodDis_, frFoldDis_, frNucAADis_,
                                                      frResample_, chkResample_, ChkFitchUserTree_, chkGlobal_})
        w->hide();
    const std::vector<std::string> outgroupNames = OutgroupNames();
    if (state.bMultSetInput) chkOutDist_->show();
    // Resampling and the evaluation of user trees work on one data set.
    ChkFitchUserTree_->setEnabled(!state.bMultSetInput);
    // Only the run over several data sets lists their tree lengths; the
    // report of one tree always gives its length.
    chkOutTreeLen_->setVisible(state.bMultSetInput);
    // Two sequences allow just one unrooted tree, so there is no method to choose. FastME stays
    // checked behind the hidden frame, and ReadRunOptions still reads it.
    if (state.tOTU.lNumOTU == 2) frMethod_->hide();

    optMethodFastME_->setChecked(true);
    // Called directly because BuildControls has already checked the button, so the setChecked
    // above changes nothing and sends no signal.
    optMethodFastME_Click();

    // The positions are codes passed on as lInitialTree: 0 user tree, 1 GME, 2 BME. The handlers
    // test for 0 to recognise a user tree, and starting at 1 avoids opening the file picker during
    // setup.
    FillCombo(cboInitialTree_, {"User tree", "GME", "BME"});
    cboInitialTree_->setCurrentIndex(1);
    FillTreeEval();
    FillCombo(cboOG_, outgroupNames);
    // The outgroup is handed on as a position in this list, which follows the order of the stored
    // names. For aligned input that is the order after sorting by divergence, not the caller's.
    cboOG_->setCurrentIndex(0);
    cboOG_->show();

    switch (state.iInputKind) {
        case DistInputKind::Structure:
            frFoldDis_->show();
            chkResample_->setChecked(false);
            chkResample_->setEnabled(false);
            break;
        case DistInputKind::Matrix:
            chkResample_->setChecked(false);
            chkResample_->setEnabled(false);
            break;
        default: {
            chkResample_->setChecked(false);
            chkResample_->show();
            // Resampling draws sites from one alignment, so it is offered only for a single
            // aligned set; ReadRunOptions tests the alignment again before it fills ResampleOpt.
            chkResample_->setEnabled(!state.bUnalignedInput && !state.bMultSetInput);
            frResample_->setEnabled(!state.bUnalignedInput);
            if (state.iInputKind == DistInputKind::Nucleotide) {
                frNucAADis_->setTitle("Nucleotide-based distance");
                FillCombo(cboNucAADis_, state.bUnalignedInput ? UnalignedNucleotideList() : NucleotideDistanceList());
                // Entry 11, MLCompositeTN93, is one of the three that UnalignedNucleotideList
                // keeps, so the same default works for both lists. Its name is not "TN93", so the
                // gamma box stays hidden.
                cboNucAADis_->setCurrentIndex(11);
                frNucAADis_->show();
            } else if (state.iInputKind == DistInputKind::AminoAcid) {
                frNucAADis_->setTitle("AA-based distance");
                const auto& list = AminoAcidDistanceList();
                // Unaligned input gets the prefix P, PoissonP, GrishinD. Cutting the list at its
                // end, unlike filtering it, leaves the codes unchanged, and the default PoissonP
                // at 1 lies inside it.
                FillCombo(cboNucAADis_, state.bUnalignedInput ? std::vector<std::string>(list.begin(), list.begin() + 3)
                                                              : list);
                cboNucAADis_->setCurrentIndex(1);
                frNucAADis_->show();
            } else if (state.bUnalignedInput) {
                // Unaligned codon sequences are offered nucleotide distances, so the nucleotide
                // frame takes the place of the codon frame. ReadRunOptions makes the same choice
                // of combo and the two must agree.
                frNucAADis_->show();
                frCodDis_->hide();
                FillCombo(cboNucAADis_, UnalignedNucleotideList());
                cboNucAADis_->setCurrentIndex(11);
            } else {
                frCodDis_->show();
                frNucAADis_->hide();
                FillCombo(cboCodDis_, CodonDistanceList());
                // Starts with Li93Ka, the second entry.
                cboCodDis_->setCurrentIndex(1);
            }
            break;
        }
    }
    bFormReady_ = true;
}

// Renames the evaluation methods to suit the branch swapping box while keeping their positions: 0
// is the OLS form and 1 the balanced form either way. Each call resets the choice to 1, so
// toggling the box discards an earlier pick.
void frmDistOpt::FillTreeEval() {
    FillCombo(cboTreeEval_, chkBranchSwap_->isChecked() ? std::vector<std::string>{"NNI+OLS", "bNNI+Balanced"}
                                                        : std::vector<std::string>{"OLS", "Balanced"});
    cboTreeEval_->setCurrentIndex(1);
}

// Fits the method frame to one algorithm. The caller passes the method, but EnableNumJumble at the
// end asks the radio buttons, so the matching button must already be checked; it is, when this
// runs from a toggled signal.
void frmDistOpt::ShowMethodFrames(DistTreeMethod method) {
    const bool fastME = method == DistTreeMethod::FastME;
    frFastME_->setVisible(fastME);
    frNonFastMeOpt_->setVisible(!fastME);
    chkJumble_->setVisible(!fastME);
    const bool fitch = method == DistTreeMethod::Fitch;
    chkGlobal_->setVisible(fitch);
    ChkFitchUserTree_->setVisible(fitch);
    // UPGMA places the root itself by assuming a constant rate, so it has no use for an outgroup.
    const bool outgroup = method != DistTreeMethod::UPGMA;
    cboOG_->setVisible(outgroup);
    lblOutGr_->setVisible(outgroup);
    if (method == DistTreeMethod::NJ) frNonFastMeOpt_->setTitle("NJopt options");
    if (fitch) frNonFastMeOpt_->setTitle("FMopt options");
    if (method == DistTreeMethod::UPGMA) frNonFastMeOpt_->setTitle("UPGMA options");
    EnableNumJumble();
}

// Only Fitch-Margoliash repeats its search over several random orders;
// neighbour joining and UPGMA take one order, so the count is theirs to show
// but not to type.
void frmDistOpt::EnableNumJumble() {
    const bool counted = optMethodFitch_->isChecked() && chkJumble_->isChecked();
    lblNumJumble_->setEnabled(counted);
    txtNumJumble_->setEnabled(counted);
}

void frmDistOpt::optMethodNJ_Click() { ShowMethodFrames(DistTreeMethod::NJ); }
void frmDistOpt::optMethodFastME_Click() { ShowMethodFrames(DistTreeMethod::FastME); }
void frmDistOpt::optMethodUPGMA_Click() { ShowMethodFrames(DistTreeMethod::UPGMA); }

void frmDistOpt::optMethodFitch_Click() {
    ShowMethodFrames(DistTreeMethod::Fitch);
    chkGlobal_->setChecked(false);
    // If the box was ticked, this fires ChkFitchUserTree_Click, which erases the stored trees and
    // enables the jumble and global boxes again. Returning to Fitch-Margoliash therefore starts
    // without user trees.
    ChkFitchUserTree_->setChecked(false);
}

void frmDistOpt::chkBranchSwap_Click() { FillTreeEval(); }

void frmDistOpt::cboNucAADis_Click() {
    const std::string model = ComboText(cboNucAADis_);
    // The whole name must match, so MLCompositeF84 and LSCompositeTN93 do not show the box. The
    // amino acid list holds neither name, which keeps the box hidden there.
    const bool alpha = model == "F84" || model == "TN93";
    lblAlpha_->setVisible(alpha);
    txtAlpha_->setVisible(alpha);
}

// Shows the resampling frame while the box is ticked. Matrix and structure input carry no aligned
// sites to draw from, so the frame is hidden for them whatever the box says.
void frmDistOpt::chkResample_Click() {
    const auto kind = State().iInputKind;
    if (kind == DistInputKind::Matrix || kind == DistInputKind::Structure) {
        frResample_->hide();
        return;
    }
    const bool on = chkResample_->isChecked();
    frResample_->setVisible(on);
    chkOutTreeLen_->setVisible(!on && State().bMultSetInput);
    // Hiding a box does not untick it, and cmdDone_Click reads this one without looking at its
    // visibility, so the tick is removed here.
    if (on) chkOutTreeLen_->setChecked(false);
}

// Keeps the repeat count in step with the box. Unticking writes 0, so the next tick under
// Fitch-Margoliash finds a count below 1 and asks for one. With the initial text of 1, or under
// another method, no question appears.
void frmDistOpt::chkJumble_Click() {
    EnableNumJumble();
    if (!chkJumble_->isChecked()) {
        txtNumJumble_->setText("0");
        return;
    }
    if (!optMethodFitch_->isChecked() || CountInBox(txtNumJumble_) >= 1) return;
    const std::optional<std::string> typed = host().inputBox(
        {"Enter a small integer, e.g., 5 or 10 (A number too large is both unnecessary and time-consuming).",
         "Number of times to jumble:", "1"});
    // Cancelling yields no value and empties the box. CountInBox reads both an empty box and text
    // that is no number as 0, so those cases, like a typed 0, end in the message below.
    txtNumJumble_->setText(toQString(typed.value_or("")));
    if (!typed || CountInBox(txtNumJumble_) == 0) {
        Inform("You have cancelled the operation of entering a number (Just in case you do not know that you have "
               "clicked the Cancel button and wonder why the program is not proceeding).",
               "Info");
        // Unticking calls this handler again through the toggled signal; that inner call writes 0
        // into the count box and disables it.
        chkJumble_->setChecked(false);
    }
}

// Tells whether the chosen resampling may go ahead, given that replicates are not combined with
// user trees. It looks at both places where such trees can be picked, the FastME initial tree and
// the Fitch-Margoliash box, and explains a refusal itself.
bool frmDistOpt::ResampleCheck(bool jackknife) {
    const std::string what = jackknife ? "jackknifing" : "bootstraping";
    if (cboInitialTree_->currentIndex() == 0) {
        Tell("For " + what +
             ", the initial tree option should not be set to 'User tree'. Please change it to either BME or GME "
             "first.");
        return false;
    }
    if (ChkFitchUserTree_->isChecked()) {
        Tell("For " + what + ", you should not choose the 'user tree' option.");
        return false;
    }
    return true;
}

// A refused option is cleared again instead of staying selected. ClearOption sends only
// toggled(false), so the check does not repeat.
void frmDistOpt::optBootstrap_Click() {
    if (!ResampleCheck(false)) ClearOption(optBootstrap_);
}

void frmDistOpt::optJackknife_Click() {
    if (!ResampleCheck(true)) ClearOption(optJackknife_);
}

// ---------------------------------------------------------------------------
// User trees

void frmDistOpt::SelectGME() { cboInitialTree_->setCurrentIndex(1); }

void frmDistOpt::EraseUserTrees() { State().tUserTree = UserTreeList{}; }

// Choosing "User tree" asks for a file, reads it and compares its trees with the taxa of the
// input. Every refusal along the way puts the combo back to GME, so entry 0 does not stay selected
// without accepted trees.
void frmDistOpt::cboInitialTree_Click() {
    if (cboInitialTree_->currentIndex() != 0) return;
    DistOptState& state = State();
    // Several data sets share one list of names, kept by the sequence reader instead of in tOTU,
    // so both the names and the count must come from the same source.
    const std::vector<std::string> names = state.bMultSetInput ? seqio::tMultSet().sSeqName : state.tOTU.sOTUName;
    const int nameCount = state.bMultSetInput ? seqio::tMultSet().lNumSeqPerSet : state.tOTU.lNumOTU;

    if (chkResample_->isChecked()) {
        const std::string kind = optBootstrap_->isChecked() ? "Bootstrap" : "Jackknife";
        if (host().message("You have selected the " + kind +
                               "option. Are you sure that you want to use a mUserTree as an initial tree for all "
                               "resampled sequences?",
                           MsgButtons::YesNo, MsgIcon::Question) == MsgResult::No) {
            SelectGME();
            return;
        }
    }
    const std::string path = FileDialogPick("Open tree file", "dnd,mrc,nhm,txt", 1, oIni().DefaultOpenDir(), "");
    if (path.empty()) {
        Tell(kUserTreeCancelled);
        SelectGME();
        return;
    }
    std::vector<std::string> trees;
    std::int32_t treeCount = 0;
    std::string error;
    bool read = false;
    const StepResult step =
        GuardStep([&] { read = TreeNoFrill(path, false, trees, treeCount, state.bTreeRooted, error, true); });
    // Reading can fail in two ways: the guarded step does not finish, which ends here without a
    // further message, or TreeNoFrill returns false and its reason is shown below.
    if (step != StepResult::Done) return SelectGME();
    if (!read) {
        SelectGME();
        Tell("Failed to get user trees. Initial tree option reset to GME:" + kCrLf + error);
        return;
    }
    // The trees are stored before they are checked, so each refusal from here on has to go through
    // reject, which also erases them. Calling SelectGME alone would leave refused trees in the
    // state.
    state.tUserTree = UserTreeList{trees, treeCount};

    auto reject = [&](const std::string& text, bool information) {
        SelectGME();
        EraseUserTrees();
        if (information)
            Inform(text);
        else
            Tell(text);
    };
    // One starting tree serves all data sets, so a file with two or more trees is ambiguous and
    // refused.
    if (state.bMultSetInput && treeCount > 1)
        return reject("FastME starts each data set from one user tree; the file holds " + std::to_string(treeCount) +
                          " trees.",
                      true);
    std::int32_t nodeCount = 0, leafCount = 0;
    bool rooted = false;
    if (!GetTreeShapeCounts(trees.at(0), nodeCount, leafCount, rooted)) return reject("Error in GetTreeInfo", false);
    if (rooted) return reject("The input tree is rooted. This function takes only an unrooted tree.", true);
    // The name check below finds taxa that the tree lacks but not leaves it has in excess. With 4
    // sequences and a tree of 5 leaves holding all 4 names, only this comparison notices the fifth
    // leaf.
    if (leafCount != nameCount)
        return reject("Input tree has " + std::to_string(leafCount) + " OTUs, but there are " +
                          std::to_string(nameCount) + " sequences. The two numbers do not match.",
                      true);
    // All trees are checked for names, and the first missing name ends the check. The number in
    // the message counts from 0, so "user tree 1" is the second in the file.
    for (int i = 0; i < treeCount; ++i) {
        const auto missing = NamesMissingFromTree(trees[i], names, nameCount);
        if (!missing.empty())
            return reject("The OTU name: " + missing.front() + " is not found in user tree " + std::to_string(i) +
                              ". Please make sure that the OTU names in the tree matche those in the distance "
                              "matrix file.",
                          false);
    }
}

// Ticking the box asks for a tree file for Fitch-Margoliash and accepts it only if the trees are
// unrooted and contain every name. Unticking drops the trees and gives the two search options
// back.
void frmDistOpt::ChkFitchUserTree_Click() {
    if (!ChkFitchUserTree_->isChecked()) {
        // Trees the box no longer shows as chosen must not reach a run.
        EraseUserTrees();
        for (QCheckBox* box : {chkJumble_, chkGlobal_}) {
            box->show();
            box->setEnabled(true);
        }
        return;
    }
    DistOptState& state = State();
    // Clearing the tick calls this handler again, and that inner call erases the trees and enables
    // the jumble and global boxes. Refusals therefore need no further repair of the controls.
    auto drop = [&] {
        EraseUserTrees();
        ChkFitchUserTree_->setChecked(false);
    };
    auto refuse = [&](const std::string& text, bool information) {
        if (information)
            Inform(text);
        else
            Tell(text);
        drop();
    };
    const std::string path =
        FileDialogPick("Get tree file name", "nhm; *.dnd; treefile.*", 1, "", "");
    if (path.empty()) return refuse(kUserTreeCancelled, false);
    std::vector<std::string> trees;
    std::int32_t treeCount = 0;
    std::string error;
    bool read = false;
    if (GuardStep([&] { read = TreeNoFrill(path, true, trees, treeCount, state.bTreeRooted, error, false); }) !=
        StepResult::Done)
        return drop();
    if (!read)
        return refuse("User tree option cancelled because of the following error:" + kCrLf + error, false);
    // TreeNoFrill fills this flag in the shared state while reading, so it can be tested only
    // after a successful read.
    if (state.bTreeRooted)
        return refuse("Found rooted tree(s). This function takes only unrooted trees. Selection cancelled.", true);
    for (const auto& tree : trees) {
        // Form_Load disables the box for several data sets, so unlike in cboInitialTree_Click the
        // names come from tOTU alone.
        const auto missing = NamesMissingFromTree(tree, state.tOTU.sOTUName, state.tOTU.lNumOTU);
        if (!missing.empty())
            return refuse("The OTU name: " + missing.front() +
                              " is not found in the user tree(s). Please make sure that the OTU names in the tree "
                              "matche those in the distance matrix file.",
                          false);
    }
    // Stored once all checks have passed, so a refused file never reaches the state.
    state.tUserTree = UserTreeList{trees, treeCount};
    // Given trees leave no order of addition to randomise. Unticking also runs chkJumble_Click,
    // which sets the count to 0; it comes before disabling, as a disabled box would keep its tick
    // and ReadRunOptions would pass it on.
    if (chkJumble_->isChecked()) chkJumble_->setChecked(false);
    chkJumble_->setEnabled(false);
    chkGlobal_->setEnabled(false);
}

// ---------------------------------------------------------------------------
// Run and the end of a show

bool frmDistOpt::ReadRunOptions() {
    const DistOptState& state = State();
    // All three structs start from their defaults on each press of Run, so options of an earlier
    // attempt, such as a resampling since unticked, do not linger. Text that is refused leaves by
    // way of the guard and not through the return value.
    treeMethodOpt_ = TreeMethodOpt{};
    distModelOpt_ = DistModelOpt{};
    resampleOpt_ = ResampleOpt{};
    TreeMethodOpt& options = treeMethodOpt_;
    // An empty combo reports -1, which becomes 0, so the outgroup index is never negative.
    options.lOutgroup = std::max(0, cboOG_->currentIndex());

    if (optMethodNJ_->isChecked()) {
        options.iMethod = static_cast<short>(DistTreeMethod::NJ);
        options.sMethod = "Neighbor-joining";
        options.tNJ.bJumble = chkJumble_->isChecked();
    } else if (optMethodFastME_->isChecked()) {
        options.iMethod = static_cast<short>(DistTreeMethod::FastME);
        options.sMethod = "FastME";
        // The swap flag and the evaluation position belong together: position 1 means
        // bNNI+Balanced with the flag at 1 and Balanced with the flag at 0.
        options.tFastME.lBranchSwap = chkBranchSwap_->isChecked() ? 1 : 0;
        options.tFastME.lTreeEval = cboTreeEval_->currentIndex();
        options.tFastME.lInitialTree = cboInitialTree_->currentIndex();
    } else if (optMethodFitch_->isChecked()) {
        options.iMethod = static_cast<short>(DistTreeMethod::Fitch);
        options.sMethod = "Fitch-Margoliash";
        options.tFitch.bUserTree = ChkFitchUserTree_->isChecked();
        options.tFitch.bGlobal = chkGlobal_->isChecked();
        options.tFitch.bJumble = chkJumble_->isChecked();
        // The count is read only when jumbling is on. With the box unticked its text is usually 0,
        // which lies below the minimum of 1 and would be refused for an option not in use.
        options.tFitch.iNumJumble =
            options.tFitch.bJumble
                ? static_cast<short>(RequireTypedWhole(BoxText(txtNumJumble_), "Number of times to jumble", 1, kMaxJumbles))
                : 0;
    } else {
        options.iMethod = static_cast<short>(DistTreeMethod::UPGMA);
        options.sMethod = "UPGMA";
        options.tUPGMA.bJumble = chkJumble_->isChecked();
    }

    // Without this branch ResampleOpt keeps its defaults. The tick alone is not enough: the input
    // must also be aligned sequences.
    if (state.isSequenceInput() && !state.bUnalignedInput && chkResample_->isChecked()) {
        resampleOpt_.iBoot1Jack2 = optBootstrap_->isChecked() ? 1 : 2;
        // At least two data sets are required, and the upper limit keeps the number within the
        // 32-bit range.
        resampleOpt_.lNumSet = RequireTypedWhole(BoxText(txtNumSet_), "Number of data sets", 2,
                                                 std::numeric_limits<std::int32_t>::max());
        resampleOpt_.bOutDist = chkOutDis_->isChecked();
    }

    switch (state.iInputKind) {
        case DistInputKind::Nucleotide:
            // Only F84 and TN93 take a gamma shape; the box is hidden for the others.
            distModelOpt_.dblAlpha = txtAlpha_->isHidden() ? 0.0 : TypedGammaShape(txtAlpha_);
            // Nucleotides go on to read the model from the same combo as amino acids; the gamma
            // shape is their only extra.
            [[fallthrough]];
        case DistInputKind::AminoAcid:
            distModelOpt_.iModel = static_cast<short>(cboNucAADis_->currentIndex());
            distModelOpt_.sModel = ComboText(cboNucAADis_);
            break;
        case DistInputKind::Codon: {
            distModelOpt_.dblKsKaWeight = RequireTypedNumber(BoxText(txtKsKaWt_), "Ks/Ka weight");
            // Form_Load showed the nucleotide combo for unaligned codons, so code and name must
            // come from there; the codon combo is never filled in that case.
            const QComboBox* list = state.bUnalignedInput ? cboNucAADis_ : cboCodDis_;
            distModelOpt_.iModel = static_cast<short>(list->currentIndex());
            distModelOpt_.sModel = ComboText(list);
            break;
        }
        case DistInputKind::Structure:
            // The local state is a const reference, hence the writes through State(). The order is
            // GU pair, GU closing, lonely pair, and the initial ticks give 0, 0, 1.
            State().tFoldSwitches = {chkGUPair_->isChecked() ? 1 : 0, chkGUClosing_->isChecked() ? 1 : 0,
                                     chkLonelyPair_->isChecked() ? 1 : 0};
            State().dblFoldT = RequireTypedNumber(BoxText(txtT_), "Folding T");
            break;
        default:
            break;
    }
    return true;
}

void frmDistOpt::cmdDone_Click() {
    // Run is disabled while it works, so a second click cannot start another run on the same
    // state.
    cmdDone_->setEnabled(false);
    // A refused box leaves through the window's guard; Run stays usable.
    const std::unique_ptr<QPushButton, void (*)(QPushButton*)> enableAgain(cmdDone_,
                                                                           [](QPushButton* b) { b->setEnabled(true); });
    if (!ReadRunOptions()) return;
    DistOptState& state = State();
    // These two ticks are read without regard to visibility, so whatever hides the boxes must also
    // see to their ticks.
    state.bOutDistMat = chkOutDist_->isChecked();
    state.bOutTreeLen = chkOutTreeLen_->isChecked();
    const bool countSets = state.isSequenceInput() && state.bMultSetInput;
    ProgressBar2_->setVisible(countSets);
    // An error that escapes the run skips the lines below, so the window stays open for another
    // try. In this file only reject() writes iDoneCancelError; after a run the outcome is whatever
    // the state holds when this call returns.
    DispatchDistRun(state, treeMethodOpt_, distModelOpt_, resampleOpt_, progressSink_.get(), setSink_.get());
    ProgressBar2_->hide();
    accept();
}

void frmDistOpt::cmdCancel_Click() { reject(); }

// Escape and the window's close button arrive here as well as the Cancel button, since QDialog
// sends them all through reject(). The outcome is recorded before the base class ends exec().
void frmDistOpt::reject() {
    State().iDoneCancelError = Done0Cancel1Error2::Cancel;
    QDialog::reject();
}

// Both accept() and reject() finish in done(), so the unload step runs exactly where either way of
// closing meets.
void frmDistOpt::done(int result) {
    Form_QueryUnload();
    QDialog::done(result);
}

// Runs after the options have been read and the run is over, so erasing the trees and clearing
// both resampling buttons cannot affect a result.
void frmDistOpt::Form_QueryUnload() {
    bFormReady_ = false;
    EraseUserTrees();
    ClearOption(optBootstrap_);
    ClearOption(optJackknife_);
}

// ---------------------------------------------------------------------------
// Public methods

bool frmDistOpt::ShowAndHandBack(Done0Cancel1Error2& outcome, std::string& sOut, std::string& sError,
                                 std::string& sNHTree, QWidget* parent) {
    // Common end of the RunDist methods, which have already filled the state. On Cancel the
    // caller's strings stay as they were. Otherwise bGetTreeOnly decides what is written: sNHTree
    // alone, or sOut and sError.
    DistOptState& state = State();
    {
        // The inner block destroys the window, with its sinks and controls, before the results are
        // taken from the state.
        frmDistOpt window(parent);
        window.exec();
    }
    outcome = state.iDoneCancelError;
    if (outcome != Done0Cancel1Error2::Cancel) {
        if (state.bGetTreeOnly) {
            sNHTree = state.sNHTreeOut;
        } else {
            sOut = state.sOutText;
            sError = state.sErrText;
            // The state outlives this call, so the texts are cleared once copied; a later run
            // would otherwise begin with the old ones.
            state.sOutText.clear();
            state.sErrText.clear();
        }
    }
    // Must follow the copying above and ends the use of the input; the return value comes from the
    // caller's outcome variable, which this does not touch.
    state.CleanUp();
    return outcome == Done0Cancel1Error2::Done;
}

namespace {

// Copies the first lNumOTU sequences and names and ignores the rest. Both lists must hold at least
// that many, as the iterators are not checked.
void StoreSequences(DistOptState& state, const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                    int lNumOTU, int lSeqLen) {
    state.tOTU.SeqBytes.assign(sSeq.begin(), sSeq.begin() + lNumOTU);
    state.tOTU.sOTUName.assign(sSeqName.begin(), sSeqName.begin() + lNumOTU);
    state.tOTU.lNumOTU = lNumOTU;
    state.tOTU.lSeqLen = lSeqLen;
}

void StoreAlignmentScoring(DistOptState& state, int GapOpen, int GapExtend, const std::string& sCode, int CodeLen,
                           const numeric::Matrix& SubMat) {
    state.lGapOpen = GapOpen;
    state.lGapExtend = GapExtend;
    state.sCodeIn = sCode;
    state.lCodeLen = CodeLen;
    state.SubMatIn = SubMat;
}

// Sets all four flags on every run because the state is reused; leaving one out would carry over,
// say, the multiple-set flag of the previous call.
void StoreInput(DistOptState& state, DistInputKind kind, bool unaligned, bool multSet, bool getTreeOnly) {
    state.iInputKind = kind;
    state.bUnalignedInput = unaligned;
    state.bMultSetInput = multSet;
    state.bGetTreeOnly = getTreeOnly;
}

// The code is cast without a table, so the enum must keep its values 0 to 2 in line with what
// callers pass. Callers evaluate this before StoreInput begins, so a bad code such as 3 is raised
// with the flags unchanged.
DistInputKind KindOf(short Nuc0AA1Cod2) {
    if (Nuc0AA1Cod2 < 0 || Nuc0AA1Cod2 > 2) RaiseError(errnum::InvalidCall, "frmDistOpt");
    return static_cast<DistInputKind>(Nuc0AA1Cod2);
}

}  // namespace

bool frmDistOpt::RunDistMat(std::vector<numeric::DistMatrix> MatArray, Done0Cancel1Error2& Done0Cancel1Error2,
                            bool bGetTreeOnly, std::string& sOut, std::string& sError, std::string& sNHTree,
                            QWidget* parent) {
    const auto sameTaxa = [&](const numeric::DistMatrix& m) { return m.names() == MatArray.front().names(); };
    // The empty test comes first because sameTaxa looks at the front matrix. The names must agree
    // in order as well as in content, as the list of the first matrix stands for all of them.
    if (MatArray.empty() || !std::all_of(MatArray.begin(), MatArray.end(), sameTaxa))
        RaiseError(errnum::InvalidCall, "RunDistMat");
    DistOptState& state = State();
    StoreInput(state, DistInputKind::Matrix, false, false, bGetTreeOnly);
    state.tOTU = OTUSeqSet{};
    // Names and count are copied before the move below, which leaves MatArray without its
    // matrices.
    state.tOTU.sOTUName = MatArray.front().names();
    state.tOTU.lNumOTU = MatArray.front().count();
    state.MatArrayIn = std::move(MatArray);
    return ShowAndHandBack(Done0Cancel1Error2, sOut, sError, sNHTree, parent);
}

bool frmDistOpt::RunDistAligned(short Nuc0AA1Cod2, Done0Cancel1Error2& Done0Cancel1Error2, bool bGetTreeOnly,
                                const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                                int lNumOTU, int lSeqLen, std::string& sOut, std::string& sError, std::string& sNHTree,
                                QWidget* parent) {
    DistOptState& state = State();
    StoreInput(state, KindOf(Nuc0AA1Cod2), false, false, bGetTreeOnly);
    // The state gets its own copies, so the sorting that follows does not disturb the caller's
    // lists. Sequences and names go into that call together to keep their pairing.
    StoreSequences(state, sSeq, sSeqName, lNumOTU, lSeqLen);
    // Tree building starts best from the most divergent sequences.
    distance::ReorderSeqByDivergence(state.tOTU.SeqBytes, state.tOTU.sOTUName, lNumOTU, lSeqLen);
    return ShowAndHandBack(Done0Cancel1Error2, sOut, sError, sNHTree, parent);
}

bool frmDistOpt::RunDistUnaligned(short Nuc0AA1Cod2, int GapOpen, int GapExtend, const std::string& sCode, int CodeLen,
                                  const numeric::Matrix& SubMat, Done0Cancel1Error2& Done0Cancel1Error2,
                                  bool bGetTreeOnly, const std::vector<std::string>& sSeq,
                                  const std::vector<std::string>& sSeqName, int lNumOTU, std::string& sOut,
                                  std::string& sError, std::string& sNHTree,
                                  std::shared_ptr<const align::BlastAnchors> anchors, QWidget* parent) {
    DistOptState& state = State();
    StoreInput(state, KindOf(Nuc0AA1Cod2), true, false, bGetTreeOnly);
    // Unaligned sequences have no common length, so 0 is stored.
    StoreSequences(state, sSeq, sSeqName, lNumOTU, 0);
    StoreAlignmentScoring(state, GapOpen, GapExtend, sCode, CodeLen, SubMat);
    // The flag must be taken before the next line, since moving from anchors leaves it null and
    // the test would then give false every time.
    state.bBlastAnchored = anchors != nullptr;
    state.tAnchors = std::move(anchors);
    return ShowAndHandBack(Done0Cancel1Error2, sOut, sError, sNHTree, parent);
}

bool frmDistOpt::RunDistStructure(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                                  int lNumOTU, Done0Cancel1Error2& Done0Cancel1Error2, bool bGetTreeOnly,
                                  std::string& sOut, std::string& sError, std::string& sNHTree, QWidget* parent) {
    DistOptState& state = State();
    StoreInput(state, DistInputKind::Structure, false, false, bGetTreeOnly);
    // Structure input has its own fields, and tOTU stays as it was. OutgroupNames therefore tests
    // for this kind before it looks anywhere else.
    state.sStructSeq.assign(sSeq.begin(), sSeq.begin() + lNumOTU);
    state.sStructName.assign(sSeqName.begin(), sSeqName.begin() + lNumOTU);
    state.lNumStructOTU = lNumOTU;
    return ShowAndHandBack(Done0Cancel1Error2, sOut, sError, sNHTree, parent);
}

bool frmDistOpt::RunDistAlignMult(short Nuc0AA1Cod2, Done0Cancel1Error2& Done0Cancel1Error2, bool bGetTreeOnly,
                                  std::string& sOut, std::string& sError, std::string& NHTreeMult, QWidget* parent) {
    DistOptState& state = State();
    // No sequences are passed in: the window reads them from seqio::tMultSet(), which the caller
    // must have filled beforehand.
    StoreInput(state, KindOf(Nuc0AA1Cod2), false, true, bGetTreeOnly);
    return ShowAndHandBack(Done0Cancel1Error2, sOut, sError, NHTreeMult, parent);
}

bool frmDistOpt::RunDistUnalignMult(short Nuc0AA1Cod2, int GapOpen, int GapExtend, const std::string& sCode,
                                    int CodeLen, const numeric::Matrix& SubMat, Done0Cancel1Error2& Done0Cancel1Error2,
                                    bool bGetTreeOnly, std::string& sOut, std::string& sError, std::string& NHTreeMult,
                                    QWidget* parent) {
    DistOptState& state = State();
    StoreInput(state, KindOf(Nuc0AA1Cod2), true, true, bGetTreeOnly);
    StoreAlignmentScoring(state, GapOpen, GapExtend, sCode, CodeLen, SubMat);
    // CleanUp releases the anchors but leaves this flag, so after an anchored run it would still
    // be true unless it is set here.
    state.bBlastAnchored = false;  // the sets are aligned in full
    state.tAnchors.reset();
    return ShowAndHandBack(Done0Cancel1Error2, sOut, sError, NHTreeMult, parent);
}

bool frmDistOpt::GetQuickTree(bool bNuc, Done0Cancel1Error2& Done0Cancel1Error2, const std::vector<std::string>& sSeq,
                              const std::vector<std::string>& sSeqName, int lNumOTU, int lSeqLen, std::string& sError,
                              std::string& sNHTree, ProgressSink* ProgressBar1, double& F84TTR) {
    // Runs straight through with the caller's progress sink. With no window there is nothing to
    // cancel, so the outcome is either Done or Error and agrees with the return value.
    const bool made = QuickTreeFromSeq(bNuc, sSeq, sSeqName, lNumOTU, lSeqLen, sError, sNHTree, ProgressBar1, F84TTR);
    Done0Cancel1Error2 = made ? Done0Cancel1Error2::Done : Done0Cancel1Error2::Error;
    return made;
}

bool frmDistOpt::GetQuickTreeDistMat(const numeric::DistMatrix& DistMatCol, std::string& /*sError*/,
                                     std::string& sNHTree) {
    double treeLength = 0.0;
    // The same code that "BME" has in the initial tree combo. The tree length is received in a
    // local and dropped, as callers want the tree alone.
    const std::int32_t bme = 2;
    return FastME1DistMatUpto1Tree(DistMatCol, bme, 1, 1, "", sNHTree, treeLength);
}

}  // namespace korvi::tree

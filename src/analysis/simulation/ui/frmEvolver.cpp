/*
 * Runs a modal dialog that takes a tree, model values and sizes, has sequences simulated along the
 * tree and hands the outcome to the caller of GetSimuSeq. GetSimuSeq fills one state shared by the
 * whole program, opens the window, and reads the state back after the window is gone; the widgets
 * carry nothing across showings. A tree has to be in the state before a run, put there by
 * optTree_Click through UseTree. cmdDone_Click then reads and checks the input before it writes
 * any of it to the state and starts RunSimulation. A single data set comes back in the state's
 * sequences, while several go to the multi-set record and come back as a report text.
 */
#include "analysis/simulation/ui/frmEvolver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

#include "analysis/simulation/SimSetAnalysis.h"
#include "analysis/simulation/SimulatedSets.h"
#include "analysis/simulation/SimulationSize.h"
#include "analysis/simulation/ui/SimWindowParts.h"
#include "analysis/simulation/ui/frmSeqMult.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/StrUtil.h"
#include "foundation/clsIni.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/QtText.h"
#include "seqio/buffer/MultSetData.h"
#include "sequence/GenCode.h"
#include "tree/build/ui/frmDistOpt.h"
#include "tree/model/Phylogeny.h"

namespace korvi::analysis::simulation {

using namespace named;

namespace {

// What the window keeps from one showing to the next.
struct EvolverState {
    // Count and length describe the caller's sequences until Done is accepted, and the simulated
    // ones from then on.
    std::int32_t lNumSeq = 10, lSeqLen = 1000, lNumSet = 10;
    // lInSeqType stays the type of the loaded data, or None without data, while lSeqType follows
    // the run. Comparing a type with lInSeqType tells whether dblFreq was computed for it.
    SimuType lSeqType = SimuType::Nucleotide, lInSeqType = SimuType::None;
    // Counted from 1, so that it equals the SimuType value of the tab.
    int iCurTab = 1;
    // sTreeOTU holds the leaf names in the order of the numbers that stand for them in sTree. Both
    // outlive the window, so a tree taken in one showing still serves the next.
    std::vector<std::string> sSeq, sSeqName, sTreeOTU;
    std::string sTree;
    StateFreq dblFreq{};
    // bDone is true only after a simulation that succeeded; a cancelled window leaves it at the
    // false that GetSimuSeq sets.
    bool bDone = false, bNoInputData = true;
    std::string sOutText;
    sequence::GenCodeTable genCode;  // the code of the last codon run
};

// Built at the first call and then the same object for every window, so two open windows would
// write to each other's values.
EvolverState& State() {
    static EvolverState state;
    return state;
}

struct GenCodeEntry {
    const char* shortName;
    int table;
    const char* longName;
};

// The row position matters, not only the table number: GenCodeChosen passes row + 1 to GetGenCode,
// and the combo box and its description label index this array by row. Reordering or inserting
// rows therefore changes which code is simulated.
const GenCodeEntry kGenCodes[18] = {
    {"Standard", 1, "Standard"},
    {"VertMtDNA", 2, "Vertebrate mitochondrial"},
    {"YeastMtDNA", 3, "Yeast mitochondrial"},
    {"MoldMtDNA", 4, "Mold, Protozoan, and Coelenterate Mitochondrial Code and the Mycoplasma/Spiroplasma Code"},
    {"InvMtDNA", 5, "Invertebrate mitochondrial"},
    {"CiliateNuc", 6, "Ciliate, Dasycladacean and Hexamita Nuclear"},
    {"EchMtDNA", 9, "Echinoderm mitochondrial"},
    {"EupotidNuc", 10, "Euplotid nuclear"},
    {"BacterialNuc", 11, "Bacterial and Plant Plastid"},
    {"AltYeastNuc", 12, "Alternative yeast nuclear"},
    {"AscMtDNA", 13, "Ascidian mitochondrial"},
    {"FlatWormMtDNA", 14, "Flat Worm Mitochondrial"},
    {"BleNuc", 15, "Blepharisma nuclear"},
    {"ChlorophMT", 16, "Chlorophycean Mitochondrial"},
    {"TrematodeMT", 21, "Trematode Mitochondrial"},
    {"ScenedesmusMT", 22, "Scenedesmus obliquus mitochondrial"},
    {"ThraustochytriumMT", 23, "Thraustochytrium Mitochondrial"},
    {"PycnococcusProvasoliiMT", 24, "Pycnococcus Provasolii Mitochondrial"},
};

QComboBox* Combo(const char* name, QWidget* parent, const QStringList& items, int selected) {
    auto* box = Named(new QComboBox(parent), name);
    box->addItems(items);
    box->setCurrentIndex(selected);
    return box;
}

// The program's genetic code, in place for the analysis of simulated codon
// sets and put back afterwards.
class ProgramCodeFor {
public:
    // The initialiser copies the present code before the body overwrites it; the other way round
    // there would be nothing to restore.
    explicit ProgramCodeFor(const sequence::GenCodeTable& code) : kept_(sequence::tGenCode()) {
        sequence::tGenCode() = code;
    }
    // A destructor does the restoring so that the old code also returns when the analysis ends by
    // an exception.
    ~ProgramCodeFor() { sequence::tGenCode() = kept_; }
    // A copy would put the code back a second time, at the end of its own life.
    ProgramCodeFor(const ProgramCodeFor&) = delete;
    ProgramCodeFor& operator=(const ProgramCodeFor&) = delete;

private:
    sequence::GenCodeTable kept_;
};

// Numbers from 1: n = 3 gives S1, S2, S3, and n = 0 gives an empty list.
std::vector<std::string> SNames(std::int32_t n) {
    std::vector<std::string> names;
    for (std::int32_t k = 1; k <= n; ++k) names.push_back("S" + std::to_string(k));
    return names;
}

}  // namespace

// Builds the widgets, connects them and loads the state last, since Form_Load writes to nearly all
// of them. Tabs and stacked pages are added in the same order, nucleotide, amino acid, codon,
// because both are addressed by SimuType value minus 1.
frmEvolver::frmEvolver(QWidget* parent) : QDialog(parent) {
    setObjectName("frmEvolver");
    setWindowTitle("Simulate sequences evolving along a tree (evolver of PAML)");

    TabStrip1_ = Named(new QTabBar(this), "TabStrip1");
    const char* tips[] = {"Simulate nucleotide sequences evolving along lineages specified by a tree",
                          "Simulate amino acid sequences evolving along lineages specified by a tree",
                          "Simulate codon sequences evolving along lineages specified by a tree"};
    const char* tabs[] = {"Nucleotide", "Amino acid", "Codon"};
    for (int i = 0; i < 3; ++i) TabStrip1_->setTabToolTip(TabStrip1_->addTab(tabs[i]), tips[i]);

    frames_ = new QStackedWidget(this);
    auto* nuc = Frame("frSeqType0", "Nuc", frames_);
    // The row number is cast straight to BaseModel when the simulation starts, so the items have
    // to stay in the order of that enum. Row 5 preselects TN93.
    cboModel0_ = Combo("cboModel0", nuc, {"JC69", "K80", "F81", "F84", "HKY85", "TN93", "GTR"}, 5);
    txtKappa0_ = Box("txtKappa0", "8", nuc);
    txtAlpha0_ = Box("txtAlpha0", "0.5", nuc);
    txtNumCat0_ = Box("txtNumCat0", "4", nuc);
    auto* nucForm = new QFormLayout(nuc);
    nucForm->addRow("Model", cboModel0_);
    nucForm->addRow("Kappa", txtKappa0_);
    nucForm->addRow("Alpha", txtAlpha0_);
    nucForm->addRow("N. Category", txtNumCat0_);

    auto* aa = Frame("frSeqType1", "AA", frames_);
    // Rows are cast to AAModel, so their order is fixed too. The starting row 1, Proportional,
    // uses no matrix, which is why Form_Load calls cboModel_Click to grey out the matrix controls.
    cboModel1_ = Combo("cboModel1", aa, {"Poisson", "Proportional", "Empirical"}, 1);
    chkSubMat_ = Check("chkSubMat", "Sub. matrix", aa);
    cboSubMat_ = Combo("cboSubMat", aa, {"Dayhoff", "WAG", "JTT", "mtmam"}, 0);
    txtAlpha1_ = Box("txtAlpha1", "0.5", aa);
    txtNumCat1_ = Box("txtNumCat1", "4", aa);
    auto* aaForm = new QFormLayout(aa);
    aaForm->addRow("Model", cboModel1_);
    aaForm->addRow(chkSubMat_, cboSubMat_);
    aaForm->addRow("Alpha", txtAlpha1_);
    aaForm->addRow("N. Category", txtNumCat1_);

    auto* codon = Frame("frSeqType2", "Codon", frames_);
    QStringList codes;
    // The table number is shown for the user only, as in "EchMtDNA (Trans_Table=9)"; the choice is
    // read back by row.
    for (const auto& c : kGenCodes) codes << QString("%1 (Trans_Table=%2)").arg(c.shortName).arg(c.table);
    cboGenCode_ = Combo("cboGenCode", codon, codes, 1);
    // Uses the same row 1 as the combo box above, as no click has yet filled the label.
    lblGenCodeInfo_ = Label("lblGenCodeInfo", kGenCodes[1].longName, codon);
    lblGenCodeInfo_->setWordWrap(true);
    txtOmega_ = Box("txtOmega", "0.5", codon);
    txtKappa1_ = Box("txtKappa1", "8", codon);
    auto* codForm = new QFormLayout(codon);
    codForm->addRow(Label("lblGenCode", "Genetic code:", codon), cboGenCode_);
    codForm->addRow(lblGenCodeInfo_);
    codForm->addRow("Omega", txtOmega_);
    codForm->addRow("Kappa", txtKappa1_);
    for (auto* f : {nuc, aa, codon}) frames_->addWidget(f);

    auto* frTree = Frame("frTree", "Tree", this);
    optTree0_ = Named(new QRadioButton("From file", frTree), "optTree0");
    optTree1_ = Named(new QRadioButton("New tree", frTree), "optTree1");
    txtTreeLen_ = Box("txtTreeLen", "1.2345", frTree);
    auto* lblTreeLen = Label("lblTreeLen", "Tree length", frTree);
    lblTreeLen->setToolTip("-1 for literal branch lengths in tree");
    auto* treeForm = new QFormLayout(frTree);
    treeForm->addRow(optTree0_);
    treeForm->addRow(optTree1_);
    treeForm->addRow(lblTreeLen, txtTreeLen_);

    auto* frSeq = Frame("frSeq", "", this);
    // The texts given to these three boxes are replaced by Form_Load before the window is shown.
    txtNumSeq_ = Box("txtNumSeq", "", frSeq);
    txtSeqLen_ = Box("txtSeqLen", "300", frSeq);
    txtNumSet_ = Box("txtNumSet", "10", frSeq);
    for (auto* box : {txtNumSeq_, txtSeqLen_, txtNumSet_}) box->setMinimumWidth(90);
    txtFreq_ = Named(new QPlainTextEdit(frSeq), "txtFreq");
    txtFreq_->setFont(QFont("Monospace"));
    auto* seqForm = new QFormLayout(frSeq);
    seqForm->addRow("Number of sequences", txtNumSeq_);
    seqForm->addRow("Sequence length", txtSeqLen_);
    seqForm->addRow("Number of data sets", txtNumSet_);
    seqForm->addRow(Label("lblFreq", "Frequencies (2 columns)", frSeq));
    seqForm->addRow(txtFreq_);

    auto* cmdDone = Button("cmdDone", "Done", this);
    auto* cmdCancel = Button("cmdCancel", "Cancel", this);
    auto* left = new QVBoxLayout;
    left->addWidget(TabStrip1_);
    left->addWidget(frames_);
    left->addWidget(frTree);
    left->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addWidget(frSeq);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(ButtonRow(cmdCancel, cmdDone));

    // tabBarClicked comes from the mouse and not from setCurrentIndex, so Form_Load can select a
    // tab without starting the handler.
    connect(TabStrip1_, &QTabBar::tabBarClicked, this, [this](int i) { TabStrip1_Click(i); });
    // activated is sent for a user's choice only, not for setCurrentIndex; the starting state has
    // to be set by hand.
    connect(cboModel1_, qOverload<int>(&QComboBox::activated), this, &frmEvolver::cboModel_Click);
    connect(cboGenCode_, qOverload<int>(&QComboBox::activated), this, &frmEvolver::cboGenCode_Click);
    // clicked is also sent when the button is already selected, so another tree can be picked
    // without switching options first.
    connect(optTree0_, &QRadioButton::clicked, this, [this] { GuardCommand([this] { optTree_Click(0); }); });
    connect(optTree1_, &QRadioButton::clicked, this, [this] { GuardCommand([this] { optTree_Click(1); }); });
    connect(cmdDone, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdDone_Click(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    Form_Load();
}

// Runs inside the constructor, which is why GetSimuSeq has to fill the state before it creates the
// window.
void frmEvolver::Form_Load() {
    const EvolverState& s = State();
    txtNumSeq_->setText(QString::number(s.lNumSeq));
    txtSeqLen_->setText(QString::number(s.lSeqLen));
    txtNumSet_->setText(QString::number(s.lNumSet));
    // Nucleotide is 1 and goes to tab 0, codon is 3 and goes to tab 2. lSeqType must not be None
    // here, as that has no tab.
    const int tab = static_cast<int>(s.lSeqType) - 1;
    TabStrip1_->setCurrentIndex(tab);
    State().iCurTab = tab + 1;
    cboModel_Click();
    WriteFreqText(s.lSeqType);
}

// Rewrites the frequency text for a type and turns to its page. The state's frequencies are
// offered as the data's own only if the type is that of the loaded sequences; without data
// lInSeqType is None and no tab matches. Whatever was typed in the text box is replaced.
void frmEvolver::WriteFreqText(SimuType type) {
    const EvolverState& s = State();
    txtFreq_->setPlainText(
        toQString(FreqText(type, type == s.lInSeqType, s.dblFreq, sequence::tGenCode().SortedCodon)));
    frames_->setCurrentIndex(static_cast<int>(type) - 1);
}

// Assigning an empty value brings back the member initialisers, such as 10 sequences of length
// 1000 and no tree.
void frmEvolver::ForgetKeptState() { State() = {}; }

void frmEvolver::TabStrip1_Click(int index) {
    // Qt sends -1 for a click beside the tabs. A click on the tab already open stops here as well,
    // which keeps frequencies the user has typed from being overwritten.
    if (index < 0 || index + 1 == State().iCurTab) return;
    State().iCurTab = index + 1;
    WriteFreqText(static_cast<SimuType>(index + 1));
}

void frmEvolver::cboModel_Click() {
    // Only row 2, Empirical, takes a substitution matrix.
    const bool empirical = cboModel1_->currentIndex() > 1;
    chkSubMat_->setEnabled(empirical);
    cboSubMat_->setEnabled(empirical);
}

// The code goes to the codon runs only; the program's own code stays the
// data's.
void frmEvolver::cboGenCode_Click() { lblGenCodeInfo_->setText(kGenCodes[cboGenCode_->currentIndex()].longName); }

// Returns a fresh table and leaves the program's code alone. The number passed is the row plus 1,
// not the translation table: EchMtDNA is row 6 and goes in as 7, although its table is 9. The
// short name is an output the call requires and is dropped.
sequence::GenCodeTable frmEvolver::GenCodeChosen() const {
    sequence::GenCodeTable code;
    std::string shortName;
    sequence::GetGenCode(static_cast<std::int16_t>(cboGenCode_->currentIndex() + 1), code, shortName);
    return code;
}

// Numbers the leaves and stores the tree for the run. The state is written only once the numbering
// has succeeded, so a refused tree leaves the former one in place.
bool frmEvolver::UseTree(const std::string& tree, const std::string& file) {
    std::string why;
    const auto numbered = NumberTreeLeaves(tree, why);
    if (!numbered) {
        host().message(file.empty() ? why : "The tree of the file " + file + " cannot be used. " + why, MsgButtons::OK,
                       MsgIcon::Information);
        return false;
    }
    // lNumSeq is left alone here: it still has to match the loaded sequences if a new tree is
    // built from them later. Only the text box takes the leaf count.
    EvolverState& s = State();
    s.sTreeOTU = numbered->sTreeOTU;
    s.sTree = numbered->sTree;
    // Without branch lengths the tree length box keeps its old text, and the user is asked to fill
    // it in.
    if (numbered->length == 0)
        host().message("The input tree has no branch length. Please input tree length (which should be greater than 0)",
                       MsgButtons::OK, MsgIcon::Information);
    else
        txtTreeLen_->setText(toQString(PlainNumberText(numbered->length)));
    // The number of sequences follows the tree: evolver takes one per leaf.
    txtNumSeq_->setText(QString::number(numbered->sTreeOTU.size()));
    return true;
}

// Index 0 reads a tree from a file, any other index builds one from the loaded sequences. Both
// ways only fill the local tree text and meet at UseTree, so leaving early on a cancel or an error
// does not touch the tree in the state.
void frmEvolver::optTree_Click(int Index) {
    QRadioButton* button = Index == 0 ? optTree0_ : optTree1_;
    std::string tree, file;
    if (Index == 0) {
        FileDialogRequest request;
        request.title = "Get tree file name";
        request.filter = "Tree files (*.nhm *.dnd treefile.*);;All files (*)";
        request.initialDir = oIni().DefaultOpenDir();
        const auto path = host().openFile(request);
        // A missing path and an empty one both count as a cancelled file choice.
        if (!path || path->empty()) {
            host().message("User tree option cancelled.");
            button->setChecked(false);
            return;
        }
        std::string text;
        if (GuardStep([&] { text = tree::ReadTreeFileText(*path); }) != StepResult::Done) {
            button->setChecked(false);
            return;
        }
        // The file text is first turned into Newick text, then one tree is taken from it; finding
        // none is reported apart from a failed read.
        const auto found = TreeOfFileText(tree::NewickTreesText(text));
        if (!found) {
            host().message("The file " + *path + " holds no tree: no Newick text from \"(\" to \";\" was found in "
                           "it. Please try another file.",
                           MsgButtons::OK, MsgIcon::None, "Warning");
            button->setChecked(false);
            return;
        }
        tree = *found;
        // Set for a file only. For a new tree it stays empty, and UseTree then gives the bare
        // reason without naming a file.
        file = *path;
    } else {
        const EvolverState& s = State();
        if (s.bNoInputData) {
            host().message("A new tree is built from the sequences in memory, and none were given. Please choose a "
                           "tree file.", MsgButtons::OK, MsgIcon::Information);
            button->setChecked(false);
            return;
        }
        tree::Done0Cancel1Error2 outcome{};
        std::string out, error;
        // The distance window counts types from 0, so codon, 3, is passed as 2. The type is the
        // one in the state, which a click on a tab does not change, so it still fits the sequences
        // passed with it.
        if (!tree::frmDistOpt::RunDistAligned(static_cast<short>(static_cast<int>(s.lSeqType) - 1), outcome, true,
                                              s.sSeq, s.sSeqName, s.lNumSeq, s.lSeqLen, out, error, tree, this)) {
            host().message("Error in frmDistOpt.RunDist", MsgButtons::OK, MsgIcon::Information);
            button->setChecked(false);
            return;
        }
    }
    if (!UseTree(tree, file)) button->setChecked(false);
}

// Reads only the boxes of the given type, so a bad entry on a hidden page cannot stop a run.
// Values the type does not use stay 0, for example alpha and numCat for codons.
frmEvolver::ModelValues frmEvolver::ReadModelValues(SimuType type) const {
    ModelValues v;
    // The lower bound is -1 and not 0 because -1 asks for the branch lengths as written in the
    // tree.
    v.treeLen = BoxNumber(txtTreeLen_, "Tree length", -1);
    switch (type) {
        case SimuType::Nucleotide:
            v.kappa = BoxNumber(txtKappa0_, "Kappa", 0);
            v.alpha = BoxNumber(txtAlpha0_, "Alpha", 0);
            v.numCat = BoxWholeNumber(txtNumCat0_, "N. Category", 1);
            break;
        case SimuType::Codon:
            v.omega = BoxNumber(txtOmega_, "Omega", 0);
            v.kappa = BoxNumber(txtKappa1_, "Kappa", 0);
            break;
        // Amino acid is the case left over, here and in the two simulation methods below.
        default:
            v.alpha = BoxNumber(txtAlpha1_, "Alpha", 0);
            v.numCat = BoxWholeNumber(txtNumCat1_, "N. Category", 1);
            break;
    }
    return v;
}

// Simulates into s.sSeq, from where GetSimuSeq hands the sequences to its caller. Sizes, tree,
// frequencies and code come from the state, so cmdDone_Click has to store them first; the model
// and matrix are still read from the combo boxes.
bool frmEvolver::SimulateOneSet(SimuType type, const ModelValues& v) {
    EvolverState& s = State();
    switch (type) {
        case SimuType::Nucleotide:
            return SimulateBaseSets(s.sSeq, s.lNumSeq, s.lSeqLen, v.treeLen, s.sTree,
                                    static_cast<BaseModel>(cboModel0_->currentIndex()), v.kappa, v.alpha, v.numCat,
                                    s.dblFreq);
        case SimuType::Codon:
            return SimulateCodonSets(s.sSeq, s.lNumSeq, s.lSeqLen, v.treeLen, s.sTree, v.omega, v.kappa, 0, 0,
                                     s.dblFreq, s.genCode);
        default:
            return SimulateAASets(s.sSeq, s.lNumSeq, s.lSeqLen, v.treeLen, AAModelChosen(), s.sTree, v.alpha, v.numCat,
                                  s.dblFreq, AAMatrixChosen());
    }
}

bool frmEvolver::SimulateManySets(SimuType type, const ModelValues& v) {
    EvolverState& s = State();
    // The record belongs to the whole program, so the simulated sets remain there after the window
    // closes.
    seqio::MultSetData& record = seqio::tMultSet();
    switch (type) {
        case SimuType::Nucleotide:
            return SimulateBaseSetsMulti(record, s.lNumSeq, s.lSeqLen, s.lNumSet, v.treeLen, s.sTree,
                                         static_cast<BaseModel>(cboModel0_->currentIndex()), v.kappa, v.alpha,
                                         v.numCat, s.dblFreq);
        case SimuType::Codon:
            return SimulateCodonSetsMulti(record, s.lNumSeq, s.lSeqLen, s.lNumSet, v.treeLen, s.sTree, v.omega,
                                          v.kappa, s.dblFreq, s.genCode);
        default:
            return SimulateAASetsMulti(record, s.lNumSeq, s.lSeqLen, s.lNumSet, v.treeLen, AAModelChosen(), s.sTree,
                                       v.alpha, v.numCat, s.dblFreq, AAMatrixChosen());
    }
}

AAModel frmEvolver::AAModelChosen() const { return static_cast<AAModel>(cboModel1_->currentIndex()); }

AAMatrix frmEvolver::AAMatrixChosen() const {
    // The disabled matrix box keeps its row, so the row counts only for the empirical model: with
    // WTG-like leftovers aside, row 1 chosen and the model then set to Poisson gives 0, not 1.
    return static_cast<AAMatrix>(AAModelChosen() == AAModel::Empirical ? cboSubMat_->currentIndex() : 0);
}

// Sends a count of one set and larger counts down different paths. False means that the simulation
// failed; with several sets the result is true once they exist, and what came of the analysis is
// told by its text alone.
bool frmEvolver::RunSimulation(SimuType type, const ModelValues& values) {
    EvolverState& s = State();
    if (s.lNumSet == 1) {
        if (!SimulateOneSet(type, values)) return false;
        // Integer division drops an incomplete last codon: 1000 / 3 * 3 is 333 * 3 = 999. Done
        // after the run, so the simulation itself still receives the typed length.
        if (type == SimuType::Codon) s.lSeqLen = s.lSeqLen / 3 * 3;
        return true;
    }
    if (!SimulateManySets(type, values)) return false;
    // Empty unless codons were simulated. Declared at this level, it lives until the return and so
    // covers the whole analysis below; inside the if statement the code would be put back before
    // the analysis began.
    std::optional<ProgramCodeFor> codons;
    if (type == SimuType::Codon) codons.emplace(s.genCode);
    s.sOutText = AnalyseSimulatedSets(
        seqio::tMultSet(), static_cast<std::int16_t>(static_cast<int>(type) - 1), s.lNumSeq, s.lNumSet,
        s.bNoInputData, s.sTree, s.sTreeOTU,
        [this](std::int16_t kind, tree::Done0Cancel1Error2& outcome, std::string& out, std::string& error) {
            return frmSeqMult::RunSeqMult(kind, outcome, out, error, this);
        });
    return true;
}

// Checks come first and changes after: each value is read into a local, and a refusal leaves the
// state as it was and the window open for a correction.
void frmEvolver::cmdDone_Click() {
    EvolverState& s = State();
    // A usable tree ends in a semicolon, so this catches the empty text of a state that has never
    // taken a tree.
    if (s.sTree.find(';') == std::string::npos) {
        host().message("Please either input a tree from a file or create a new tree.", MsgButtons::OK,
                       MsgIcon::Information);
        return;
    }
    const auto type = static_cast<SimuType>(TabStrip1_->currentIndex() + 1);
    const sequence::GenCodeTable code = GenCodeChosen();
    if (type == SimuType::Codon) EvolverCodeNumber(code);  // a code evolver lacks is refused here
    const std::int32_t numSeq = BoxWholeNumber(txtNumSeq_, "Number of sequences", 1);
    const std::int32_t seqLen = BoxWholeNumber(txtSeqLen_, "Sequence length", 1);
    const std::int32_t numSet = BoxWholeNumber(txtNumSet_, "Number of data sets", 1);
    const ModelValues values = ReadModelValues(type);
    const std::string problem =
        SimulationSizeProblem(type, numSeq, seqLen, numSet, static_cast<std::int32_t>(s.sTreeOTU.size()));
    if (!problem.empty()) {
        host().message(problem, MsgButtons::OK, MsgIcon::Information);
        return;
    }
    // For the type of the loaded data the frequencies computed from the sequences are used and the
    // text box is not read. For another type, or without data, the text is parsed.
    StateFreq freq = s.dblFreq;
    if (type != s.lInSeqType) {
        std::string why;
        const auto read = ReadFreqText(type, fromQString(txtFreq_->toPlainText()), why);
        if (!read) {
            host().message(why, MsgButtons::OK, MsgIcon::Information);
            return;
        }
        freq = *read;
    }
    // Last of the checks: the question of a large run comes only for input that can run.
    if (!ConfirmSimulationSize(type, numSeq, seqLen, numSet, MachineRoom())) return;
    // From here on the state describes the run instead of the input. RunSimulation takes its
    // sizes, tree, frequencies and code from it, so these lines have to come before the call.
    s.lSeqType = type;
    s.lNumSeq = numSeq;
    s.lSeqLen = seqLen;
    s.lNumSet = numSet;
    s.dblFreq = freq;
    s.genCode = code;
    // The window closes whether or not the run succeeded; a failure reaches the caller as false
    // from GetSimuSeq.
    s.bDone = RunSimulation(type, values);
    accept();
}

// A count of 0 on entry means that no sequences are given. After a cancel or a failed run the
// sequences, names, count and length of the caller are unchanged.
bool frmEvolver::GetSimuSeq(std::int32_t& lInOutSeqType, std::int32_t& lInOutNumSeq, std::int32_t& lInOutSeqLen,
                            std::vector<std::string>& sSeq, std::vector<std::string>& sName, std::int32_t& lNumSet,
                            std::string& sOut, QWidget* parent, sequence::GenCodeTable* codonCode) {
    EvolverState& s = State();
    // Cleared at each opening, or a cancel would hand out the success of an earlier showing.
    s.bDone = false;
    s.sOutText.clear();
    if (lInOutNumSeq != 0) {
        s.sSeq = sSeq;
        s.sSeqName = sName;
        s.lNumSeq = lInOutNumSeq;
        s.lSeqLen = lInOutSeqLen;
        // Both types start out equal, so the window opens on the tab whose frequencies come from
        // the data.
        s.lSeqType = s.lInSeqType = static_cast<SimuType>(lInOutSeqType);
        s.bNoInputData = false;
        s.dblFreq = FreqOfSeqs(s.lSeqType, s.sSeq, s.lNumSeq, s.lSeqLen);
    } else {
        s.bNoInputData = true;
        s.lNumSeq = 10;
        s.lSeqLen = 1000;
        s.lSeqType = SimuType::Nucleotide;
        s.lInSeqType = SimuType::None;
        lInOutSeqType = 0;
        // Equal shares for the four nucleotides, adding up to 1, to go with the nucleotide type
        // set above.
        for (int i = 0; i < 4; ++i) s.dblFreq[i] = 0.25;
    }
    s.lNumSet = 10;
    {
        // The constructor loads the state, so the window is created only after the state is
        // filled. The braces end its life before the results are read.
        frmEvolver window(parent);
        window.exec();
    }
    if (!s.bDone) return false;
    lNumSet = s.lNumSet;
    // With several sets only the count and the report are handed back; the sequence arguments stay
    // as they came in.
    if (lNumSet != 1) {
        sOut = s.sOutText;
        return true;
    }
    sSeq = s.sSeq;
    // Sequence k evolved at leaf k of the tree: the leaf names name it.
    sName = s.bNoInputData ? SNames(s.lNumSeq) : s.sTreeOTU;
    lInOutNumSeq = s.lNumSeq;
    lInOutSeqLen = s.lSeqLen;
    lInOutSeqType = static_cast<std::int32_t>(s.lSeqType);
    // The code is written only for a codon run and only if the caller passed a place for it.
    if (codonCode && s.lSeqType == SimuType::Codon) *codonCode = s.genCode;
    return true;
}

}  // namespace korvi::analysis::simulation

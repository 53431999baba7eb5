#include "phylo/external/ui/frmExternal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/QtText.h"
#include "phylo/external/ui/CPAML.h"
#include "phylo/external/ui/PhylipWindow.h"
#include "phylo/external/ui/frmPhyML.h"
#include "seqio/buffer/MultSetData.h"
#include "sequence/SeqBuffer.h"

namespace korvi::phylo::external {

using namespace korvi::named;

namespace {

enum Package { PAML = 0, PHYLIP = 1, PhyML = 2 };

const std::string kInstruction =
    "Instruction: choose one in the leftmost item by clicking and then click a module in the second listbox. Then "
    "click the 'OK' button." + kCrLf + kCrLf +
    "You need to have already downloaded and saved the relevant programs in your a directory in your computer.";

const std::array<std::string, 4> kPamlTexts = {
    "ML analysis of nucleotide sequences: estimation of tree topology, branch lengths, and substitution parameters "
    "under a variety of nucleotide substitution models (JC69, K80, F81, F84, HKY85, TN93, GTR); constant or gamma "
    "rates for sites; molecular clock (rate constancy among lineages) or no clock, among-gene and within-gene "
    "variation of substitution rates; models for combined analyses of multiple sequence data sets; calculation of "
    "substitution rates at sites; reconstruction of ancestral nucleotides.",
    "ML analysis of protein-coding DNA sequences using codon substitution models (e.g., Goldman and Yang (1994)); "
    "calculation of the codon-usage table; estimation of synonymous and nonsynonymous substitution rates; "
    "likelihood ratio test of positive selection or relaxed selective constraints along lineages based on the "
    "dN/dS rate ratios; identification of amino acid sites or evolutionary lineages potentially under positive "
    "selection; reconstruction of ancestral codon sequences.",
    "ML analysis of amino acid sequences under a number of amino acid substitution models (Poisson, Proportional, "
    "empirical models such as those of Dayhoff et al. (1978), Jones et al. (1992), mtREV24, and mtmam, and GTR); "
    "constant or gamma-distributed rates among sites; molecular clock (rate constancy among lineages) or no clock, "
    "among-gene and within-gene variation of substitution rates; models for combined analyses of multiple gene "
    "data; calculation of substitution rates at sites; reconstruction of ancestral amino acid sequences.",
    "Parsimony-based analyses for a given tree topology, estimation of the substitution pattern by the method of "
    "Yang and Kumar (1996); estimation of the gamma parameter for variable rates among sites by the method of "
    "moments, the method of Tamura et al. (1995), and the method of Yang and Kumar (1996); reconstruction of "
    "ancestral character states using the algorithm of Fitch (1971) and an unpublished 'improved parsimony' "
    "method."};

const std::array<std::string, 4> kPhylipTexts = {
    "DNA maximum likelihood, with added function to estimate transition/transversion ratio and alpha parameter for "
    "fitting rate heterogeneity over sites with gamma distribution.",
    "DNA maximum likelihood assuming molecular clock, with added function to estimate transition/transversion ratio "
    "and alpha parameter for fitting rate heterogeneity over sites with gamma distribution.",
    "Protein maximum likelihood, with added function to estimate alpha parameter for fitting rate heterogeneity "
    "over sites with gamma distribution.",
    "Protein maximum likelihood assuming molecular clock, with added function to estimate alpha parameter for "
    "fitting rate heterogeneity over sites with gamma distribution."};

const std::array<const char*, 4> kPhylipModules = {"DNAML", "DNAMLK", "ProML", "ProMLK"};

// The PAML program folder found once lasts until the program ends.
std::string& PamlFolder() {
    static std::string folder;
    return folder;
}

}  // namespace

frmExternal::frmExternal(QWidget* parent) : QDialog(parent) {
    setObjectName("frmExternal");
    setWindowTitle("Run External Programs");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    lstPackage_ = Named(new QListWidget(this), "lstPackage");
    lstModule_ = Named(new QListWidget(this), "lstModule");
    lblModDesc_ = Label("lblModDesc", "", this);
    lblModDesc_->setWordWrap(true);
    lblModDesc_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblModDesc_->setMinimumWidth(240);
    lstPackage_->setFixedWidth(150);
    lstModule_->setFixedWidth(190);
    cmdCancel_ = Button("cmdCancel", "Cancel", this);
    cmdRun_ = Button("cmdRun", "OK", this);
    auto* right = new QVBoxLayout;
    right->addWidget(lblModDesc_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdCancel_);
    buttons->addWidget(cmdRun_);
    right->addLayout(buttons);
    auto* all = new QHBoxLayout(this);
    all->addWidget(lstPackage_);
    all->addWidget(lstModule_);
    all->addLayout(right, 1);
    resize(610, 375);
    connect(lstPackage_, &QListWidget::itemClicked, this, [this] { GuardCommand([this] { lstPackage_Click(); }); });
    connect(lstModule_, &QListWidget::itemClicked, this, [this] { GuardCommand([this] { lstModule_Click(); }); });
    connect(cmdRun_, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdRun_Click(); }); });
    connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void frmExternal::Form_Load() {
    lstPackage_->clear();
    lstPackage_->addItems({"PAML", "PHYLIP", "PhyML"});
    lstPackage_->setCurrentRow(-1);
    lstModule_->clear();
    lblModDesc_->setText(toQString(kInstruction));
}

bool frmExternal::AminoAcids() const {
    return sequence::tSeq().sSeqType == "AA" || seqio::tMultSet().Nuc0AA1Cod2 == 1;
}

void frmExternal::lstPackage_Click() {
    package_ = lstPackage_->currentRow();
    lstModule_->clear();
    module_ = -1;
    if (package_ == PAML) {
        lstModule_->addItems({"BASEML", "CodonML", "AAML", "PAMP"});
        descriptions_ = kPamlTexts;
        lstModule_->setCurrentRow(0);
    } else if (package_ == PHYLIP) {
        for (const char* module : kPhylipModules) lstModule_->addItem(module);
        const std::string note =
            AminoAcids() ? "KORVI currently have amino acid sequences, so you should choose ProML or ProMLK."
                         : "KORVI currently have nucleotide sequences, so you should choose DNAML or DNAMLK.";
        for (std::size_t i = 0; i < descriptions_.size(); ++i)
            descriptions_[i] = kPhylipTexts[i] + kCrLf + kCrLf + note + kCrLf + kCrLf +
                               "To analyze a file with multiple sets of sequences, quit this dialog and click "
                               "'File|Open file with multiple data sets'";
        lstModule_->setCurrentRow(AminoAcids() ? 2 : 0);
    } else {
        lblModDesc_->setText(
            "Fast Maximum likelihood method with options to estimate transition/transversion ratio and alpha "
            "parameter for fitting rate heterogeneity over sites with gamma distribution.");
        return;
    }
    lstModule_Click();
}

void frmExternal::lstModule_Click() {
    module_ = lstModule_->currentRow();
    if (module_ >= 0 && module_ < static_cast<int>(descriptions_.size()))
        lblModDesc_->setText(toQString(descriptions_[static_cast<std::size_t>(module_)]));
}

void frmExternal::cmdRun_Click() {
    package_ = lstPackage_->currentRow();
    module_ = lstModule_->currentRow();
    if (package_ < 0) {
        host().message("Please choose a package in the leftmost listbox.", MsgButtons::OK, MsgIcon::Information);
        return;
    }
    if (package_ != PhyML && module_ < 0) {
        host().message("Please choose a package in the second listbox.", MsgButtons::OK, MsgIcon::Information);
        return;
    }
    if (package_ == PHYLIP) {
        const bool protein = module_ >= 2;
        if (protein != AminoAcids()) {
            const std::string kind = AminoAcids() ? "amino acid" : "nucleotide";
            const std::string instead = AminoAcids() ? "ProML/ProMLK" : "DNAML/DNAMLK";
            host().message("KORVI has " + kind + " sequences. You should choose " + instead + " instead of " +
                               kPhylipModules[static_cast<std::size_t>(module_)],
                           MsgButtons::OK, MsgIcon::None);
            return;
        }
    }
    RunModule();
}

void frmExternal::RunModule() {
    if (package_ == PAML) {
        const sequence::SeqBuffer& b = sequence::tSeq();
        RunPAMLModule(b.sSeq, b.sSeqName, b.lNumSeq, b.lSeqLen, returned_, static_cast<std::uint8_t>(module_),
                      PamlFolder(), this);
        done_ = true;
        accept();
        return;
    }
    // The program's window takes the launcher's place.
    hide();
    QWidget* owner = parentWidget();
    if (package_ == PhyML) done_ = frmPhyML::DoPhyMLexe(returned_, owner);
    else if (module_ >= 2) done_ = frmPhylipProML::DoProMLexe(module_ == 3, returned_, owner);
    else done_ = frmPhylipDNAML::DoDNAMLexe(module_ == 1, returned_, owner);
    accept();
}

bool frmExternal::RunExternal(std::string& sOut, QWidget* parent) {
    frmExternal window(parent);
    GuardCommand([&] { window.Form_Load(); });
    window.exec();
    if (window.done_ && !window.returned_.empty()) {
        sOut = window.returned_;
        host().message("If you wish to display graphically a tree in text format, just copy the tree and click "
                       "'Phylogenetics|Paste tree in tree display panel'.",
                       MsgButtons::OK, MsgIcon::None);
    }
    return true;
}

}  // namespace korvi::phylo::external

/*
 * Fits nucleotide substitution models to aligned sequences on one unrooted tree that the user
 * picks in a modal dialog. Construction copies the data, drops unresolved sites and derives a
 * starting kappa and a distance matrix. Both ways of getting a tree end in TakeTree, which stores
 * it in sTree_; the alpha estimate and the final fit read it from there, so a tree has to be
 * chosen first. cmdGo_Click runs the fits, keeps the report and the outcome and closes the dialog,
 * and BestNucModel then passes them to its caller.
 */
#include "phylo/ml/ui/frmMLBestModel.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

#include "distance/composite/mMLComposite.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"
#include "foundation/clsIni.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/ProgressBarSink.h"
#include "foundation/ui/QtText.h"
#include "phylo/ml/BestNucModel.h"
#include "phylo/ml/MLResampling.h"
#include "phylo/ml/MLUserTrees.h"
#include "sequence/SiteWiseOps.h"
#include "tree/build/DistOptRecords.h"
#include "tree/build/seq/BasemlAlpha.h"
#include "tree/build/ui/frmDistOpt.h"
#include "tree/model/NarySupport.h"
#include "tree/model/Phylogeny.h"
#include "tree/model/TreeText.h"
#include "tree/view/ui/frmUserTree.h"

namespace korvi::phylo {

using namespace named;

// Both vectors must hold at least lNumSeq entries, since exactly that many are copied. The
// sequences have to be a private copy because Form_Load removes sites from them.
frmMLBestModel::frmMLBestModel(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                               std::int32_t lNumSeq, std::int32_t lSeqLen, QWidget* parent)
    : QDialog(parent),
      sSeq_(sSeq.begin(), sSeq.begin() + lNumSeq),
      sSeqName_(sSeqName.begin(), sSeqName.begin() + lNumSeq),
      sSeqTmpName_(MLPlaceholders(lNumSeq)),
      lNumSeq_(lNumSeq),
      lSeqLen_(lSeqLen) {
    BuildControls();
    Form_Load();
}

// Defined here and not in the header, which only forward-declares ProgressSink: destroying bar_
// needs the complete type.
frmMLBestModel::~frmMLBestModel() = default;

void frmMLBestModel::BuildControls() {
    setObjectName("frmMLBestModel");
    setWindowTitle("Find best nuc. sub. model");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    frTree_ = Frame("frTree", "", this);
    optNewTree_ = Named(new QRadioButton("Use a new distance tree", frTree_), "optNewTree");
    optUserTree_ = Named(new QRadioButton("Tree from tree file", frTree_), "optUserTree");
    chkTreeLenAsInitial_ = Check("chkTreeLenAsInitial", "Tree lengths as initial values", frTree_, true);
    auto* tree = new QVBoxLayout(frTree_);
    tree->addWidget(optNewTree_);
    tree->addWidget(optUserTree_);
    tree->addWidget(chkTreeLenAsInitial_);
    chkVarRate_ = Check("chkVarRate", "Variable rates over sites", this);
    chkFixAlpha_ = Check("chkFixAlpha", "Fixed alpha", this, true);
    txtAlpha_ = Box("txtAlpha", "0.5", this);
    txtAlpha_->setAlignment(Qt::AlignRight);
    lblInfo_ = Label("lblInfo", "Ready", this);
    ProgressBar1_ = Named(new QProgressBar(this), "ProgressBar1");
    bar_ = std::make_unique<ProgressBarSink>(ProgressBar1_);
    cmdGo_ = Button("cmdGo", "Go!", this);
    auto* all = new QVBoxLayout(this);
    for (QWidget* w : std::initializer_list<QWidget*>{frTree_, chkVarRate_, chkFixAlpha_, txtAlpha_, lblInfo_,
                                                      ProgressBar1_, cmdGo_})
        all->addWidget(w);
    // Keeps the window at the size its layout asks for, so it grows and shrinks as the two alpha
    // controls are shown and hidden.
    all->setSizeConstraint(QLayout::SetFixedSize);
    chkFixAlpha_->hide();
    txtAlpha_->hide();

    // Each handler runs inside GuardCommand and not directly as a slot, because Qt does not
    // support exceptions that leave a slot.
    auto guarded = [this](void (frmMLBestModel::*handler)()) {
        return [this, handler] { GuardCommand([&] { (this->*handler)(); }); };
    };
    // A choice made again (the same option clicked) asks again.
    connect(optNewTree_, &QRadioButton::clicked, this, guarded(&frmMLBestModel::optNewTree_Click));
    connect(optUserTree_, &QRadioButton::clicked, this, guarded(&frmMLBestModel::optUserTree_Click));
    connect(chkVarRate_, &QCheckBox::toggled, this, guarded(&frmMLBestModel::chkVarRate_Click));
    connect(cmdGo_, &QPushButton::clicked, this, guarded(&frmMLBestModel::cmdGo_Click));
}

void frmMLBestModel::Form_Load() {
    // From here on the kappa estimate, the distance trees and the fits all work on the reduced
    // sequences and the reduced length.
    sequence::DeleteUnresolvedNucSites(sSeq_, lSeqLen_, lNumSeq_, true, true);
    if (lSeqLen_ <= 0) return;  // BestNucModel refuses such data before showing
    std::vector<double> dist, param;
    std::string text;
    const bool fitted = distance::composite::MLCompositeDist(sSeq_, lNumSeq_, lSeqLen_,
                                                             distance::composite::CompositeModel::F84, dist, text,
                                                             false, 100, 100, &param);
    // Without a successful fit kappa falls back to 2.0 and dDistMat_ stays as constructed. The
    // matrix carries the placeholder names, the same ones that the alpha estimate is given beside
    // it.
    dKappa_ = fitted && !param.empty() ? param[0] : 2.0;
    if (fitted) dDistMat_ = numeric::DistMatrix(sSeqTmpName_, dist);
}

// The tree is taken by value because its names are rewritten in place. sTree_ is assigned only
// after both checks, so a refused tree leaves an earlier one standing.
bool frmMLBestModel::TakeTree(std::string tree) {
    tree::ReplaceOTUNameByIndex(tree, sSeqName_, lNumSeq_, true, tree::sTmpNamePrefix());
    if (const std::string problem = TipProblem({tree}, sSeqName_, lNumSeq_); !problem.empty()) {
        Inform(problem);
        return false;
    }
    // Each inner node writes one "(", and an unrooted tree whose inner nodes all join three
    // branches has two fewer of them than tips. With 4 sequences ((a,b),c,d) has 2 and passes; the
    // star (a,b,c,d) has 1 and the rooted ((a,b),(c,d)) has 3, and both are refused.
    if (std::count(tree.begin(), tree.end(), '(') != lNumSeq_ - 2) {
        Inform("The tree is not bifurcating. For evaluating substitution models you should use an unrooted tree "
               "whose inner nodes each join three branches.");
        return false;
    }
    sTree_ = tree;
    return true;
}

void frmMLBestModel::optNewTree_Click() {
    tree::Done0Cancel1Error2 outcome = tree::Done0Cancel1Error2::Cancel;
    std::string out, error, tree;
    // A false result leaves sTree_ as it was.
    if (!tree::frmDistOpt::RunDistAligned(0, outcome, true, sSeq_, sSeqName_, lNumSeq_, lSeqLen_, out, error, tree,
                                          this))
        return;
    TakeTree(tree);
}

void frmMLBestModel::optUserTree_Click() {
    const std::string path = FileDialogPick("Open tree file", "dnd,tre,mrc,nhm", 1, oIni().DefaultOpenDir(), "");
    // Qt does not let the checked button of an exclusive group be unchecked by itself, so
    // exclusivity is lifted for that one call. Each failed step below calls this, so that the
    // button does not claim a tree that was not taken.
    auto clear = [this] {
        optUserTree_->setAutoExclusive(false);
        optUserTree_->setChecked(false);
        optUserTree_->setAutoExclusive(true);
    };
    std::string text;
    if (path.empty() || GuardStep([&] { text = TrimWhiteSpace(tree::ReadTreeFileText(path)); }) != StepResult::Done)
        return clear();
    tree::TreeTypeNH0Dated1MRC2 type = tree::TreeTypeNH0Dated1MRC2::NH;
    std::string prepared, errorText;
    bool noBranch = false;
    if (!tree::PrepareTreeString(type, text, prepared, noBranch, errorText)) {
        Inform(errorText);
        clear();
        return;
    }
    if (!noBranch) tree::RemoveBranchLen(prepared);
    std::string exported;
    bool rooted = false;
    if (!tree::frmUserTree::DrawUserTree(prepared, exported, true, false, rooted, false, false, nullptr, this)) {
        Inform("Tree not exported.");
        clear();
        return;
    }
    // TakeTree would turn away a bifurcating rooted tree as well, by its count of inner nodes, but
    // with a message that does not name the root as the reason.
    if (rooted) {
        Inform("The tree is rooted. For evaluating substitution models you should use an unrooted tree.");
        clear();
        return;
    }
    if (!TakeTree(exported)) {
        clear();
        return;
    }
    // Once a file tree is accepted both choices are locked, and sTree_ stays the same for the rest
    // of this window. A distance tree does not lock them.
    optNewTree_->setEnabled(false);
    optUserTree_->setEnabled(false);
}

void frmMLBestModel::chkVarRate_Click() {
    if (!chkVarRate_->isChecked()) {
        chkFixAlpha_->hide();
        txtAlpha_->hide();
        return;
    }
    // Zero stands for "not estimated yet". The estimate is made once and reused when the box is
    // unchecked and checked again.
    if (dAlphaEst_ == 0.0) {
        // A Newick tree ends in ";", so a text without one means that no tree has been stored.
        if (sTree_.find(';') == std::string::npos) {
            Inform("You need to first create or retrieve a tree in the dialog");
            return;
        }
        lblInfo_->setText("Building a tree for estimating alpha. Please wait ......");
        // The estimate works on a copy, so nothing it does to the tree text reaches sTree_.
        std::string tree = sTree_, error;
        tree::EstimateAlphaByBaseml(sSeq_, sSeqTmpName_, lNumSeq_, lSeqLen_, dKappa_, true, tree, dDistMat_,
                                    dAlphaEst_, error);
        lblInfo_->setText("Ready.");
    }
    chkFixAlpha_->show();
    txtAlpha_->show();
    // cmdGo_Click reads alpha back from this box, so the fit uses the text with four decimals, or
    // what the user typed over it, and not dAlphaEst_ itself.
    txtAlpha_->setText(toQString(tree::FormatFixed(dAlphaEst_, 4)));
}

void frmMLBestModel::cmdGo_Click() {
    if (TrimWhiteSpace(sTree_).empty()) {
        Inform("You should select 'New tree' or 'Tree from tree file' to obtain an unrooted tree first.");
        return;
    }
    BestNucModelRun run;
    run.dKappa = dKappa_;
    // A distance tree counts as having branch lengths without a look at its text. A file tree
    // needs both the checkbox and a ":" in the text, which a bare topology such as ((a,b),c,d)
    // lacks.
    run.bTreeLengths = optNewTree_->isChecked() || (chkTreeLenAsInitial_->isChecked() && sTree_.find(':') != std::string::npos);
    if (chkVarRate_->isChecked()) {
        run.bFixAlpha = chkFixAlpha_->isChecked();
        run.dAlpha = RequireTypedNumberIn(fromQString(txtAlpha_->text()), "Alpha", 0, std::numeric_limits<double>::max());
    }
    lblInfo_->setText("Fitting the models. Please wait ......");
    // The dialog closes whether or not the fits succeeded; bRunDone_ alone tells BestNucModel
    // which it was.
    bRunDone_ = FitNucModels(sSeq_, sSeqName_, sSeqTmpName_, lNumSeq_, lSeqLen_, sTree_, run, sReport_);
    accept();
}

bool frmMLBestModel::BestNucModel(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                                  std::int32_t lNumSeq, std::int32_t lSeqLen, std::string& sOut, std::string& sErr,
                                  QWidget* parent) {
    sErr.clear();
    frmMLBestModel window(sSeq, sSeqName, lNumSeq, lSeqLen, parent);
    // The constructor has already removed the unresolved sites, so data with nothing left is
    // refused before the window is shown.
    if (window.siteCount() <= 0) {
        sErr = "No site holds A, C, G or T/U in every sequence, so no model can be fitted.";
        return false;
    }
    window.exec();
    if (!window.runDone()) return false;
    sOut = window.report();
    return true;
}

}  // namespace korvi::phylo

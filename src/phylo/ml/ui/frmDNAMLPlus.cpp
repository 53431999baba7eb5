/*
 * Extends the base likelihood window with a substitution model, rate variation over sites, a clock
 * and ancestral states, and runs the result modally. DoDNAMLPlus fills one static state from the
 * loaded sequences, shows the window, then takes the report out of that state and clears it. In
 * between, the handlers read and change the same state, and cmdGo_Click gathers the controls into
 * a plain choice record for RunDNAMLPlus. The state must therefore be prepared before a window is
 * constructed.
 */
#include "phylo/ml/ui/frmDNAMLPlus.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/QtText.h"
#include "sequence/SeqBuffer.h"
#include "tree/build/seq/BasemlAlpha.h"
#include "tree/model/TreeText.h"

namespace korvi::phylo {

using namespace named;

DNAMLPlusState& frmDNAMLPlus::PlusState() {
    static DNAMLPlusState state;
    return state;
}

// The nullptr picks the base constructor that builds and connects controls but does not load.
// Loading waits for Form_Load below, because virtual calls made during base construction would not
// reach this class's overrides.
frmDNAMLPlus::frmDNAMLPlus(QWidget* parent) : frmDNAMLOpt(parent, nullptr) {
    setObjectName("frmDNAMLPlus");
    setWindowTitle("Phylogenetics with maximum likelihood");
    for (QWidget* w : std::initializer_list<QWidget*>{lblTTR_, optEstimateTTR_, optUserTTR_, txtUserTTR_, chkOutTree_})
        w->hide();
    lblSubModel_ = Label("lblSubModel", "Sub. model:", frTTR_);
    cboSubModel_ = Named(new QComboBox(frTTR_), "cboSubModel");
    chkVarRate_ = Check("chkVarRate", "Variable rates over sites", frTTR_);
    chkFixAlpha_ = Check("chkFixAlpha", "Alpha fixed at", frTTR_, true);
    txtAlpha_ = Box("txtAlpha", "0", frTTR_);
    txtAlpha_->setAlignment(Qt::AlignRight);
    chkClock_ = Check("chkClock", "Clock", frTTR_);
    chkGetAnc_ = Check("chkGetAnc", "Ancestral state reconstruction", frInput_);
    chkDetailedOut_ = Check("chkDetailedOut", "Detailed output", frTTR_);
    lblInfo_ = Label("lblInfo", "Please wait ......", this);
    auto* model = new QGridLayout;
    model->addWidget(lblSubModel_, 0, 0);
    model->addWidget(cboSubModel_, 0, 1);
    model->addWidget(chkClock_, 0, 2);
    model->addWidget(chkDetailedOut_, 0, 3);
    model->addWidget(chkVarRate_, 1, 0);
    model->addWidget(chkFixAlpha_, 1, 1);
    model->addWidget(txtAlpha_, 1, 2);
    frTTR_->layout()->addItem(model);
    static_cast<QGridLayout*>(frInput_->layout())->addWidget(chkGetAnc_, 4, 0, 1, 4);
    layout()->addWidget(lblInfo_);
    chkGetAnc_->hide();

    // The slot drops the bool that toggled sends; each handler reads its check box itself.
    auto guarded = [this](void (frmDNAMLPlus::*handler)()) {
        return [this, handler] { GuardCommand([&] { (this->*handler)(); }); };
    };
    connect(chkVarRate_, &QCheckBox::toggled, this, guarded(&frmDNAMLPlus::chkVarRate_Click));
    connect(chkGetAnc_, &QCheckBox::toggled, this, guarded(&frmDNAMLPlus::chkGetAnc_Click));

    const DNAMLPlusState& s = PlusState();
    for (const char* name : kSubModelNames) cboSubModel_->addItem(name);
    cboSubModel_->setCurrentIndex(3);
    chkVarRate_->setEnabled(s.bVarRateAvailable);
    // The alpha controls belong to rate variation, which starts off.
    chkFixAlpha_->setVisible(chkVarRate_->isChecked());
    txtAlpha_->setVisible(chkVarRate_->isChecked());
    // Must follow the creation of the controls above, since overrides reached while loading, such
    // as ApplyRunMode, use them.
    Form_Load();
    lblInfo_->setText("Ready.");
}

frmDNAMLPlus::~frmDNAMLPlus() = default;

void frmDNAMLPlus::ApplyRunMode(std::int16_t iRunMode) {
    // Runs first because it can change the state's mode. If mode 1 is requested but the state is
    // back at 0 afterwards, userTrees is false and the search settings stay enabled.
    frmDNAMLOpt::ApplyRunMode(iRunMode);
    // The user-tree mode evaluates given trees: no search settings, no
    // resampling, a choice of ancestral states instead of trees to keep.
    // A refused tree file has put the mode back to the search meanwhile.
    const bool userTrees = S().iRunMode == 1 && iRunMode == 1 && S().w.bUserTree;
    chkGetAnc_->setVisible(userTrees);
    frGlobal_->setEnabled(!userTrees);
    frResample_->setEnabled(!userTrees);
}

void frmDNAMLPlus::chkVarRate_Click() {
    DNAMLPlusState& s = PlusState();
    if (!chkVarRate_->isChecked()) {
        chkFixAlpha_->hide();
        txtAlpha_->hide();
        return;
    }
    // Zero means not yet estimated. A non-zero alpha is reused, so unticking and ticking again
    // does not repeat the estimation.
    bool estimated = s.dAlpha != 0.0;
    if (!estimated) {
        lblInfo_->setText("Building a tree for estimating alpha. Please wait ......");
        std::string tree, error;
        estimated = tree::EstimateAlphaByBaseml(s.tSeqCopy.sSeq, s.tSeqCopy.sSeqName, s.tSeqCopy.lNumSeq,
                                                s.tSeqCopy.lSeqLen, s.w.dKappa, false, tree, s.dDistMat, s.dAlpha,
                                                error);
        lblInfo_->setText("Ready.");
        if (!estimated) Inform(error + " Type a gamma shape into the alpha box, or untick rate variation.");
    }
    chkFixAlpha_->show();
    txtAlpha_->show();
    // After a failed estimation the box is left empty for the user to fill in.
    txtAlpha_->setText(estimated ? toQString(tree::FormatFixed(s.dAlpha, 4)) : QString());
}

void frmDNAMLPlus::chkGetAnc_Click() {
    DNAMLPlusState& s = PlusState();
    if (!chkGetAnc_->isChecked() || s.lNumUserTree <= 1) return;
    Inform("There are " + std::to_string(s.lNumUserTree) +
           " user trees. Only the first tree will be used for reconstructing ancestral states.");
    // Text, list and count are cut together so that they agree: with three trees, only the first
    // remains and the count is 1. Unticking later does not bring the others back.
    s.sUserTree = s.sUserTreeList.at(0) + "\r\n";
    s.sUserTreeList.resize(1);
    s.lNumUserTree = 1;
}

void frmDNAMLPlus::cmdGo_Click() {
    DNAMLPlusState& s = PlusState();
    lblInfo_->setText("Please wait......");
    DNAMLPlusChoice c;
    for (int r = 0; r < 4; ++r) c.freqCells[static_cast<std::size_t>(r)] = fromQString(fgrNucFreq_->item(r, 1)->text());
    c.modelIndex = cboSubModel_->currentIndex();
    c.bVarRate = chkVarRate_->isChecked();
    c.bFixAlpha = chkFixAlpha_->isChecked();
    c.txtAlpha = fromQString(txtAlpha_->text());
    c.bClock = chkClock_->isChecked();
    // An empty combo box reports index -1, which becomes 0 here.
    c.iOutgroup = std::max(0, cboOutGroup_->currentIndex());
    c.outgroupName = fromQString(cboOutGroup_->currentText());
    c.bDetailed = chkDetailedOut_->isChecked();
    c.txtNumResample = fromQString(txtNumResample_->text());
    // A hidden box can still be ticked from an earlier run mode, so its tick counts only while it
    // is visible.
    c.bGetAnc = chkGetAnc_->isVisible() && chkGetAnc_->isChecked();
    c.bUseBranch = chkUseBranch_->isVisible() && chkUseBranch_->isChecked();
    const DNAMLRunEnd end = RunDNAMLPlus(s, c, bar1_.get());
    lblInfo_->setText("Ready.");
    // Any other outcome leaves the window open, with its settings, for another attempt.
    if (end == DNAMLRunEnd::Done) accept();
}

bool frmDNAMLPlus::DoDNAMLPlus(std::string& sOut, bool& bGetAnc, QWidget* parent) {
    DNAMLPlusState& s = PlusState();
    const sequence::SeqBuffer& b = sequence::tSeq();
    PrepareDNAMLPlusData(s, b.sSeq, b.sSeqName, b.lNumSeq, b.lSeqLen, b.bAligned);
    if (s.tSeqCopy.lSeqLen <= 0) {
        Inform("No site holds A, C, G or T/U in every sequence, so no tree can be built.");
        return false;
    }
    {
        // The inner scope destroys the window before the state it works on is cleared.
        frmDNAMLPlus window(parent);
        window.exec();
    }
    // Output and flags are taken before the clearing below. Both out parameters are written even
    // if no run completed; the return value tells the difference.
    sOut = DNAMLPlusOutput(s);
    bGetAnc = s.bGetAnc;
    const bool done = s.bDone;
    s.sReport.clear();
    // Zeroing these makes the next showing estimate alpha afresh for its own data.
    s.w.dKappa = 0.0;
    s.dAlpha = 0.0;
    s.lNumUserTree = 0;
    s.sUserTreeList.clear();
    s.tSeqCopy = MLDataSet{};
    return done;
}

}  // namespace korvi::phylo

/*
 * Asks for the settings of an invariant-sites estimate: the distribution, whether to test the fit,
 * and a tree if the caller has none. Clicking a tree option does its work immediately, either
 * building a tree from the global sequence buffer or cutting one out of a chosen file, and both
 * store the result in the same member. An attempt that yields no tree unticks its option again.
 * The Go button closes the window only with a tree at hand, and the static entry point then copies
 * the settings to the caller.
 */
#include "phylo/saturation/ui/frmInvar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"
#include "foundation/clsIni.h"
#include "phylo/saturation/InvarTree.h"
#include "phylo/saturation/ui/NamedWidget.h"
#include "sequence/SeqBuffer.h"
#include "tree/build/ui/frmDistOpt.h"
#include "tree/model/Phylogeny.h"

namespace korvi::phylo {

namespace {

void InformUser(const std::string& text) { host().message(text, MsgButtons::OK, MsgIcon::Information); }

// A radio button that the user may leave unticked with its group: Qt keeps
// one button of an exclusive group ticked, the window needs none at times.
void Untick(QRadioButton* option) {
    // Qt ignores setChecked(false) on the ticked button of an exclusive group, so exclusiveness is
    // lifted for that one call. It must be restored afterwards, or both tree options could be
    // ticked together.
    option->setAutoExclusive(false);
    option->setChecked(false);
    option->setAutoExclusive(true);
}

}  // namespace

frmInvar::frmInvar(bool bHasTree, QWidget* parent) : QDialog(parent), bHasTree_(bHasTree) {
    setObjectName("frmInvar");
    setWindowTitle("Estimating the proportion of invariant sites");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* outer = new QVBoxLayout(this);
    auto* frInv = Named(new QGroupBox(this), "frInv");
    auto* grid = new QGridLayout(frInv);
    grid->addWidget(Named(new QLabel("Type of distribution", frInv), "lblDistrType"), 0, 0);
    cboDistrType_ = Named(new QComboBox(frInv), "cboDistrType");
    // The position in this list is the code handed to the caller: 0 for Poisson, 1 for negative
    // binomial. Reordering the entries would change its meaning.
    cboDistrType_->addItems({"Poisson+Invariant", "Negative binomial+Invariant"});
    cboDistrType_->setCurrentIndex(0);
    grid->addWidget(cboDistrType_, 0, 1);
    chkGoodnessOfFit_ = Named(new QCheckBox("Goodness of fit test", frInv), "chkGoodnessOfFit");
    chkGoodnessOfFit_->setChecked(true);
    grid->addWidget(chkGoodnessOfFit_, 1, 0, 1, 2);
    optNewTree_ = Named(new QRadioButton("Use new tree", frInv), "optNewTree");
    optUserTree_ = Named(new QRadioButton("Use existing tree", frInv), "optUserTree");
    grid->addWidget(optNewTree_, 2, 0, 1, 2);
    grid->addWidget(optUserTree_, 3, 0, 1, 2);
    // With a tree supplied by the caller there is nothing to choose, so both options are disabled.
    // Otherwise neither starts ticked, and the user has to click one.
    optNewTree_->setEnabled(!bHasTree_);
    optUserTree_->setEnabled(!bHasTree_);
    auto* buttons = new QHBoxLayout;
    auto* cmdHelp = Named(new QPushButton("Help", frInv), "cmdHelp");
    auto* cmdDone = Named(new QPushButton("Go!", frInv), "cmdDone");
    buttons->addWidget(cmdHelp);
    buttons->addStretch();
    buttons->addWidget(cmdDone);
    grid->addLayout(buttons, 4, 0, 1, 2);
    outer->addWidget(frInv);
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // Each click runs its choice again, also on the option already ticked.
    connect(optNewTree_, &QRadioButton::clicked, this, [this] { GuardCommand([this] { optNewTree_Click(); }); });
    // The clicked signal comes from the user's action and not from setChecked, so the ticking and
    // unticking done inside the handlers does not start them again.
    connect(optUserTree_, &QRadioButton::clicked, this, [this] { GuardCommand([this] { optUserTree_Click(); }); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdHelp_Click(); }); });
    connect(cmdDone, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdDone_Click(); }); });
}

// Builds a tree through the distance window. Qt has already ticked this option and cleared the
// other by the time the handler runs, so a failure leaves both unticked, even if a file had
// supplied a tree before.
void frmInvar::optNewTree_Click() {
    const sequence::SeqBuffer& b = sequence::tSeq();
    // Starts as Error, so an outcome that the call leaves unset is reported as a failure.
    tree::Done0Cancel1Error2 outcome = tree::Done0Cancel1Error2::Error;
    std::string sOut, sError, tree;
    tree::frmDistOpt::RunDistAligned(b.sSeqType == "AA" ? 1 : 0, outcome, true, b.sSeq, b.sSeqName, b.lNumSeq,
                                     b.lSeqLen, sOut, sError, tree, this);
    switch (outcome) {
        case tree::Done0Cancel1Error2::Done:
            // Done alone is not enough: an empty tree is reported like an error, and falls through
            // to the unticking at the end. Only this branch replaces the stored tree.
            if (!tree.empty()) {
                sTree_ = tree;
                optNewTree_->setChecked(true);
                return;
            }
            InformUser("Error in frmDistOpt.RunDist. No tree is returned.");
            break;
        case tree::Done0Cancel1Error2::Cancel:
            host().message("You cancelled the operation of building a new tree for the test.");
            break;
        case tree::Done0Cancel1Error2::Error:
            InformUser(sError.empty() ? "Error in frmDistOpt.RunDist. No tree is returned." : sError);
            break;
    }
    Untick(optNewTree_);
}

void frmInvar::optUserTree_Click() {
    const std::string path =
        FileDialogPick("Get tree file name", "nhm; *.dnd; treefile.*", 1, oIni().DefaultOpenDir(), "");
    // An empty path means that the file dialog was cancelled.
    if (path.empty()) {
        host().message("User tree option cancelled.");
        Untick(optUserTree_);
        return;
    }
    std::string text;
    // Any result but Done ends the attempt before the text is parsed, and the stored tree is left
    // as it was.
    if (GuardStep([&] { text = tree::ReadTreeFileText(path); }) != StepResult::Done) {
        Untick(optUserTree_);
        return;
    }
    std::string why;
    // An empty result means that no tree was found in the text; the reason then heads the message
    // shown to the user.
    const std::string tree = CutTreeFromFileText(text, why);
    if (tree.empty()) {
        host().message(why + kCrLf + "File: " + path + kCrLf + "Please try another file.", MsgButtons::OK,
                       MsgIcon::None, "Warning");
        Untick(optUserTree_);
        return;
    }
    sTree_ = tree;
    optUserTree_->setChecked(true);
}

void frmInvar::cmdHelp_Click() {
    host().message("For estimating the proportion of invariant sites in the" + kCrLf +
                   "molecular sequences, you need to have a tree and" + kCrLf +
                   "make pair-wise comparisons only between neighboring" + kCrLf +
                   "nodes along the tree. Choose a genetic distance and" + kCrLf +
                   "a tree-building algorithm to build a tree so that KORVI." + kCrLf +
                   "can reconstruct ancestral states based on the tree.");
}

void frmInvar::cmdDone_Click() {
    // A stored tree counts only while an option is ticked. If a file was loaded and a new tree
    // then cancelled, the text is still stored but both options are clear, so Go asks for a choice
    // instead of using the older tree.
    if (bHasTree_ || ((optUserTree_->isChecked() || optNewTree_->isChecked()) && !sTree_.empty())) {
        accept();
        return;
    }
    InformUser("You need to choose either the user tree option or the new tree option.");
}

// Returns false with the three outputs untouched when the window is closed without Go.
bool frmInvar::GetInvarParam(bool bHasTree, std::string& sTree, std::uint8_t& DistrType, bool& bGoodnessOfFit,
                             QWidget* parent) {
    frmInvar window(bHasTree, parent);
    if (window.exec() != QDialog::Accepted) return false;
    // A combo box without a selection reports index -1, which the cast to an unsigned byte would
    // turn into 255; the lower bound makes it 0, the Poisson entry.
    DistrType = static_cast<std::uint8_t>(std::max(window.cboDistrType_->currentIndex(), 0));
    bGoodnessOfFit = window.chkGoodnessOfFit_->isChecked();
    // A caller that already has a tree keeps its own text; the window's member is empty in that
    // case and would erase it.
    if (!bHasTree) sTree = window.sTree_;
    return true;
}

}  // namespace korvi::phylo

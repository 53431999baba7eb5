/*
 * Adds sampling times to the shared dating window and binds the tip-dating runs to it. For a new
 * tree, ChooseTree first has DistanceTree build one from the window's own data and then opens the
 * editor on it, while a file tree goes to the editor directly. The rooted text is kept in
 * sUserTree_, and cmdDone_Click turns it into a TipDating that the four runs share. RunByData in
 * the base class selects the run and closes the window when it finishes.
 */
#include "phylo/clock/ui/frmTipDatingLS.h"

#include <QGroupBox>
#include <QRadioButton>

#include "foundation/Host.h"
#include "foundation/Random.h"
#include "foundation/ui/ProgressBarSink.h"
#include "phylo/clock/TipDatingLS.h"
#include "phylo/clock/ui/ClockTreeChoice.h"
#include "tree/build/ui/frmDistOpt.h"
#include "tree/model/Phylogeny.h"

namespace korvi::phylo::clock {

namespace {

void Inform(const std::string& text) { host().message(text, MsgButtons::OK, MsgIcon::Information); }

}  // namespace

frmTipDatingLS::frmTipDatingLS(ClockDataKind kind, ClockSeqData data, numeric::Matrix MatArray,
                               std::vector<double> TipDate, QWidget* parent)
    : DatingWindow(kind, std::move(data), std::move(MatArray), parent), TipDate_(std::move(TipDate)) {
    setObjectName("frmTipDatingLS");
    setWindowTitle("Tipdating with least squares methods");
    frOpt_->setTitle("");
    // There are no extra options here, so nothing is placed beside the tree options.
    LayOut(nullptr);
}

// Opens the distance window on the matrices or the sequences, according to kind_, and returns its
// tree text. A cancel, an error and an empty tree each show a message here, so the caller need not
// explain the missing tree.
std::optional<std::string> frmTipDatingLS::DistanceTree() {
    tree::Done0Cancel1Error2 outcome = tree::Done0Cancel1Error2::Cancel;
    std::string sOut, sError, sNHTree;
    bool done = false;
    if (kind_ == ClockDataKind::Matrices) {
        std::vector<numeric::DistMatrix> matrices;
        // Builds one DistMatrix per column, in column order, each with the same names: three
        // columns give three matrices.
        for (std::size_t m = 0; m < MatArray_.cols(); ++m)
            matrices.emplace_back(data_.sSeqName, PackedColumn(MatArray_, m, data_.lNumSeq));
        done = tree::frmDistOpt::RunDistMat(matrices, outcome, true, sOut, sError, sNHTree, this);
    } else {
        // The window's own copy of the sequences, not whatever the buffer holds now.
        done = tree::frmDistOpt::RunDistAligned(static_cast<short>(kind_), outcome, true, data_.vSeqByte,
                                                data_.sSeqName, data_.lNumSeq, data_.lSeqLen, sOut, sError, sNHTree,
                                                this);
    }
    // Cancel is tested before the failure cases because a cancelled window may also have returned
    // false with no tree, and would otherwise be reported as an error.
    if (outcome == tree::Done0Cancel1Error2::Cancel) {
        Inform("You cancelled the operation of building a new tree for the test.");
        return std::nullopt;
    }
    if (outcome == tree::Done0Cancel1Error2::Error || !done || sNHTree.empty()) {
        Inform(sError.empty() ? "Error in frmDistOpt.RunDist. No tree is returned." : sError);
        return std::nullopt;
    }
    tree::RemoveBranchLen(sNHTree);
    return sNHTree;
}

void frmTipDatingLS::ChooseTree(bool fromFile) {
    QRadioButton* option = fromFile ? optUserTree_ : optNewTree_;
    // The empty string stands for a file tree, which ChooseClockTree reads itself, while nullopt
    // means that no distance tree was made. Testing start first keeps the editor from opening in
    // that second case and keeps *start from being read when it holds nothing.
    std::optional<std::string> start = fromFile ? std::optional<std::string>("") : DistanceTree();
    std::string unrooted, rooted;
    if (!start || !ChooseClockTree(fromFile, data_.sSeqName, data_.lNumSeq, this, unrooted, rooted, *start)) {
        Untick(option);
        return;
    }
    // Only the rooted form is kept; the unrooted one is needed just to satisfy the call and is
    // dropped here.
    sUserTree_ = rooted;
    TreeTaken();
}

void frmTipDatingLS::cmdDone_Click() {
    if (sUserTree_.empty()) {
        Inform("You need to either create a new rooted tree or input a rooted tree from a file. If the tree created or "
               "imported is not rooted (i.e., the root is trifurcated), drag two of the three nodes to each other to "
               "make the root bifurcated.");
        return;
    }
    // Built anew from the stored text at each Run, so a retry after a failed run does not start
    // from an object that run has already used.
    TipDating dating(sUserTree_, data_.sSeqName, data_.lNumSeq, TipDate_);
    // The functions follow the field order of Runs and share dating by reference, which holds
    // because it outlives the RunByData call.
    RunByData({[&](std::string& report) { TipDatingDistMat(dating, MatArray_, report); },
               [&](std::string& report) { TipDatingMultDistMat(dating, MatArray_, report, progress_.get()); },
               [&](const DistChoice& choice, std::string& report) {
                   TipDatingLS(choice, dating, data_, kind_, report);
               },
               [&](const DistChoice& choice, const ResampleChoice& resample, std::string& report) {
                   TipDatingLSMult(resample, dating, choice, data_, kind_, report, progress_.get(),
                                   Random::global());
               }});
}

bool frmTipDatingLS::RunTipDatingLS(ClockDataKind kind, tree::Done0Cancel1Error2& outcome,
                                    const std::vector<std::string>& sSeqName, std::int32_t lNumSeq,
                                    const std::vector<double>& TipDate, std::string& sOut, std::string& sError,
                                    const numeric::Matrix& MatArray, const std::vector<std::string>& sSeq,
                                    std::int32_t lSeqLen, QWidget* parent) {
    // The sampling times are copied into the window, and the matrices are passed only for the
    // Matrices kind; sequence kinds get an empty matrix.
    frmTipDatingLS window(kind, CopyClockSeqData(kind, sSeqName, lNumSeq, sSeq, lSeqLen),
                          kind == ClockDataKind::Matrices ? MatArray : numeric::Matrix(), TipDate, parent);
    return window.ShowAndCollect(outcome, sOut, sError);
}

}  // namespace korvi::phylo::clock

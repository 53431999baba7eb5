#include "tree/build/DistRuns.h"

#include <utility>

#include "foundation/CancelRequest.h"
#include "foundation/FormatMatrix.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"
#include "foundation/HostRequests.h"
#include "numeric/MatB.h"
#include "stats/VarianceTests.h"
#include "tree/build/BuildInput.h"
#include "tree/build/DistTreeReport.h"
#include "tree/build/FastMEDriver.h"
#include "tree/build/FastMEUserTrees.h"
#include "tree/build/Fitch.h"
#include "tree/build/MyNJ.h"
#include "tree/build/mUPGMA.h"
#include "tree/model/Phylogeny.h"
#include "tree/model/TreeText.h"

namespace korvi::tree {

const char* const kNoSequenceTrees =
    "Distance trees from sequences are not available in this version of KORVI. Please compute the "
    "distance matrix first and build the tree from the matrix.";
const char* const kNoMultiMatrixTrees =
    "Consensus trees of several distance matrices are not available in this version of KORVI. Please "
    "build the tree of each matrix separately.";
const char* const kNoStructureTrees =
    "Trees from RNA secondary-structure distances are not available in this version of KORVI.";

namespace {

// FastME trees start from OTU 0, where the dispatch has put the outgroup.
const std::string& OutgroupName(const TreeMethodOpt& options, const std::vector<std::string>& names) {
    return options.method() == DistTreeMethod::FastME ? names.at(0) : names.at(options.lOutgroup);
}

// FastME's report shows the packed triangle as it is; the others show it from
// the square form, whose zero diagonal takes part in the column widths.
std::string DistMatrixText(const TreeMethodOpt& options, const numeric::DistMatrix& DistMat) {
    return options.method() == DistTreeMethod::FastME
               ? FormatDistMatrix(DistMat.packed(), DistMat.count(), DistMat.names(), 5)
               : FormatDistMatrix(DistMat.ToSquare(), DistMat.count(), DistMat.names(), 5);
}

std::string FitchUserTreeReport(const TreeMethodOpt& TreeOpt, const UserTreeList& tUserTree,
                                const numeric::DistMatrix& DistMat, ProgressSink* ProgressBar) {
    const int n = DistMat.count();
    const int w = tUserTree.lNumTree;
    std::vector<double> variance(w), treeLength(w);
    std::vector<long> df(w);
    std::string trees;
    for (int k = 0; k < w; ++k) {
        ThrowIfCancelled("EvalUserTreesFromMat");
        std::string tree = tUserTree.sTree.at(k);
        long cherries = 0;
        BuildFitchTree(DistMat, TreeOpt.lOutgroup, false, 1, false, true, tree, treeLength[k], variance[k], false,
                       nullptr, &cherries);
        if (ProgressBar) ProgressBar->setValue(k + 1);
        df[k] = static_cast<long>(numeric::PairCount(n)) - 1 - cherries;
        trees += tree + kCrLf;
    }
    std::vector<std::string> names = DistMat.names();
    ReplaceIndexByOTUName(n, trees, names, true, w, sTmpNamePrefix());

    std::string report = kCrLf + kCrLf + std::to_string(w) + " trees evaluated:" + kCrLf + kCrLf + trees +
                         kCrLf + kCrLf;
    if (w > 1) {
        std::string bartlett;
        stats::BartlettTest(variance, df, w, bartlett, "Tree", &treeLength, "Tree Length");
        report += bartlett + kCrLf;
    }
    return report;
}

}  // namespace

bool DistMatTo1Tree(const TreeMethodOpt& TreeMethodOpt, const UserTreeList& tUserTree, bool bGetTreeOnly,
                    const numeric::DistMatrix& DistMat, std::string& sOutText, std::string& sErrText,
                    std::string& sNHTreeOut, ProgressSink* ProgressBar1) {
    const bool fastME = TreeMethodOpt.method() == DistTreeMethod::FastME;
    const bool fromUserTree = fastME && TreeMethodOpt.tFastME.lInitialTree == 0;
    if (fromUserTree && tUserTree.lNumTree < 1) {
        sErrText = "FastME was asked to start from a user tree, but no user tree has been read.";
        return false;
    }

    std::string tree;
    double treeLength = 0.0;
    switch (TreeMethodOpt.method()) {
        case DistTreeMethod::FastME: {
            const auto& fastMEOpt = TreeMethodOpt.tFastME;
            if (!FastME1DistMatUpto1Tree(DistMat, fastMEOpt.lInitialTree, fastMEOpt.lBranchSwap, fastMEOpt.lTreeEval,
                                         fromUserTree ? tUserTree.sTree.at(0) : std::string(), tree, treeLength)) {
                sErrText = "FastME1DistMatUpto1Tree failed.";
                return false;
            }
            break;
        }
        case DistTreeMethod::NJ:
            BuildNJTree(DistMat, TreeMethodOpt.lOutgroup, TreeMethodOpt.tNJ.bJumble, tree, treeLength);
            break;
        case DistTreeMethod::Fitch: {
            const auto& fitch = TreeMethodOpt.tFitch;
            if (fitch.bJumble && !JumbleCountValid(fitch.iNumJumble)) {
                sErrText = "The number of times to jumble the input order must be 1 or more.";
                return false;
            }
            double variance = 0.0;
            BuildFitchTree(DistMat, TreeMethodOpt.lOutgroup, fitch.bJumble, fitch.iNumJumble, fitch.bGlobal, false,
                           tree, treeLength, variance, true, ProgressBar1);
            break;
        }
        case DistTreeMethod::UPGMA:
            BuildUPGMATree(DistMat, TreeMethodOpt.tUPGMA.bJumble, false, tree, treeLength);
            break;
    }

    if (bGetTreeOnly) {
        sNHTreeOut = tree;
        return true;
    }
    sOutText = MatrixTreeReport(TreeMethodOpt, OutgroupName(TreeMethodOpt, DistMat.names()), tree, treeLength,
                                fromUserTree ? &tUserTree.sTree.at(0) : nullptr, DistMatrixText(TreeMethodOpt, DistMat));
    host().showTree(TreeShowRequest{tree, "Tree", 0, true});
    return true;
}

bool EvalUserTreesFromMat(const TreeMethodOpt& TreeOpt, const UserTreeList& tUserTree,
                          const numeric::DistMatrix& DistMat, std::string& sOut, std::string& sError,
                          ProgressSink* ProgressBar) {
    const int w = tUserTree.lNumTree;
    const std::string matrixText = DistMatrixText(TreeOpt, DistMat);
    if (ProgressBar) ProgressBar->setRange(0, w);

    std::string fastMEReport, fitchReport;
    if (TreeOpt.method() == DistTreeMethod::FastME) {
        const int lTreeEval = TreeOpt.tFastME.lTreeEval;
        std::string sMsg;
        if (TreeOpt.tFastME.lBranchSwap == 1) {
            // The dispatch has moved the outgroup to OTU 0 for FastME; its
            // index in the moved names is 0, whatever the user's list said.
            if (!FastME1MatMultTreeWithSwap(DistMat, 0, tUserTree.sTree, w, lTreeEval, fastMEReport, sMsg,
                                            ProgressBar))
                sError = "FastME1MatMultTreeWithSwap failed." + kCrLf;
        } else if (!FastME1MatMultTreeNoSwap(DistMat, tUserTree.sTree, w, lTreeEval, fastMEReport, sMsg,
                                             ProgressBar)) {
            sError = "FastME1MatMultTreeNoSwap failed." + kCrLf;
        }
    } else if (TreeOpt.method() == DistTreeMethod::Fitch) {
        fitchReport = FitchUserTreeReport(TreeOpt, tUserTree, DistMat, ProgressBar);
    }

    sOut = "Phylogenetic method: " + TreeOpt.sMethod + kCrLf + " Distance matrix used:" + kCrLf + matrixText +
           kCrLf + kCrLf + "Number of user trees: " + std::to_string(w) + kCrLf + "Outgroup: " +
           OutgroupName(TreeOpt, DistMat.names()) + kCrLf + fastMEReport + kCrLf + kCrLf + fitchReport;
    return true;
}

void MoveOutgroupFirst(DistOptState& state, int lOutgroup) {
    if (lOutgroup == 0) return;
    auto& otu = state.tOTU;
    if (state.iInputKind == DistInputKind::Matrix) {
        for (numeric::DistMatrix& matrix : state.MatArrayIn) matrix.SwapTaxonToFirst(lOutgroup);
    } else if (otu.SeqBytes.size() > static_cast<std::size_t>(lOutgroup)) {
        std::swap(otu.SeqBytes[0], otu.SeqBytes[lOutgroup]);
    }
    std::swap(otu.sOTUName.at(0), otu.sOTUName.at(lOutgroup));
}

namespace {

// One tree, or the fits of the user trees, from the one matrix of the state.
bool RunOneMatrix(DistOptState& state, const TreeMethodOpt& TreeMethodOpt, ProgressSink* ProgressBar1) {
    if (state.tUserTree.lNumTree <= 1)
        return DistMatTo1Tree(TreeMethodOpt, state.tUserTree, state.bGetTreeOnly, state.MatArrayIn.at(0),
                              state.sOutText, state.sErrText, state.sNHTreeOut, ProgressBar1);
    return EvalUserTreesFromMat(TreeMethodOpt, state.tUserTree, state.MatArrayIn.at(0), state.sOutText,
                                state.sErrText, ProgressBar1);
}

}  // namespace

// The distance-model and resampling records serve the sequence roads only,
// which this build does not offer.
void DispatchDistRun(DistOptState& state, TreeMethodOpt& TreeMethodOpt, const DistModelOpt& /*DistModelOpt*/,
                     const ResampleOpt& /*ResampleOpt*/, ProgressSink* ProgressBar1) {
    state.iDoneCancelError = Done0Cancel1Error2::Error;
    const bool holdsData = state.iInputKind == DistInputKind::Matrix || (state.isSequenceInput() && !state.bMultSetInput);
    if (TreeMethodOpt.method() == DistTreeMethod::FastME && holdsData)
        MoveOutgroupFirst(state, TreeMethodOpt.lOutgroup);

    bool done = false;
    if (state.iInputKind == DistInputKind::Structure) {
        state.sErrText = kNoStructureTrees;
    } else if (state.iInputKind == DistInputKind::Matrix) {
        if (state.MatArrayIn.size() > 1)
            state.sErrText = kNoMultiMatrixTrees;
        else if (!RunUnlessCancelled([&] { done = RunOneMatrix(state, TreeMethodOpt, ProgressBar1); })) {
            // Stopped by the user: nothing built, nothing to report.
            state.sOutText.clear();
            state.iDoneCancelError = Done0Cancel1Error2::Cancel;
            return;
        }
    } else if (state.tOTU.lNumOTU == 2 && state.bUnalignedInput) {
        host().message("No function implemented for two unaligned sequences. You may aligned them first by click "
                       "'Alignment|Clustal', or let me know what kind of analysis you wish to have.",
                       MsgButtons::OK, MsgIcon::Information);
        state.sErrText.clear();
    } else {
        state.sErrText = kNoSequenceTrees;
    }
    if (done) state.iDoneCancelError = Done0Cancel1Error2::Done;
}

std::vector<std::string> NamesMissingFromTree(const std::string& tree, const std::vector<std::string>& names,
                                              int count) {
    std::vector<std::string> tips;
    RewriteTipLabels(tree.substr(0, tree.find(';')), [&](std::string_view tip) -> std::optional<std::string> {
        tips.emplace_back(tip);
        return std::nullopt;
    });
    std::vector<std::string> missing;
    for (int i = 0; i < count && i < static_cast<int>(names.size()); ++i) {
        const std::string& name = names[i];
        const std::string safe = NewickName(name);
        bool found = false;
        for (const auto& tip : tips) found = found || tip == name || tip == safe;
        if (!found) missing.push_back(name);
    }
    return missing;
}

}  // namespace korvi::tree

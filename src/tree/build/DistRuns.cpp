#include "tree/build/DistRuns.h"

#include <utility>

#include "foundation/FormatMatrix.h"
#include "foundation/HostRequests.h"
#include "numeric/MatB.h"
#include "stats/VarianceTests.h"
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

const std::string kCrLf = "\r\n";

int PairCount(int n) { return n * (n - 1) / 2; }

std::vector<double> PackedColumn0(const numeric::Matrix& MatArrayIn, int n) {
    std::vector<double> packed(PairCount(n));
    for (int k = 0; k < PairCount(n); ++k) packed[k] = MatArrayIn.at(k, 0);
    return packed;
}

numeric::Matrix SquareFromColumn0(const numeric::Matrix& MatArrayIn, int n) {
    numeric::Matrix square(n, n, 0.0);
    int k = 0;
    for (int i = 1; i < n; ++i)
        for (int j = 0; j < i; ++j) square(i, j) = MatArrayIn.at(k++, 0);
    return square;
}

// FastME trees start from OTU 0, where the dispatch has put the outgroup.
const std::string& OutgroupName(const TreeMethodOpt& options, const std::vector<std::string>& names) {
    return options.method() == DistTreeMethod::FastME ? names.at(0) : names.at(options.lOutgroup);
}

std::string FitchUserTreeReport(const TreeMethodOpt& TreeOpt, const UserTreeList& tUserTree,
                                const OTUSeqSet& tOTU, const numeric::Matrix& MatArrayIn,
                                ProgressSink* ProgressBar) {
    const int n = tOTU.lNumOTU;
    const int w = tUserTree.lNumTree;
    const numeric::Matrix square = SquareFromColumn0(MatArrayIn, n);
    std::vector<double> variance(w), treeLength(w);
    std::vector<long> df(w);
    std::string trees;
    for (int k = 0; k < w; ++k) {
        std::string tree = tUserTree.sTree.at(k);
        long cherries = 0;
        BuildFitchTree(square, n, TreeOpt.lOutgroup, false, 1, false, tOTU.sOTUName, true, tree, variance[k],
                       treeLength[k], false, nullptr, &cherries);
        if (ProgressBar) ProgressBar->setValue(k + 1);
        df[k] = PairCount(n) - 1 - cherries;
        trees += tree + kCrLf;
    }
    std::vector<std::string> names = tOTU.sOTUName;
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

bool DistMatTo1Tree(const TreeMethodOpt& TreeMethodOpt, const OTUSeqSet& tOTU, const UserTreeList& tUserTree,
                    bool bGetTreeOnly, const numeric::Matrix& MatArrayIn, std::string& sOutText,
                    std::string& sErrText, std::string& sNHTreeOut, ProgressSink* ProgressBar1) {
    const int n = tOTU.lNumOTU;
    const auto& names = tOTU.sOTUName;
    const bool fastME = TreeMethodOpt.method() == DistTreeMethod::FastME;
    const bool fromUserTree = fastME && TreeMethodOpt.tFastME.lInitialTree == 0;
    if (fromUserTree && tUserTree.lNumTree < 1) {
        sErrText = "FastME was asked to start from a user tree, but no user tree has been read.";
        return false;
    }

    std::string tree;
    double treeLength = 0.0;
    std::vector<double> packed;
    numeric::Matrix square;
    switch (TreeMethodOpt.method()) {
        case DistTreeMethod::FastME: {
            packed = PackedColumn0(MatArrayIn, n);
            const auto& fastMEOpt = TreeMethodOpt.tFastME;
            if (!FastME1DistMatUpto1Tree(packed.data(), n, names, TreeMethodOpt.lOutgroup, fastMEOpt.lInitialTree,
                                         fastMEOpt.lBranchSwap, fastMEOpt.lTreeEval, treeLength, tree,
                                         fromUserTree ? tUserTree.sTree.at(0) : std::string())) {
                sErrText = "FastME1DistMatUpto1Tree failed.";
                return false;
            }
            break;
        }
        case DistTreeMethod::NJ:
            square = SquareFromColumn0(MatArrayIn, n);
            BuildNJTree(square, n, names, TreeMethodOpt.lOutgroup, TreeMethodOpt.tNJ.bJumble, tree, treeLength);
            break;
        case DistTreeMethod::Fitch: {
            const auto& fitch = TreeMethodOpt.tFitch;
            if (fitch.bJumble && fitch.iNumJumble < 1) {
                sErrText = "The number of times to jumble the input order must be 1 or more.";
                return false;
            }
            square = SquareFromColumn0(MatArrayIn, n);
            double variance = 0.0;
            BuildFitchTree(square, n, TreeMethodOpt.lOutgroup, fitch.bJumble, fitch.iNumJumble, fitch.bGlobal, names,
                           false, tree, variance, treeLength, true, ProgressBar1);
            break;
        }
        case DistTreeMethod::UPGMA:
            square = SquareFromColumn0(MatArrayIn, n);
            BuildUPGMATree(square, n, TreeMethodOpt.tUPGMA.bJumble, treeLength, tree, names, false);
            break;
    }

    if (bGetTreeOnly) {
        sNHTreeOut = tree;
        return true;
    }
    const std::string matrixText = fastME ? FormatDistMatrix(packed, n, names, 5) : FormatDistMatrix(square, n, names, 5);
    sOutText = MatrixTreeReport(TreeMethodOpt, OutgroupName(TreeMethodOpt, names), tree, treeLength,
                                fromUserTree ? &tUserTree.sTree.at(0) : nullptr, matrixText);
    host().showTree(TreeShowRequest{tree, "Tree", 0, true});
    return true;
}

bool EvalUserTreesFromMat(const TreeMethodOpt& TreeOpt, const UserTreeList& tUserTree, const OTUSeqSet& tOTU,
                          const numeric::Matrix& MatArrayIn, std::string& sOut, std::string& sError,
                          ProgressSink* ProgressBar) {
    const int n = tOTU.lNumOTU;
    const int w = tUserTree.lNumTree;
    const bool fastME = TreeOpt.method() == DistTreeMethod::FastME;
    const std::vector<double> packed = PackedColumn0(MatArrayIn, n);
    const std::string matrixText = fastME ? FormatDistMatrix(packed, n, tOTU.sOTUName, 5)
                                          : FormatDistMatrix(SquareFromColumn0(MatArrayIn, n), n, tOTU.sOTUName, 5);
    if (ProgressBar) ProgressBar->setRange(0, w);

    std::string fastMEReport, fitchReport;
    if (fastME) {
        // The dispatch has moved the outgroup to OTU 0 for FastME; its index
        // in the moved names is 0, whatever the user's list said.
        const int outgroup = 0;
        const bool swap = TreeOpt.tFastME.lBranchSwap == 1;
        std::string sMsg;
        const bool done =
            swap ? FastME1MatMultTreeWithSwap(packed, n, tOTU.sOTUName, outgroup, tUserTree.sTree, w,
                                              TreeOpt.tFastME.lTreeEval, fastMEReport, sMsg, ProgressBar)
                 : FastME1MatMultTreeNoSwap(packed, n, tOTU.sOTUName, outgroup, tUserTree.sTree, w,
                                            TreeOpt.tFastME.lTreeEval, fastMEReport, sMsg, ProgressBar);
        if (!done)
            sError = std::string(swap ? "FastME1MatMultTreeWithSwap failed." : "FastME1MatMultTreeNoSwap failed.") +
                     kCrLf;
    } else if (TreeOpt.method() == DistTreeMethod::Fitch) {
        fitchReport = FitchUserTreeReport(TreeOpt, tUserTree, tOTU, MatArrayIn, ProgressBar);
    }

    sOut = "Phylogenetic method: " + TreeOpt.sMethod + kCrLf + " Distance matrix used:" + kCrLf + matrixText +
           kCrLf + kCrLf + "Number of user trees: " + std::to_string(w) + kCrLf + "Outgroup: " +
           OutgroupName(TreeOpt, tOTU.sOTUName) + kCrLf + fastMEReport + kCrLf + kCrLf + fitchReport;
    return true;
}

void MoveOutgroupFirst(DistOptState& state, int lOutgroup) {
    if (lOutgroup == 0) return;
    auto& otu = state.tOTU;
    if (state.iInputKind == DistInputKind::Matrix) {
        const int matrices = static_cast<int>(state.MatArrayIn.cols());
        numeric::SwapTaxonToFirst(state.MatArrayIn, otu.lNumOTU, matrices, lOutgroup);
    } else if (otu.SeqBytes.size() > static_cast<std::size_t>(lOutgroup)) {
        std::swap(otu.SeqBytes[0], otu.SeqBytes[lOutgroup]);
    }
    std::swap(otu.sOTUName.at(0), otu.sOTUName.at(lOutgroup));
}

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
        if (state.MatArrayIn.cols() > 1)
            state.sErrText = kNoMultiMatrixTrees;
        else if (state.tUserTree.lNumTree <= 1)
            done = DistMatTo1Tree(TreeMethodOpt, state.tOTU, state.tUserTree, state.bGetTreeOnly, state.MatArrayIn,
                                  state.sOutText, state.sErrText, state.sNHTreeOut, ProgressBar1);
        else
            done = EvalUserTreesFromMat(TreeMethodOpt, state.tUserTree, state.tOTU, state.MatArrayIn,
                                        state.sOutText, state.sErrText, ProgressBar1);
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

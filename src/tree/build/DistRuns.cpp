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

bool StartsFromUserTree(const TreeMethodOpt& options) {
    return options.method() == DistTreeMethod::FastME && options.tFastME.lInitialTree == 0;
}

namespace {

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

    std::string report = kCrLf + kCrLf + std::to_string(w) + (w == 1 ? " tree" : " trees") + " evaluated:" + kCrLf +
                         kCrLf + trees + kCrLf + kCrLf;
    // A single tree is the run's tree, drawn as a search's tree would be.
    if (w == 1) host().showTree(TreeShowRequest{trees.substr(0, trees.find(kCrLf)), "Tree", 0, true});
    if (w > 1) {
        std::string bartlett;
        stats::BartlettTest(variance, df, w, bartlett, "Tree", &treeLength, "Tree Length");
        report += bartlett + kCrLf;
    }
    return report;
}

}  // namespace

bool BuildDistTree(const TreeMethodOpt& TreeMethodOpt, const UserTreeList& tUserTree,
                   const numeric::DistMatrix& DistMat, std::string& tree, double& treeLength, std::string& sErrText,
                   bool showFitchProgress, ProgressSink* FitchProgress, double* fitchVariance) {
    const bool fromUserTree = StartsFromUserTree(TreeMethodOpt);
    if (fromUserTree && tUserTree.lNumTree < 1) {
        sErrText = "FastME was asked to start from a user tree, but no user tree has been read.";
        return false;
    }
    tree.clear();
    treeLength = 0.0;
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
                           tree, treeLength, variance, showFitchProgress, FitchProgress);
            if (fitchVariance) *fitchVariance = variance;
            break;
        }
        case DistTreeMethod::UPGMA:
            BuildUPGMATree(DistMat, TreeMethodOpt.tUPGMA.bJumble, false, tree, treeLength);
            break;
    }
    return true;
}

bool DistMatTo1Tree(const TreeMethodOpt& TreeMethodOpt, const UserTreeList& tUserTree, bool bGetTreeOnly,
                    const numeric::DistMatrix& DistMat, std::string& sOutText, std::string& sErrText,
                    std::string& sNHTreeOut, ProgressSink* ProgressBar1) {
    const bool fromUserTree = StartsFromUserTree(TreeMethodOpt);
    std::string tree;
    double treeLength = 0.0;
    if (!BuildDistTree(TreeMethodOpt, tUserTree, DistMat, tree, treeLength, sErrText, true, ProgressBar1))
        return false;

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

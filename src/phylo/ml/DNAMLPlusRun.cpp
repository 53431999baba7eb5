#include "phylo/ml/DNAMLPlusRun.h"

#include <algorithm>
#include <memory>
#include <numeric>

#include "distance/composite/mMLComposite.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/LineBreak.h"
#include "foundation/Random.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "phylo/ml/BasemlRuns.h"
#include "phylo/ml/DNAMLReports.h"
#include "phylo/ml/MLTables.h"
#include "sequence/SiteWiseOps.h"
#include "sequence/composition/NucFreq.h"
#include "tree/build/Rell.h"
#include "tree/model/MyNode.h"
#include "tree/model/NHTreeRead.h"
#include "tree/model/Phylogeny.h"
#include "tree/model/TreeText.h"

namespace korvi::phylo {

const std::array<const char*, 7> kSubModelNames{"JC69", "K80", "F81/TN84", "F84", "HKY85", "TN93", "GTR"};
const char kDNAMLPlusCredit[] =
    "The candidate trees were searched with methods of fastDNAml (Gary J. Olsen) and DNAML of PHYLIP (Joseph "
    "Felsenstein); the models were fitted with BASEML of PAML (Ziheng Yang).";

namespace {

std::vector<std::string> SplitTrees(const std::string& text) {
    std::vector<std::string> trees;
    std::string one;
    for (const char c : text) {
        if (c == '\n' || c == '\r') {
            if (one.find(';') != std::string::npos) trees.push_back(one);
            one.clear();
        } else {
            one += c;
        }
    }
    if (one.find(';') != std::string::npos) trees.push_back(one);
    return trees;
}

std::string JoinTrees(const std::vector<std::string>& trees) {
    std::string text;
    for (const std::string& t : trees) text += t + "\n";
    return text;
}

// The first `keep` trees in order of decreasing library likelihood.
std::vector<std::string> Ranked(const std::vector<std::string>& trees, const std::vector<double>& lnL,
                                std::size_t keep) {
    keep = std::min({keep, trees.size(), lnL.size()});
    std::vector<std::size_t> order(keep);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return lnL[a] > lnL[b]; });
    std::vector<std::string> out;
    for (const std::size_t k : order) out.push_back(trees[k]);
    return out;
}

DNAMLPlusReportSettings Settings(const DNAMLPlusState& s, const DNAMLPlusChoice& c) {
    DNAMLPlusReportSettings r;
    r.model = kSubModelNames[static_cast<std::size_t>(c.modelIndex)];
    r.n = s.tSeqCopy.lNumSeq;
    r.L = s.tSeqCopy.lSeqLen;
    r.bQuickAdd = s.w.bQuickAdd;
    r.bGlobal = s.w.bGlobal;
    r.lNumCrossGlobal = s.w.lNumCrossGlobal;
    r.lNumCrossLocal = s.w.lNumCrossLocal;
    r.bJumble = s.bJumble;
    r.lNumTree2Keep = s.lNumTree2Keep;
    r.outgroup = c.outgroupName;
    r.bUseBranchLen = s.w.bUseBranchLen;
    r.bClock = c.bClock;
    r.bVarRate = c.bVarRate;
    r.lNumUserTree = s.lNumUserTree;
    return r;
}

struct Fit {
    ml::BasemlTreeFit fit;
    std::string trees;  // as baseml rewrote them, names back
    std::int32_t nTree = 0;
};

// baseml on the candidate trees; false when it failed (the user was told).
bool Evaluate(DNAMLPlusState& s, const DNAMLPlusChoice& c, std::string trees, std::int32_t nTree, bool useBranch,
              bool getAnc, double kappa, Fit& out) {
    ml::BasemlTreeOpt opt;
    opt.iModel = SubModelNumber(c.modelIndex);
    opt.dKappa = kappa;
    opt.bUseBranch = useBranch;
    opt.bClock = c.bClock;
    opt.bGetAnc = getAnc;
    opt.bFixAlpha = c.bVarRate ? c.bFixAlpha : true;
    opt.dAlpha = c.bVarRate ? s.dAlpha : 0.0;
    std::vector<std::string> names = s.tSeqCopy.sSeqName;
    if (!ml::RunBasemlOnTrees(s.tSeqCopy.sSeq, names, s.tSeqCopy.lNumSeq, s.tSeqCopy.lSeqLen, nTree, trees, opt,
                              out.fit))
        return false;
    if (getAnc) return true;
    PutNamesBack(trees, s.sOTUName, s.tSeqCopy.lNumSeq);
    out.trees = trees;
    out.nTree = nTree;
    return true;
}

std::vector<std::int32_t> Weights(const ml::BasemlTreeFit& fit) {
    std::vector<std::int32_t> w;
    for (const double count : fit.dPatternCount) w.push_back(static_cast<std::int32_t>(std::lround(count)));
    return w;
}

std::string SiteTable(const ml::BasemlTreeFit& fit, std::int32_t nTree) {
    return SitePatternTableByTree(fit.dSiteLnL, Weights(fit), fit.lNumPattern, nTree, fit.dLnL);
}

// baseml prints log-likelihoods to six decimals and its optimiser, started
// afresh on every run, stops within about this much of the optimum: trees
// this close count as tied, and the first of them stays the best.
constexpr double kBasemlTie = 1e-3;
constexpr std::int32_t kComparisonResamplings = 10000;

// baseml draws its RELL and SH resamplings from a generator it seeds from the
// clock; the comparison is made here instead, from its per-site
// log-likelihoods with the program's generator, so a seed gives one report.
void CompareTrees(ml::BasemlTreeFit& fit, std::int32_t nTree) {
    const std::vector<std::int32_t> weights = Weights(fit);
    const std::int32_t sites = std::accumulate(weights.begin(), weights.end(), 0);
    std::string table(20000, ' ');
    std::int32_t length = 0;
    std::int32_t best = 0;
    if (tree::rell2(kComparisonResamplings, fit.dSiteLnL, weights, fit.lNumPattern, sites, nTree, table, length,
                    kBasemlTie, &best) != 0)
        RaiseError(errnum::InvalidCall, "CompareTrees", "The trees' site log-likelihoods could not be compared.");
    table.resize(static_cast<std::size_t>(length));
    fit.lBestTree = best;
    const std::size_t baseml = fit.sParamText.find("Tree comparisons");
    fit.sParamText = fit.sParamText.substr(0, baseml) + "Tree comparisons\r\n" + table;
}

void ShowBest(const Fit& f) {
    const std::vector<std::string> trees = SplitTrees(f.trees);
    const auto best = static_cast<std::size_t>(std::max(0, f.fit.lBestTree));
    if (best < trees.size()) host().showTree(TreeShowRequest{trees[best], "Maximum likelihood tree", 0, true, true});
}

// The candidate trees of a search (or of the completion of a partial tree).
bool Search(DNAMLPlusState& s, const DNAMLPlusChoice& c, bool partial, std::string& trees, std::int32_t& nTree) {
    const std::int32_t n = s.tSeqCopy.lNumSeq, L = s.tSeqCopy.lSeqLen;
    nTree = std::max<std::int32_t>(s.lNumTree2Keep, 1);
    bool userTree = false;
    std::string tail;
    if (!partial && n == 3) {
        nTree = 1;
        s.sUserTree = "(" + s.tSeqCopy.sSeqName[0] + "," + s.tSeqCopy.sSeqName[1] + "," + s.tSeqCopy.sSeqName[2] + ");";
        userTree = true;
    } else if (!partial && n == 4) {
        nTree = std::min(nTree, 3);
    }
    std::string input = BuildDNAMLInput(s.w, s.tSeqCopy.sSeq, s.tSeqCopy.sSeqName, 10, n, L, s.w.bQuickAdd, s.w.bGlobal,
                                        userTree, partial && s.w.bUseBranchLen, c.iOutgroup, s.bJumble, nTree, true,
                                        1, s.sUserTree + "\n");
    if (partial) input += s.sUserTree + "\n";
    const MLCallResult call = CallMLLibrary(input, nTree, MLTreeLen(n) + (partial ? 2 : 0), L, true);
    std::vector<std::string> found = SplitTrees(call.trees);
    if (partial) {
        found = Ranked(found, call.treeLnL, static_cast<std::size_t>(s.lNumTree2Keep));
    } else if (c.bClock) {
        found = Ranked(found, call.treeLnL, found.size());
        std::vector<std::string> rooted;
        for (const std::string& t : found) {
            std::string three;
            tree::GetThreeRootedTrees(t, s.tSeqCopy.sSeqName, n, three);
            for (const std::string& r : SplitTrees(three)) rooted.push_back(r);
        }
        found = rooted;
    }
    nTree = static_cast<std::int32_t>(found.size());
    trees = JoinTrees(found);
    return nTree > 0;
}

// The number of branches at a tree's root; 0 for text that is no tree.
std::size_t RootBranches(const std::string& treeText) {
    std::unique_ptr<tree::MyNode> root;
    std::string error;
    return tree::ParseNHTreeText(treeText, root, error) && root ? root->Children.size() : 0;
}

// Under the clock the root is part of the model, and baseml would take an
// unrooted tree's three-way split for the root. Each unrooted user tree is
// therefore tried at the three rootings of that split, as the search tries
// its candidates, and the rooting of the highest likelihood replaces it;
// rooted trees stay as they are. False when a tree cannot be rooted so or
// baseml failed (the user was told).
bool RootUserTreesForClock(DNAMLPlusState& s, const DNAMLPlusChoice& c, std::string& trees, bool& rooted) {
    rooted = false;
    std::vector<std::string> kept = SplitTrees(trees);
    std::vector<std::string> tried;
    std::vector<std::size_t> first, count;
    for (const std::string& t : kept) {
        first.push_back(tried.size());
        const std::size_t branches = RootBranches(t);
        if (branches > 3) {
            Inform("Under a molecular clock, a user tree must be rooted or have three branches at its root.");
            return false;
        }
        if (branches < 3) {
            tried.push_back(t);
        } else {
            std::string three;
            tree::GetThreeRootedTrees(t, s.tSeqCopy.sSeqName, s.tSeqCopy.lNumSeq, three);
            for (const std::string& r : SplitTrees(three)) tried.push_back(r);
            rooted = true;
        }
        count.push_back(tried.size() - first.back());
    }
    if (!rooted) return true;
    Fit f;
    if (!Evaluate(s, c, JoinTrees(tried), static_cast<std::int32_t>(tried.size()), c.bUseBranch, false, s.w.dKappa, f))
        return false;
    for (std::size_t k = 0; k < kept.size(); ++k) {
        const auto lnL = f.fit.dLnL.begin() + static_cast<std::ptrdiff_t>(first[k]);
        kept[k] = tried[first[k] + static_cast<std::size_t>(std::max_element(lnL, lnL + static_cast<std::ptrdiff_t>(count[k])) - lnL)];
    }
    trees = JoinTrees(kept);
    return true;
}

bool ReadAlpha(DNAMLPlusState& s, const DNAMLPlusChoice& c) {
    if (!c.bVarRate) return true;
    const double alpha = RequireTypedNumber(c.txtAlpha, "Alpha");
    if (alpha < 0) {
        Inform("The alpha parameter cannot be smaller than 0");
        return false;
    }
    s.dAlpha = alpha;
    return true;
}

bool RunResampling(DNAMLPlusState& s, const DNAMLPlusChoice& c, ProgressSink* bar) {
    s.lNumResample = RequireTypedWhole(c.txtNumResample, "Number of resamples", 2, kMaxResamples);
    ResampledMLOptions options;
    options.bBootstrap = s.bBootstrap;
    options.bJumble = s.bJumble;
    options.window = DNAMLWindow::ModelBased;
    const ResampledMLResult result = RunResampledML(s.tSeqCopy, s.sOTUName, c.iOutgroup, s.lNumResample, options,
                                                    s.w, bar, nullptr, Random::global());
    if (result.made == 0 || result.sConsTree.empty()) {
        if (result.made == 0) Inform("None of the resampled data sets gave a tree, so there is no consensus tree.");
        return false;
    }
    host().showTree(TreeShowRequest{result.sConsTree, "Consensus tree", 2, true, false});
    s.sReport = PlusResamplingReport(Settings(s, c), s.lNumResample, s.bBootstrap, result.sConsTree,
                                     FailedTreesNote(result.failed, s.lNumResample, "resampled data sets"));
    return true;
}

}  // namespace

std::int32_t SubModelNumber(std::int32_t position) { return position > 4 ? position + 1 : position; }

void PrepareDNAMLPlusData(DNAMLPlusState& s, const std::vector<std::string>& seqs,
                          const std::vector<std::string>& names, std::int32_t lNumSeq, std::int32_t lSeqLen,
                          bool aligned) {
    s.bProt = false;
    s.bMult = false;
    s.bDone = false;
    s.bGetAnc = false;
    s.dAlpha = 0.0;
    MLDataSet& d = s.tSeqCopy;
    d.sSeq.assign(seqs.begin(), seqs.begin() + lNumSeq);
    d.lNumSeq = lNumSeq;
    d.lSeqLen = lSeqLen;
    sequence::DeleteUnresolvedNucSites(d.sSeq, d.lSeqLen, lNumSeq, aligned, true);
    s.dblFreqAll = {};
    s.dblFreqVar = {};
    if (d.lSeqLen > 0) {
        sequence::GetBaseFreqAmbig(d.sSeq, lNumSeq, {d.lSeqLen}, s.dblFreqAll, sequence::BaseOrder::ACGU);
        sequence::GetVarSiteBaseFreq(d.sSeq, lNumSeq, d.lSeqLen, s.dblFreqVar);
    }
    s.sOTUName.assign(names.begin(), names.begin() + lNumSeq);
    d.sSeqName = MLPlaceholders(lNumSeq);
    s.w.dKappa = 2.0;
    s.bVarRateAvailable = false;
    if (d.lSeqLen > 50) {
        std::vector<double> dist, param;
        std::string text;
        if (distance::composite::MLCompositeDist(d.sSeq, lNumSeq, d.lSeqLen, distance::composite::CompositeModel::F84,
                                                 dist, text, false, 100, 100, &param) &&
            !param.empty()) {
            s.w.dKappa = param[0];
            s.dDistMat = numeric::DistMatrix(d.sSeqName, dist);
            s.bVarRateAvailable = true;
        }
    }
}

DNAMLRunEnd RunDNAMLPlus(DNAMLPlusState& s, const DNAMLPlusChoice& c, ProgressSink* bar) {
    s.sReport.clear();
    if (!ReadGridFrequencies(c.freqCells, s.w.dblFreq) || !ReadAlpha(s, c)) return DNAMLRunEnd::Refused;
    if (s.bResample) {
        if (!RunResampling(s, c, bar)) return DNAMLRunEnd::Refused;
    } else if (s.iRunMode == 1) {
        const bool getAnc = c.bGetAnc;
        s.w.bUseBranchLen = c.bUseBranch;
        std::string userTrees = s.sUserTree;
        bool rootsChosen = false;
        if (c.bClock && !RootUserTreesForClock(s, c, userTrees, rootsChosen)) return DNAMLRunEnd::Refused;
        Fit f;
        if (!Evaluate(s, c, userTrees, s.lNumUserTree, c.bUseBranch, getAnc, s.w.dKappa, f))
            return DNAMLRunEnd::Refused;
        s.bGetAnc = getAnc;
        if (!getAnc && s.lNumUserTree > 1) CompareTrees(f.fit, s.lNumUserTree);
        if (!getAnc) {
            std::string table;
            if (s.lNumUserTree > 1) {
                if (host().message("Tree " + std::to_string(f.fit.lBestTree + 1) + " is the best. Display the best tree?",
                                   MsgButtons::YesNo) == MsgResult::Yes)
                    ShowBest(f);
            } else {
                table = SiteTable(f.fit, 1);
                ShowBest(f);
            }
            DNAMLPlusReportSettings settings = Settings(s, c);
            settings.bRootsChosen = rootsChosen;
            s.sReport = PlusUserTreeReport(settings, f.trees, f.fit.sParamText, table);
        }
    } else {
        const bool partial = s.iRunMode == 2;
        std::string trees;
        std::int32_t nTree = 0;
        if (!Search(s, c, partial, trees, nTree)) return DNAMLRunEnd::Refused;
        // baseml's kappa of HKY85 is twice F84's ratio plus one.
        const double kappa = SubModelNumber(c.modelIndex) == 4 ? 2.0 * s.w.dKappa + 1.0 : s.w.dKappa;
        Fit f;
        if (!Evaluate(s, c, trees, nTree, !partial && c.bUseBranch, false, kappa, f)) return DNAMLRunEnd::Refused;
        if (nTree > 1) CompareTrees(f.fit, nTree);
        ShowBest(f);
        const std::string table = c.bDetailed ? SiteTable(f.fit, nTree) : "";
        s.sReport = PlusSearchReport(Settings(s, c), partial, f.trees, f.fit.sParamText, table, s.sOTUName);
    }
    s.sReport += kCrLf + kCrLf;
    s.bDone = true;
    return DNAMLRunEnd::Done;
}

std::string DNAMLPlusOutput(const DNAMLPlusState& s) { return s.sReport + kCrLf + kCrLf + kDNAMLPlusCredit; }

}  // namespace korvi::phylo

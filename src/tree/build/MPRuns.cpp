#include "tree/build/MPRuns.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <span>

#include "foundation/CancelRequest.h"
#include "foundation/CatchError.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/KoSortRank.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/Random.h"
#include "foundation/StrUtil.h"
#include "foundation/WinAPI.h"
#include "numeric/StatDistr.h"
#include "stats/MathStat.h"
#include "tree/build/DNAParsDLL.h"
#include "tree/build/KORVIDLL.h"
#include "tree/build/MPBlocks.h"
#include "tree/build/Resample.h"
#include "tree/model/ListTree.h"
#include "tree/model/MyNode.h"
#include "tree/model/NHTreeRead.h"
#include "tree/model/Phylogeny.h"
#include "tree/model/Topology.h"
#include "tree/model/TreeText.h"

namespace korvi::tree {

namespace fs = std::filesystem;

namespace {

constexpr double kMaxSNKRows = 100000;

std::string Rule(char c, int width) { return std::string(static_cast<std::size_t>(width), c) + kCrLf; }

void Tell(const std::string& text, const std::string& title = "KORVI", MsgIcon icon = MsgIcon::None) {
    host().message(text, MsgButtons::OK, icon, title);
}

std::vector<std::string> Placeholders(std::int32_t n) {
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < n; ++i) names.push_back(sTmpNamePrefix() + std::to_string(i));
    return names;
}

// The library's outgroup option: -1 when the outgroup is not the first sequence.
std::int32_t LibraryOutgroupOpt(std::int16_t iOutGroupOpt) { return iOutGroupOpt != 0 ? -1 : 0; }

// The trees a search left at the start of the block: text of `textLength`
// characters, one tree of `treeLength` characters after another.
struct FoundTrees {
    std::int32_t result = 0;
    std::string text;
    std::int32_t count = 0;
    double length = 0;
    std::size_t treeLength() const { return text.find(';') + 1; }
    std::string tree(std::size_t k) const { return text.substr(k * treeLength(), treeLength()); }
};

FoundTrees Search(std::string block, const std::vector<std::string>& placeholders, std::int32_t n, std::int32_t L,
                  std::int16_t iOutGroupOpt, std::int16_t iOutGroupNum, std::int16_t iJumble,
                  std::int16_t iNumJumble, std::span<std::int32_t> siteSteps, std::int32_t showProgress) {
    FoundTrees found;
    std::int32_t textLength = 0;
    found.result = DNAParsDLLWithProgress(LibraryOutgroupOpt(iOutGroupOpt), iOutGroupNum, iJumble, iNumJumble, block,
                                          MakeNameBlock(placeholders, n, kDNAParsNameWidth), n, L, 0, "", {}, {}, {}, {},
                                          siteSteps.empty() ? 0 : 1, siteSteps, found.length, found.count,
                                          textLength, showProgress);
    if (found.result == 0 && found.count > 0) found.text = block.substr(0, static_cast<std::size_t>(textLength));
    return found;
}

std::string WithLineFeeds(std::string text) {
    for (std::size_t at = 0; (at = text.find(';', at)) != std::string::npos; at += 2) text.insert(at + 1, "\n");
    return text;
}

std::string NamedTrees(std::string text, const std::vector<std::string>& names) {
    std::vector<std::string> shown = names;
    ReplaceIndexByOTUName(static_cast<std::int32_t>(names.size()), text, shown, true, -1, sTmpNamePrefix());
    return text;
}

// The extended-majority-rule consensus of the trees in `trees` (placeholder
// names), rooted on the outgroup, with the sequences' names.
std::string Consensus(const std::string& trees, std::int32_t count, std::int16_t iOutGroupNum,
                      const std::vector<std::string>& names) {
    const std::int32_t n = static_cast<std::int32_t>(names.size());
    const std::vector<std::string> placeholders = Placeholders(n);
    std::string consensus;
    {
        PrivateFolder folder;
        WriteTextFile(folder / "infile", trees);
        const std::int32_t ordinal = GetOutgroupOrdinal(iOutGroupNum - 1, trees, placeholders, n);
        consensus = ConsenseTreeFile(folder / "infile", ordinal, true, count, &placeholders, n);
    }
    return consensus.empty() ? consensus : NamedTrees(consensus, names);
}

void ShowConsensus(std::string consensus) {
    MarkCladeSupport(consensus);
    host().showTree(TreeShowRequest{consensus, "Consensus tree", 2, true, false});
}

std::string OneSetHeader() {
    return "Phylogenetic analysis with the maximum-parsimony method" + kCrLf + kCrLf +
           "This is not a 'branch and bound' search and may not find all most" + kCrLf + "parsimonious trees." +
           kCrLf + kCrLf;
}

void TellNoTree() {
    Tell("The parsimony search produced no tree.", "Maximum parsimony", MsgIcon::Exclamation);
}

std::string IndexLines(const MPSequences& SeqIn, const std::vector<std::int32_t>& siteSteps) {
    double CI = 0, RI = 0, RC = 0;
    std::int32_t informative = 0;
    const std::vector<std::uint8_t> sites = MakeSiteMatrix(SeqIn.sSeq, SeqIn.lNumSeq, SeqIn.lSeqLen);
    if (StoppedOnError({errnum::DivisionByZero}, [&] {
            ComputeSiteIndices(sites, SeqIn.lNumSeq, SeqIn.lSeqLen, siteSteps, CI, RI, RC, informative);
        }))
        return "# of informative sites = " + std::to_string(informative) + kCrLf +
               "CI, RI and RC are not defined without parsimony-informative sites." + kCrLf;
    return "# of informative sites = " + std::to_string(informative) + kCrLf + "Consistency Index (CI) = " +
           FormatFixed(CI, 4) + kCrLf + "Retension Index (RI)   = " + FormatFixed(RI, 4) + kCrLf +
           "Rescaled CI (RC)       = " + FormatFixed(RC, 4) + kCrLf;
}

std::string SeveralTreesReport(const FoundTrees& found, const std::string& T) {
    const std::string N = std::to_string(found.count);
    host().message(N + " most parsimonious trees found. These trees will be saved and the first tree will be displayed.");
    const std::string path = FileDialogPick("Save trees", "nhm", 2, "", "");
    // A save given up after its error box leaves the trees in the report alone.
    if (!path.empty() && GuardStep([&] { ReplaceTextFile(path, T); }) == StepResult::Done) {
        return OneSetHeader() + kCrLf + kCrLf + N + " most parsimonious trees, with " + PlainNumberText(found.length) +
               " steps, were found:" + kCrLf + T + kCrLf + kCrLf;
    }
    return OneSetHeader() + kCrLf + kCrLf + N + " most parsimonious trees found:" + kCrLf + kCrLf + T + kCrLf + kCrLf +
           "These trees have not been saved." + kCrLf;
}

// ---- pooling the trees of many data sets ---------------------------------------

// Every data set adds a weight of 1: its one tree, or two of its trees
// (chosen at random among more) with weight one half each.
void PoolTrees(const FoundTrees& found, std::string& pool, std::int32_t& count) {
    if (found.result != 0 || found.count == 0) return;
    if (found.count == 1) {
        pool += found.tree(0) + "\n";
        ++count;
        return;
    }
    std::size_t k1 = 0, k2 = 1;
    if (found.count > 2) {
        k1 = static_cast<std::size_t>(Random::global().uniform() * found.count);
        do k2 = static_cast<std::size_t>(Random::global().uniform() * found.count);
        while (k2 == k1);
    }
    for (const std::size_t k : {k1, k2}) {
        std::string tree = found.tree(k);
        tree.insert(tree.size() - 1, "[0.5]");
        pool += tree + "\n";
    }
    count += 2;
}

std::string ManySetsHeader(std::int16_t iJumble, const std::string& outgroup) {
    return std::string("Input order randomized: ") + (iJumble != 0 ? "Yes." : "No.") + kCrLf + "Outgroup: " + outgroup +
           kCrLf;
}

const std::string kOneOrMore = "Note that one data set produces one OR MORE equally" + kCrLf + "parsimonious trees." +
                               kCrLf + kCrLf;

// The consensus of the pooled trees into the report; false (user told) when
// no data set gave a tree.
bool ReportConsensus(const std::string& pool, std::int32_t count, std::int32_t sets, std::int16_t iOutGroupNum,
                     const std::vector<std::string>& names, std::string& report) {
    if (count == 0) {
        TellNoTree();
        return false;
    }
    const std::string consensus = Consensus(pool, count, iOutGroupNum, names);
    if (consensus.empty()) return false;
    report += kCrLf + kCrLf + "Majority-rule and strict consensus tree from " + std::to_string(sets) + " data sets." +
              kCrLf + kCrLf + consensus;
    ShowConsensus(consensus);
    return true;
}

// ---- the tree tests ----------------------------------------------------------------

std::string ProbText(double p) {
    if (p < 0.001) return "  < 0.001";
    if (p > 0.5) return "    > 0.5";
    return FormatNumFixed(p, 9, 4);
}

// Trees of a user-tree text: rooted, and each holding every name once.
std::string CheckUserTrees(const std::string& text, const std::vector<std::string>& names) {
    std::size_t start = 0;
    int number = 0;
    for (std::size_t end; (end = text.find(';', start)) != std::string::npos; start = end + 1) {
        const std::string tree = text.substr(start, end - start + 1);
        ++number;
        if (!IsRootedTree(tree)) return "The trees are unrooted. DNAMP takes only rooted trees.";
        std::unique_ptr<MyNode> root;
        std::string error;
        bool parsed = false;
        if (const auto failed = CatchRunError([&] { parsed = ParseNHTreeText(tree, root, error); }))
            return failed->description;
        if (!parsed) return error;
        std::vector<std::string> tips;
        std::int32_t count = 0;
        bool rooted = false;
        GetTreeOTUNames(tree, tips, count, rooted);
        std::vector<std::string> sorted = tips, want = names;
        std::sort(sorted.begin(), sorted.end());
        std::sort(want.begin(), want.end());
        if (sorted != want)
            return "Every tree must hold each sequence name exactly once; tree " + std::to_string(number) +
                   " of the file does not.";
    }
    return {};
}

}  // namespace

std::int16_t DefaultNumJumble(std::int32_t n) {
    if (n < 10) return 2;
    if (n < 20) return 3;
    return static_cast<std::int16_t>(std::min<std::int32_t>((n - 20) / 10 + 3, 32767));
}

void RunMPOneSet(const MPSequences& SeqIn, std::int16_t iOutGroupOpt, std::int16_t iOutGroupNum,
                 std::int16_t iJumble, std::int16_t iNumJumble, bool bTreeOnly, std::string& sTree,
                 MPRunState& state) {
    const std::int32_t n = SeqIn.lNumSeq, L = SeqIn.lSeqLen;
    const std::vector<std::string> placeholders = Placeholders(n);
    std::vector<std::int32_t> siteSteps(static_cast<std::size_t>(std::max(L, 1)), 0);
    std::string block = MakeSeqBlock(SeqIn.sSeq, n, L);
    if (L < 10) block.append(100, ' ');
    const FoundTrees found =
        Search(block, placeholders, n, L, iOutGroupOpt, iOutGroupNum, iJumble, iNumJumble, siteSteps, 1);
    if (found.count == 0) {
        TellNoTree();
        return;
    }
    const std::string P = WithLineFeeds(found.text);
    const std::string T = NamedTrees(P, SeqIn.sSeqName);
    if (bTreeOnly) {
        sTree = T;
        state.bRunDone = true;
        return;
    }
    std::string R;
    const std::string firstTree = T.substr(0, T.find(';') + 1);
    if (found.count > 1) {
        state.bMultTreeOut = true;
        R = SeveralTreesReport(found, T);
        host().showTree(TreeShowRequest{firstTree, "Most parsimonious tree", 0, true, false});
        if (found.count > 10 &&
            host().message("Do you wish to generate a consensus tree out of the " + std::to_string(found.count) +
                               " equally parsimonious trees?",
                           MsgButtons::YesNo) == MsgResult::Yes) {
            const std::string consensus = Consensus(P, found.count, iOutGroupNum, SeqIn.sSeqName);
            if (!consensus.empty()) ShowConsensus(consensus);
        }
    } else {
        R = OneSetHeader() + "One most parsimonious tree, with " + PlainNumberText(found.length) +
            " steps, was found:" + kCrLf + kCrLf + T + kCrLf + kCrLf + IndexLines(SeqIn, siteSteps);
        host().showTree(TreeShowRequest{firstTree, "Most parsimonious tree", 0, true, false});
    }
    state.sReportText = R;
    state.bRunDone = true;
}

void RunMPResampled(const MPSequences& SeqIn, std::int16_t iOutGroupOpt, std::int16_t iOutGroupNum,
                    std::int16_t iJumble, std::int16_t iNumJumble, std::int16_t iBoot1Jack2,
                    std::int16_t iNumDataSet, MPRunState& state, ProgressSink* ProgressBar1) {
    const std::int32_t n = SeqIn.lNumSeq, L = SeqIn.lSeqLen;
    if (iBoot1Jack2 != 1 && L < 2) {
        Tell("The delete-half jackknife needs at least two sites.", "Maximum parsimony", MsgIcon::Information);
        return;
    }
    std::string report = "Phylogenetic analysis using the maximum parsimony methods" + kCrLf + kCrLf +
                         ManySetsHeader(iJumble, SeqIn.sSeqName.at(static_cast<std::size_t>(iOutGroupNum - 1))) +
                         "Resampling method: ";
    if (iBoot1Jack2 == 1)
        report += "Bootstrap. " + std::to_string(iNumDataSet) + " sets of data generated." + kCrLf + kOneOrMore;
    else
        report += "Delete-half jackknife. " + std::to_string(iNumDataSet) + " sets of data generated." + kCrLf;

    ProgressSink& progress = ProgressBar1 ? *ProgressBar1 : host().progress();
    progress.setRange(1, iNumDataSet);
    const std::vector<std::string> placeholders = Placeholders(n);
    std::vector<std::string> replicate;
    std::string pool;
    std::int32_t count = 0;
    for (std::int32_t s = 1; s <= iNumDataSet; ++s) {
        ThrowIfCancelled("RunMPResampled");
        std::int32_t length = L;
        if (iBoot1Jack2 == 1)
            BootstrapSites(SeqIn.sSeq, n, L, replicate, false);
        else
            JackknifeSites(SeqIn.sSeq, n, length, replicate, false);
        PoolTrees(Search(MakeSeqBlockFromBytes(replicate, n, length), placeholders, n, length, iOutGroupOpt,
                         iOutGroupNum, iJumble, iNumJumble, {}, 0),
                  pool, count);
        progress.setValue(s);
    }
    progress.setValue(1);
    if (!ReportConsensus(pool, count, iNumDataSet, iOutGroupNum, SeqIn.sSeqName, report)) return;
    state.sReportText = report;
    state.bRunDone = true;
}

void RunMPMultSet(const MPDataSets& sets, std::int16_t iOutGroupOpt, std::int16_t iOutGroupNum, std::int16_t iJumble,
                  std::int16_t iNumJumble, MPRunState& state, ProgressSink* ProgressBar1) {
    const std::int32_t n = static_cast<std::int32_t>(sets.names.size());
    const std::int32_t numSets = static_cast<std::int32_t>(sets.sets.size());
    std::string report = "Phylogenetic analysis using the maximum parsimony methods on " + std::to_string(numSets) +
                         " of aligned sequences" + kCrLf + kCrLf +
                         ManySetsHeader(iJumble, sets.names.at(static_cast<std::size_t>(iOutGroupNum - 1))) +
                         kOneOrMore;
    ProgressSink& progress = ProgressBar1 ? *ProgressBar1 : host().progress();
    progress.setRange(0, numSets);
    const std::vector<std::string> placeholders = Placeholders(n);
    std::string pool;
    std::int32_t count = 0;
    for (std::int32_t s = 0; s < numSets; ++s) {
        ThrowIfCancelled("RunMPMultSet");
        const std::int32_t L = sets.lengths.at(static_cast<std::size_t>(s));
        PoolTrees(Search(MakeSeqBlock(sets.sets[static_cast<std::size_t>(s)], n, L), placeholders, n, L, iOutGroupOpt,
                         iOutGroupNum, iJumble, iNumJumble, {}, 0),
                  pool, count);
        progress.setValue(s);
    }
    progress.setValue(0);
    if (!ReportConsensus(pool, count, numSets, iOutGroupNum, sets.names, report)) return;
    report += kCrLf + kCrLf + "Raw tree output from MP:" + kCrLf + NamedTrees(pool, sets.names);
    state.sReportText = report;
    state.bRunDone = true;
}

void RunMPUserTrees(const MPSequences& SeqIn, std::int16_t iOutGroupOpt, std::int16_t iOutGroupNum,
                    const std::string& sUserTreeFile, std::int32_t lNumUserTree, MPRunState& state) {
    const std::int32_t n = SeqIn.lNumSeq, L = SeqIn.lSeqLen, m = lNumUserTree;
    const std::size_t trees = static_cast<std::size_t>(std::max(m, 0));
    std::vector<double> TreeSteps(trees), StepDiff(trees), StepDiffSE(trees), StepDiffZ(trees);
    std::vector<std::int32_t> siteSteps(static_cast<std::size_t>(std::max(L, 1)), 0);
    std::string block = MakeSeqBlock(SeqIn.sSeq, n, L);
    if (L < 10) block.append(static_cast<std::size_t>(n) * 10, ' ');
    double length = 0;
    std::int32_t scored = 0, textLength = 0;
    const std::int32_t result = DNAParsDLLWithProgress(
        LibraryOutgroupOpt(iOutGroupOpt), iOutGroupNum, 0, 1, block, MakeNameBlock(Placeholders(n), n, kDNAParsNameWidth), n,
        L, 1, sUserTreeFile, StepDiffSE, StepDiffZ, StepDiff, TreeSteps, 1, siteSteps, length, scored, textLength, 0);
    std::string F = GetFileText(sUserTreeFile);
    std::error_code ignored;
    fs::remove(sUserTreeFile, ignored);
    if (result != 0) {
        Tell("The user trees could not be evaluated: the file must give the number of trees on its first line, and "
             "every tree must hold each sequence exactly once.",
             "Error!", MsgIcon::Exclamation);
        return;
    }
    F = NamedTrees(F, SeqIn.sSeqName);
    std::string R = "Phylogenetic analysis using the maximum-parsimony method" + kCrLf + kCrLf + "Evaluating " +
                    std::to_string(m) + " user trees." + kCrLf + std::to_string(m) + " ROOTED trees evaluated:" +
                    kCrLf + F;
    if (m == 1) {
        R += kCrLf + kCrLf + "Tree length = " + PlainNumberText(length) + kCrLf;
    } else {
        std::string text;
        if (m == 2)
            TempletonTest(TreeSteps, StepDiff, StepDiffSE, StepDiffZ, m, text);
        else
            SNKTest(TreeSteps, StepDiffSE, m, text);
        R += kCrLf + kCrLf + text + kCrLf;
    }
    state.sReportText = R;
    state.bMultTreeOut = m > 1;
    state.bRunDone = true;
}

void TempletonTest(std::vector<double>& TreeSteps, std::vector<double>& StepDiff, std::vector<double>& StepDiffSE,
                   std::vector<double>& StepDiffZ, std::int32_t lNumTree, std::string& sText) {
    std::vector<std::int32_t> number(static_cast<std::size_t>(lNumTree));
    for (std::int32_t k = 0; k < lNumTree; ++k) number[static_cast<std::size_t>(k)] = k + 1;
    QuickSortKeyed4(TreeSteps, StepDiff, StepDiffSE, StepDiffZ, number, 0, lNumTree - 1);
    sText = Rule('=', 62) + "Performing the Templeton test (Templeton 1983, Kishino and Hasegawa 1989):" + kCrLf +
            "Note: This test does not control for experimentwise error rate" + kCrLf +
            "and is valid only when two topologies are compared." + kCrLf +
            "Prob(i)-the probability of tree i being as good as" + kCrLf + "        the best tree, i.e., tree " +
            std::to_string(number[0]) + kCrLf + Rule('=', 62) +
            "Tree     Step(i)  Step(i)-Min  Std Err(i)       z(i)  Prob(i)" + kCrLf;
    sText += FormatNumFixed(number[0], 4, 0) + FormatNumFixed(TreeSteps[0], 12, 0) + "  <--Best." + kCrLf;
    for (std::size_t i = 1; i < number.size(); ++i)
        sText += FormatNumFixed(number[i], 4, 0) + FormatNumFixed(TreeSteps[i], 12, 0) +
                 FormatNumFixed(StepDiff[i], 13, 0) + FormatNumFixed(StepDiffSE[i], 12, 4) +
                 FormatNumFixed(StepDiffZ[i], 11, 4) + FormatNumFixed(numeric::NormalTailProb(StepDiffZ[i], false), 9, 4) +
                 kCrLf;
    sText += Rule('=', 62);
}

void SNKTest(std::vector<double>& TreeSteps, std::vector<double>& StepDiffSE, std::int32_t lNumTree,
             std::string& sText) {
    const std::size_t m = static_cast<std::size_t>(lNumTree);
    std::vector<std::int32_t> number(m);
    for (std::size_t k = 0; k < m; ++k) number[k] = static_cast<std::int32_t>(k + 1);
    QuickSortKeyed2(TreeSteps, StepDiffSE, number, 0, lNumTree - 1);
    sText = Rule('=', 62) + "Performing Student-Newman-Keuls test for multiple comparisons." + kCrLf + kCrLf +
            "Ranked tree lengths (i.e., number of steps):" + kCrLf + Rule('=', 44) + "Tree     NumStep" + kCrLf;
    for (std::size_t k = 0; k < m; ++k)
        sText += FormatNumFixed(number[k], 4, 0) + FormatNumFixed(TreeSteps[k], 12, 0) + (k == 0 ? " <=== Best" : "") +
                 kCrLf;
    sText += Rule('=', 44);
    double E = 0;
    for (std::size_t k = 1; k < m; ++k) E += StepDiffSE[k];
    E /= static_cast<double>(m - 1);
    sText += "Mean Std. Err. = " + FormatNumFixed(E, 6, 4) + kCrLf;
    if (E == 0) {
        // Trees that differ from the best one at no site, or by the same steps
        // at every site, leave no spread to scale the differences by.
        sText += kCrLf + "The standard errors are all 0, so the SNK test cannot be performed." + kCrLf;
        return;
    }
    sText += kCrLf + "Details of the SNK test:" + kCrLf + kCrLf + "Prob(i)-the probability of tree i being as good as" +
             kCrLf + "        the best tree, i.e., tree " + std::to_string(number[0]) + kCrLf +
             "k(i)   -the number of means falling within the range" + kCrLf +
             "        between Step(i) and MinStep, including" + kCrLf + "        Step(i) and MinStep." + kCrLf +
             Rule('=', 62) + "Tree           DiffStep(i)       q(i)   k  Prob(i)" + kCrLf;
    // Every pair of many trees would be a table of billions of rows: then
    // each tree is compared with the best one only.
    const bool allPairs = static_cast<double>(m) * static_cast<double>(m - 1) / 2 <= kMaxSNKRows;
    for (std::size_t a = 0; a + 1 < m && (allPairs || a == 0); ++a)
        for (std::size_t b = a + 1; b < m; ++b) {
            const int k = static_cast<int>(b - a + 1);
            const double q = (TreeSteps[b] - TreeSteps[a]) / E;
            sText += PadFixed(std::to_string(number[a]) + " vs. " + std::to_string(number[b]), 14, true) +
                     FormatNumFixed(TreeSteps[b] - TreeSteps[a], 13, 0) + FormatNumFixed(q, 11, 4) +
                     FormatNumFixed(k, 4, 0) + ProbText(stats::GetqProb(k, q)) + kCrLf;
        }
    if (!allPairs)
        sText += "(" + std::to_string(m) + " trees make too many pairs: only the comparisons with the best tree are "
                 "listed.)" + kCrLf;
}

bool PrepareUserTreeFile(const std::string& path, const MPSequences& SeqIn, std::string& sUserTreeFile,
                         std::int32_t& lNumUserTree) {
    std::string text = TrimBlanks(FileTreesText(ReadTreeFileText(path)));
    text.erase(0, text.find('('));
    const std::size_t bracket = text.find('[');
    if (bracket != std::string::npos)
        text = StripTreeComments(text, bracket);
    else
        RemoveChars(text, " ");
    RemoveChars(text, "\r\n\t");
    const std::vector<std::string> names(SeqIn.sSeqName.begin(), SeqIn.sSeqName.begin() + SeqIn.lNumSeq);
    std::vector<std::string> shown = names;
    std::string probe = text;
    ReplaceOTUNameByIndex(probe, shown, SeqIn.lNumSeq, true, sTmpNamePrefix());
    const std::string problem = CheckUserTrees(probe, Placeholders(SeqIn.lNumSeq));
    if (!problem.empty()) {
        Tell(problem, "Error!", MsgIcon::Information);
        return false;
    }
    lNumUserTree = stats::CountSubstring(probe, ";");
    std::string folder, prefix;
    sUserTreeFile = GetTempFileNameEx(folder, prefix);
    WriteTextFile(sUserTreeFile, std::to_string(lNumUserTree) + "\n" + WithLineFeeds(probe));
    return true;
}

bool PrepareAllTreesFile(const MPSequences& SeqIn, const std::string& sDataFile, std::string& sUserTreeFile,
                         std::int32_t& lNumUserTree) {
    const std::int32_t n = SeqIn.lNumSeq;
    const double count = CountRootedTrees(n);
    const std::string countText = PlainNumberText(count);
    if (n >= 10) {
        Tell("You have " + std::to_string(n) + " OTUs and " + countText +
                 " rooted trees. It is impossible for KORVI to evaluate so many trees within a reasonable period. "
                 "Please delete a few species that are not particularly important to your phylogenetic analysis.",
             "Sorry");
        return false;
    }
    if (n >= 8 && host().message("There are " + countText +
                                     " possible rooted trees. Do you wish to evaluate all of them?",
                                 MsgButtons::YesNo, MsgIcon::Question, "Warning!") != MsgResult::Yes)
        return false;
    std::string path;
    if (sDataFile.empty()) {
        std::string folder, prefix;
        path = GetTempFileNameEx(folder, prefix);
    } else {
        path = fs::path(sDataFile).replace_extension(".nhm").string();
        if (fs::exists(path) &&
            host().message("The file " + path + " already exists. Do you want to replace it with all possible trees?",
                           MsgButtons::YesNo, MsgIcon::Question, "Warning!") != MsgResult::Yes)
            return false;
    }
    std::string trees;
    ListTrees(n, TreeKind::Rooted, count, trees);
    if (trees.empty()) return false;
    ExpandCompactTree(trees);
    // The listing names OTU k "S" + k; the user-tree run knows them by their placeholders.
    ReplaceIndexedLabels(Placeholders(n), "S", n, trees);
    lNumUserTree = static_cast<std::int32_t>(count);
    ReplaceTextFile(path, std::to_string(lNumUserTree) + "\n" + trees);
    sUserTreeFile = path;
    return true;
}

bool EvalOne(const std::vector<std::string>& sSeq, const std::vector<std::string>& sName, std::int32_t lNumSeq,
             std::int32_t lSeqLen, std::int32_t OutGroupOpt, std::int32_t OutGroupNum, const std::string& sTree,
             double& NumStep, double& CI, double& RI, double& RC) {
    const std::vector<std::string> placeholders = Placeholders(lNumSeq);
    std::string block = MakeSeqBlock(sSeq, lNumSeq, lSeqLen);
    if (lSeqLen < 10) block.append(static_cast<std::size_t>(lNumSeq) * 10, ' ');
    std::string tree = sTree;
    std::vector<std::string> names = sName;
    ReplaceOTUNameByIndex(tree, names, lNumSeq, true, sTmpNamePrefix());
    std::vector<std::int32_t> siteSteps(static_cast<std::size_t>(std::max(lSeqLen, 1)), 0);
    double se = 0, z = 0, diff = 0, steps = 0;
    std::int32_t count = 0, textLength = 0, result = 0;
    {
        PrivateFolder folder;
        WriteTextFile(folder / "tree", "1\n" + tree);
        result = DNAParsDLLWithProgress(OutGroupOpt != 0 ? -1 : 0, OutGroupNum, 0, 1, block,
                                        MakeNameBlock(placeholders, lNumSeq, kDNAParsNameWidth), lNumSeq, lSeqLen, 1,
                                        folder / "tree", {&se, 1}, {&z, 1}, {&diff, 1}, {&steps, 1}, 1, siteSteps,
                                        NumStep, count, textLength, 0);
    }
    if (result != 0) {
        Tell("The tree cannot be evaluated: it must hold each of the " + std::to_string(lNumSeq) +
                 " sequences exactly once.",
             "Tree evaluation", MsgIcon::Information);
        return false;
    }
    std::int32_t informative = 0;
    if (StoppedOnError({errnum::DivisionByZero}, [&] {
            ComputeSiteIndices(MakeSiteMatrix(sSeq, lNumSeq, lSeqLen), lNumSeq, lSeqLen, siteSteps, CI, RI, RC,
                               informative);
        })) {
        Tell("The tree is " + PlainNumberText(NumStep) +
                 " steps long, but CI, RI and RC are not defined: no site is parsimony-informative.",
             "Tree evaluation", MsgIcon::Information);
        return false;
    }
    return true;
}

}  // namespace korvi::tree

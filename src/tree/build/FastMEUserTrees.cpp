/*
 * Runs the minimum-evolution library once per user tree and turns the results into a text report.
 * Both entry points hand a callback to one shared loop, which hides the OTU names behind
 * placeholders, supplies buffers and collects the returned trees; the names come back only after
 * the loop. Without swapping, the callback also measures how far the path lengths in each fitted
 * tree lie from the input distances, and the variances go to an F test or Bartlett's test. With
 * swapping, the collected trees yield a consensus, shown through the host and added to the report.
 */
#include "tree/build/FastMEUserTrees.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/FileUtil.h"
#include "foundation/CancelRequest.h"
#include "foundation/HostRequests.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "stats/VarianceTests.h"
#include "tree/build/DistTreeReport.h"
#include "tree/build/FastMEDriver.h"
#include "tree/build/KORVIDLL.h"
#include "tree/build/mktree2.h"
#include "tree/model/Phylogeny.h"

namespace korvi::tree {

namespace {


const char* const kNoSwapClosing[] = {
    "KORVI consequently evaluated the relative statistical support for alternative",
    "topologies. Evaluating each topology leads to a reconstituted distance matrix",
    "which is then compared with the input distance matrix. The best tree is the one",
    "with the smallest difference between the two.",
};

const char* const kSwapExplanation[] = {
    "Such a selection is useful when you want to know how effective the branch-swapping",
    "implemented in FastME. If the swapping is exhaustive, and consequently the entire ",
    "tree space has been explored, then all different initial trees will end up with",
    "the same tree and you will have high values (in %) in the consensus tree. You should",
    "be realistic and not expect the nearest neighbor interchange to explore the tree",
    "space exhaustively. However, you will be pleasantly surprised by the effectiveness",
    "of the swapping algorithm.",
};

template <std::size_t N>
std::string Lines(const char* const (&lines)[N]) {
    std::string text;
    for (const char* line : lines) text += std::string(line) + kCrLf;
    return text;
}

// Runs the library on each user tree in turn (its names hidden behind the
// placeholders); `call` returns the library's result for one tree and its
// buffers. The trees that came back are collected, each ended by ";" and LF.
template <class Call>
int ForEachUserTree(const LibraryNames& library, const std::vector<std::string>& names, int n,
                    const std::vector<std::string>& sTree, int lNumTree, std::string& sMsg, ProgressSink* progress,
                    std::string& treeList, Call call) {
    if (progress) progress->setRange(0, lNumTree);
    int succeeded = 0;
    for (int i = 0; i < lNumTree; ++i) {
        ThrowIfCancelled("FastMEUserTrees");
        std::string tree = sTree.at(i);
        ReplaceOTUNameByIndex(tree, names, n, true, sTmpNamePrefix());
        // Both buffers start blank for each call, so nothing of the previous tree can stand behind
        // a shorter result.
        std::string buffer(library.treeBufferLength, ' ');
        sMsg.assign(2048, ' ');
        if (call(tree, buffer) != 0) {
            // For an all-blank buffer the search gives npos, and npos + 1 wraps to 0, so the whole
            // buffer is erased and nothing is added to the list.
            buffer.erase(buffer.find_last_not_of(' ') + 1);
            treeList += buffer;
            ++succeeded;
        }
        if (progress) progress->setValue(i);
    }
    // Trimming blanks leaves a NUL that ends a tree in place; as a line feed it separates that
    // tree from the next.
    std::replace(treeList.begin(), treeList.end(), '\0', '\n');
    if (progress) progress->setValue(0);
    return succeeded;
}

// The length of the path between every two leaves of the tree whose
// branches the node-distance matrix lists (finite entries off the diagonal).
// The path is the tree's one path between them, summed branch by branch: a
// shortest-path closure would take shortcuts over negative branch lengths,
// which least-squares fits produce.
std::vector<double> LeafPathLengths(const std::vector<double>& nodeDist, int d, int n) {
    // A branch is followed from a to b when cell (a, b) is finite, so the matrix has to list it in
    // both directions.
    std::vector<std::vector<std::pair<int, double>>> branches(d);
    for (int a = 0; a < d; ++a)
        for (int b = 0; b < d; ++b) {
            const double length = nodeDist[static_cast<std::size_t>(a) * d + b];
            if (a != b && std::isfinite(length)) branches[a].emplace_back(b, length);
        }
    std::vector<double> path(static_cast<std::size_t>(n) * n, 0.0);
    // One walk per leaf, the leaves being nodes 0 to n - 1. If leaves 0 and 1 hang on node 4 by
    // 0.3 and -0.1, the walk from 0 reaches node 4 at 0.3 and leaf 1 at 0.2.
    for (int from = 0; from < n; ++from) {
        std::vector<double> reach(d, 0.0);
        std::vector<bool> seen(d, false);
        std::vector<int> pending{from};
        seen[from] = true;
        while (!pending.empty()) {
            const int node = pending.back();
            pending.pop_back();
            for (const auto& [next, length] : branches[node])
                if (!seen[next]) {
                    seen[next] = true;
                    reach[next] = reach[node] + length;
                    pending.push_back(next);
                }
        }
        for (int to = 0; to < n; ++to) path[static_cast<std::size_t>(from) * n + to] = reach[to];
    }
    return path;
}

// The renaming is given copies of the list and the names, so the caller's stay as they are.
std::string TreesProduced(std::string treeList, int n, const std::vector<std::string>& names, int succeeded) {
    std::vector<std::string> shown = names;
    ReplaceIndexByOTUName(n, treeList, shown, true, succeeded, sTmpNamePrefix());
    return kCrLf + "Trees produced:" + kCrLf + treeList + kCrLf;
}

}  // namespace

// The result is true even when no tree could be evaluated; then the report alone tells it.
bool FastME1MatMultTreeNoSwap(const numeric::DistMatrix& DistMatCol, const std::vector<std::string>& sTree,
                              int lNumTree, int lTreeEval, std::string& sOut, std::string& sMsg,
                              ProgressSink* oProgress) {
    const int n = DistMatCol.count();
    // A binary tree fits its 2n - 3 branch lengths to the n(n - 1)/2
    // distances: (n - 2)(n - 3)/2 residual degrees of freedom.
    if (n <= 3)
        Refuse(errnum::DivisionByZero, "FastME1MatMultTreeNoSwap",
               std::to_string(n) +
                   " OTUs leave FastME's fit of a user tree no residual degree of freedom, so the fits of the trees "
                   "cannot be compared. Please use at least four sequences.");
    const std::vector<std::string>& sSeqName = DistMatCol.names();
    const LibraryNames library(n);
    sOut = "Phylogenetic analysis using the FastME method (" + FastMECitation() + ")." + kCrLf + kCrLf +
           "Number of user tree: " + std::to_string(lNumTree) + kCrLf + "Branch swapping: None" + kCrLf +
           "Branch evaluation: " + (lTreeEval == 1 ? "Balanced" : "OLS") + kCrLf;

    // A binary unrooted tree of n leaves has n - 2 inner nodes: 5 OTUs give 8 nodes and a matrix
    // of 64 cells.
    const int d = 2 * n - 2;
    const auto pairs = static_cast<long>(numeric::PairCount(n));
    std::vector<double> nodeDist(static_cast<std::size_t>(d) * d);
    // These two and fitDf get one entry per evaluated tree, in step, so that one index means the
    // same tree in the tests. A failed call returns before it stores anything.
    std::vector<double> fitVariance, treeLength;
    std::vector<long> fitDf;
    std::string treeList;
    const int succeeded = ForEachUserTree(
        library, sSeqName, n, sTree, lNumTree, sMsg, oProgress, treeList,
        [&](const std::string& tree, std::string& buffer) {
            double length = 0.0;
            const std::int32_t result =
                fastmeMainDllEval(library.nameList, DistMatCol.packed().data(), n, 0, tree,
                                  static_cast<std::int32_t>(tree.size()), 0, lTreeEval, sMsg, buffer,
                                  nodeDist.data(), length);
            if (result == 0) return result;
            // The first two cells come back with results instead of distances: cell 0 a number
            // that enters the degrees of freedom, cell 1 the tree length. Both must be read before
            // the cells are overwritten below.
            const double numPair = nodeDist[0];
            treeLength.push_back(nodeDist[1]);
            nodeDist[0] = 0;
            // Cell 1 is the pair of leaves 0 and 1, cell 2 that of leaves 0 and 2. With four or
            // more OTUs no branch joins two leaves, so the value of cell 2 suits cell 1 too; the
            // tree length left there would be taken for a branch.
            nodeDist[1] = nodeDist[2];
            const std::vector<double> path = LeafPathLengths(nodeDist, d, n);
            double sum = 0;
            for (int j = 1; j < n; ++j)
                for (int l = 0; l < j; ++l) {
                    const double diff = DistMatCol(j, l) - path[static_cast<std::size_t>(j) * n + l];
                    sum += diff * diff;
                }
            // With 5 OTUs there are 10 pairs; a 6 in cell 0 leaves 10 - 6 - 1 = 3, which agrees
            // with (5 - 2)(5 - 3)/2. Zero is refused because the sum is divided by it next.
            const long df = std::lround(pairs - numPair - 1);
            if (df == 0) RaiseError(errnum::DivisionByZero, "FastME1MatMultTreeNoSwap");
            fitDf.push_back(df);
            fitVariance.push_back(sum / df);
            return result;
        });

    sOut += TreesProduced(treeList, n, sSeqName, succeeded);
    const std::string closing = kCrLf + "You have 1 distance matrix and " +
                                std::to_string(succeeded == 2 ? 2 : lNumTree) +
                                " trees, and have chosen no branch-swapping." + kCrLf + Lines(kNoSwapClosing);
    // A comparison needs at least two variances: the F test takes exactly two, Bartlett's test
    // three or more.
    if (succeeded == 0) {
        sOut += "No tree has been successfully evaluated." + kCrLf;
    } else if (succeeded == 1) {
        sOut += "Only 1 tree has been successfully evaluated." + kCrLf;
    } else if (succeeded == 2) {
        stats::VarianceFTestReport(fitVariance, fitDf, sOut, "Tree", &treeLength, "Tree Length");
        sOut += closing;
    } else {
        std::string bartlett;
        stats::BartlettTest(fitVariance, fitDf, succeeded, bartlett, "Tree", &treeLength, "Tree Length");
        sOut += bartlett + closing;
    }
    return true;
}

// When no tree came back the report says so; when the consensus is empty the report holds just its
// heading lines.
bool FastME1MatMultTreeWithSwap(const numeric::DistMatrix& DistMatCol, int lOutgroup,
                                const std::vector<std::string>& sTree, int lNumTree, int lTreeEval, std::string& sOut,
                                std::string& sMsg, ProgressSink* oProgress) {
    const int n = DistMatCol.count();
    const std::vector<std::string>& sSeqName = DistMatCol.names();
    const LibraryNames library(n);
    sOut = "Initial tree: " + std::to_string(lNumTree) + " different initial trees." + kCrLf +
           "Branch swapping: Yes." + kCrLf + "Branch evaluation: " + (lTreeEval == 1 ? "balanced" : "OLS") + kCrLf;

    std::string treeList;
    const int succeeded = ForEachUserTree(
        library, sSeqName, n, sTree, lNumTree, sMsg, oProgress, treeList,
        [&](const std::string& tree, std::string& buffer) {
            double length = 0.0;
            return fastmeMainDll(library.nameList, DistMatCol.packed().data(), n, 0, tree,
                                 static_cast<std::int32_t>(tree.size()), 1, lTreeEval, sMsg, buffer, length);
        });
    if (succeeded == 0) {
        sOut += kCrLf + "No tree has been produced." + kCrLf;
        return false;
    }

    std::string consensus;
    {
        // The block bounds the life of the folder object: the consensus is already held in a
        // string when it is destroyed.
        PrivateFolder folder;
        WriteTextFile(folder / "infile", treeList);
        // The list still carries placeholders here, so the outgroup is looked up among them and
        // not among the OTU names.
        const std::int32_t outgroup = GetOutgroupOrdinal(lOutgroup, treeList, library.placeholders, n);
        consensus = ConsenseTreeFile(folder / "infile", outgroup, false, succeeded);
    }
    if (consensus.empty()) return false;
    std::vector<std::string> shown = sSeqName;
    ReplaceIndexByOTUName(n, consensus, shown, true, 1, sTmpNamePrefix());
    MarkCladeSupport(consensus);
    host().showTree(TreeShowRequest{consensus, "Consensus tree", 2, true, false});

    sOut += kCrLf + kCrLf + "Consensus tree:" + kCrLf + consensus + kCrLf + "Consensus tree rooted by " +
            sSeqName.at(lOutgroup) + kCrLf + "Values are in percentage." + kCrLf + kCrLf +
            "You have 1 distance matrix and " + std::to_string(lNumTree) +
            " trees, and have chosen the branch-swapping option." + kCrLf + Lines(kSwapExplanation) + kCrLf;
    return true;
}

}  // namespace korvi::tree

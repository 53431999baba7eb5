#include "tree/build/mUPGMA.h"

#include "foundation/RunError.h"
#include "tree/build/BuildInput.h"
#include "tree/build/ClusterMatrix.h"
#include "tree/build/JoinedTree.h"

namespace korvi::tree {

namespace {

constexpr double kDistanceLimit = 1e42;
constexpr int kMaxOTUs = 32767;

struct ClusterRows {
    std::vector<double> size;    // OTUs in the cluster
    std::vector<double> height;  // half the distance at which the cluster formed
    std::vector<int> node;
};

void MergePair(ClusterMatrix& dist, ClusterRows& rows, JoinedTree& tree, std::size_t i, std::size_t j,
               int newNode) {
    const double d = dist.get(i, j);
    const double lenI = d / 2 - rows.height[i];
    const double lenJ = d / 2 - rows.height[j];
    rows.height[i] += lenI;
    tree.attach(newNode, rows.node[i], lenI);
    tree.attach(newNode, rows.node[j], lenJ);
    rows.node[i] = newNode;

    const double sizeI = rows.size[i], sizeJ = rows.size[j];
    for (std::size_t x = 0; x < dist.rows(); ++x) {
        if (x == i || x == j || !dist.live(x)) continue;
        dist.set(i, x, (sizeJ * dist.get(j, x) + sizeI * dist.get(i, x)) / (sizeI + sizeJ));
    }
    rows.size[i] = sizeI + sizeJ;
    dist.kill(j);
    dist.compactIfSparse([&rows](std::size_t from, std::size_t to) {
        rows.size[to] = rows.size[from];
        rows.height[to] = rows.height[from];
        rows.node[to] = rows.node[from];
    });
}

}  // namespace

JoinedTree ClusterUPGMA(const numeric::Matrix& DistMat, int lNumOTU, bool bRandomOrder,
                        const std::vector<std::string>& sOTUName) {
    const int n = lNumOTU;
    if (n > kMaxOTUs) RaiseError(errnum::Overflow, "BuildUPGMATree");
    CheckTreeInput(DistMat, n, sOTUName, std::nullopt, 1, "BuildUPGMATree");

    const std::vector<int> order = ScanOrder(n, bRandomOrder);
    ClusterMatrix dist(DistMat, order);
    ClusterRows rows{std::vector<double>(order.size(), 1.0), std::vector<double>(order.size(), 0.0),
                     order};
    // UPGMA ranks pairs by the distance alone: the shared scan with factor 1
    // and zero row sums computes exactly W(a, b).
    const std::vector<double> noRowSums(order.size(), 0.0);

    JoinedTree tree(n, 2 * n - 1);
    for (int step = 0; step < n - 1; ++step) {
        std::size_t i = 0, j = 0;
        if (!dist.closestPair(1.0, noRowSums, kDistanceLimit, i, j)) dist.firstLivePair(i, j);
        MergePair(dist, rows, tree, i, j, n + step);
    }
    tree.setRoot(2 * n - 2);
    return tree;
}

void BuildUPGMATree(const numeric::Matrix& DistMat, int lNumOTU, bool bRandomOrder, double& dTreeLen,
                    std::string& sTree, const std::vector<std::string>& sOTUName, bool bNoBranch) {
    sTree.clear();
    dTreeLen = 0.0;
    const JoinedTree tree = ClusterUPGMA(DistMat, lNumOTU, bRandomOrder, sOTUName);
    sTree = tree.newick(sOTUName, bNoBranch ? JoinedTree::Lengths::None : JoinedTree::Lengths::Fixed5,
                        dTreeLen);
}

}  // namespace korvi::tree

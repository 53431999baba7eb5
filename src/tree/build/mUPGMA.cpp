#include "tree/build/mUPGMA.h"

#include "foundation/CancelRequest.h"
#include "foundation/RaiseError.h"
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
    // Each row's nearest earlier row and its distance. UPGMA ranks pairs by
    // distance alone, so the closest pair is the best of these, and a merge
    // only disturbs the rows that pointed at one of the two merged clusters.
    std::vector<std::size_t> nearest;
    std::vector<double> nearestDist;
};

void FindNearest(const ClusterMatrix& dist, ClusterRows& rows, std::size_t r) {
    rows.nearest[r] = dist.nearestBefore(r, rows.nearestDist[r]);
}

// The first pair met in scan order (later member, then earlier) among those
// at the smallest distance below the limit.
bool ClosestPair(const ClusterMatrix& dist, const ClusterRows& rows, std::size_t& a, std::size_t& b) {
    double best = kDistanceLimit;
    bool found = false;
    for (std::size_t r = 1; r < dist.rows(); ++r) {
        if (dist.live(r) && rows.nearestDist[r] < best) {
            best = rows.nearestDist[r];
            a = rows.nearest[r];
            b = r;
            found = true;
        }
    }
    return found;
}

// After rows i < j merged into i: row i is new throughout; a later row keeps
// its nearest row unless that was i or j, or the new distance to i beats it.
void UpdateNearest(const ClusterMatrix& dist, ClusterRows& rows, std::size_t i, std::size_t j) {
    FindNearest(dist, rows, i);
    for (std::size_t x = i + 1; x < dist.rows(); ++x) {
        if (!dist.live(x)) continue;
        if (rows.nearest[x] == i || rows.nearest[x] == j) {
            FindNearest(dist, rows, x);
            continue;
        }
        const double toI = dist.get(x, i);
        if (toI < rows.nearestDist[x] || (toI == rows.nearestDist[x] && i < rows.nearest[x])) {
            rows.nearestDist[x] = toI;
            rows.nearest[x] = i;
        }
    }
}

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
    const bool compacted = dist.compactIfSparse([&rows](std::size_t from, std::size_t to) {
        rows.size[to] = rows.size[from];
        rows.height[to] = rows.height[from];
        rows.node[to] = rows.node[from];
    });
    if (!compacted) {
        UpdateNearest(dist, rows, i, j);
        return;
    }
    // Row numbers moved: the cheapest correct answer is to look again.
    for (std::size_t r = 0; r < dist.rows(); ++r) FindNearest(dist, rows, r);
}

}  // namespace

JoinedTree ClusterUPGMA(const numeric::DistMatrix& DistMat, bool bRandomOrder) {
    const int n = DistMat.count();
    if (n > kMaxOTUs) RaiseError(errnum::Overflow, "BuildUPGMATree");
    CheckTreeInput(DistMat, std::nullopt, 1, "BuildUPGMATree");

    const std::vector<int> order = ScanOrder(n, bRandomOrder);
    ClusterMatrix dist(DistMat, order);
    ClusterRows rows{std::vector<double>(order.size(), 1.0), std::vector<double>(order.size(), 0.0),
                     order, std::vector<std::size_t>(order.size()), std::vector<double>(order.size())};
    for (std::size_t r = 0; r < dist.rows(); ++r) FindNearest(dist, rows, r);

    JoinedTree tree(n, 2 * n - 1);
    for (int step = 0; step < n - 1; ++step) {
        ThrowIfCancelled("BuildUPGMATree");
        std::size_t i = 0, j = 0;
        if (!ClosestPair(dist, rows, i, j)) dist.firstLivePair(i, j);
        MergePair(dist, rows, tree, i, j, n + step);
    }
    tree.setRoot(2 * n - 2);
    return tree;
}

void BuildUPGMATree(const numeric::DistMatrix& DistMat, bool bRandomOrder, bool bNoBranch, std::string& sTree,
                    double& dTreeLen) {
    sTree.clear();
    dTreeLen = 0.0;
    const JoinedTree tree = ClusterUPGMA(DistMat, bRandomOrder);
    sTree = tree.newick(DistMat.names(), bNoBranch ? JoinedTree::Lengths::None : JoinedTree::Lengths::Fixed5,
                        dTreeLen);
}

}  // namespace korvi::tree

#include "tree/build/MyNJ.h"

#include <algorithm>
#include <array>

#include "foundation/CancelRequest.h"
#include "tree/build/BuildInput.h"
#include "tree/build/ClusterMatrix.h"
#include "tree/build/JoinedTree.h"

namespace korvi::tree {

namespace {

constexpr double kCriterionLimit = 1e42;

// Per-row state of the joining, moved along when the matrix is compacted.
// The stored distances carry deferred corrections: every distance between
// two live rows x and y exceeds the standard one by K(x) + K(y), which shifts
// every pair's criterion by the same amount and is taken off the branch
// lengths, so no row has to be rewritten after a join.
struct JoinRows {
    std::vector<double> rowSum;      // R: sum of the row's distances to the live rows
    std::vector<double> correction;  // K: half the distance at which the row's cluster formed
    std::vector<int> node;           // the cluster's subtree
};

void JoinPair(ClusterMatrix& dist, JoinRows& rows, JoinedTree& tree, std::size_t i, std::size_t j,
              double h, int newNode) {
    const double d = dist.get(i, j);
    const double sumI = rows.rowSum[i], sumJ = rows.rowSum[j];
    const double u = (d + (sumI - d) / h - (sumJ - d) / h) * 0.5;
    tree.attach(newNode, rows.node[i], u - rows.correction[i]);
    tree.attach(newNode, rows.node[j], d - u - rows.correction[j]);
    rows.node[i] = newNode;
    rows.correction[i] = d * 0.5;

    double newSum = 0.0;
    for (std::size_t x = 0; x < dist.rows(); ++x) {
        if (x == i || x == j || !dist.live(x)) continue;
        const double toI = dist.get(i, x), toJ = dist.get(j, x);
        const double merged = (toI + toJ) * 0.5;
        dist.set(i, x, merged);
        rows.rowSum[x] += merged - toI - toJ;
        newSum += merged;
    }
    rows.rowSum[i] = newSum;
    rows.rowSum[j] = 0.0;
    dist.kill(j);
    dist.compactIfSparse([&rows](std::size_t from, std::size_t to) {
        rows.rowSum[to] = rows.rowSum[from];
        rows.correction[to] = rows.correction[from];
        rows.node[to] = rows.node[from];
    });
}

// The last three clusters hang from one node, in OTU-slot order.
void JoinLastThree(const ClusterMatrix& dist, const JoinRows& rows, JoinedTree& tree, int root) {
    std::array<std::size_t, 3> r{};
    int found = 0;
    for (std::size_t x = 0; x < dist.rows() && found < 3; ++x)
        if (dist.live(x)) r[found++] = x;
    std::sort(r.begin(), r.end(),
              [&dist](std::size_t x, std::size_t y) { return dist.otu(x) < dist.otu(y); });
    const double dab = dist.get(r[0], r[1]), dac = dist.get(r[0], r[2]), dbc = dist.get(r[1], r[2]);
    const double t = (dab + dac - dbc) * 0.5;
    tree.attach(root, rows.node[r[0]], t - rows.correction[r[0]]);
    tree.attach(root, rows.node[r[1]], dab - t - rows.correction[r[1]]);
    tree.attach(root, rows.node[r[2]], dac - t - rows.correction[r[2]]);
}

}  // namespace

JoinedTree JoinNeighbours(const numeric::DistMatrix& DistMat, int lOutgroup, bool bRandomOrder) {
    const int n = DistMat.count();
    CheckTreeInput(DistMat, lOutgroup, 3, "BuildNJTree");

    const std::vector<int> order = ScanOrder(n, bRandomOrder);
    ClusterMatrix dist(DistMat, order);
    JoinRows rows{std::vector<double>(order.size()), std::vector<double>(order.size(), 0.0), order};
    for (std::size_t r = 0; r < dist.rows(); ++r) rows.rowSum[r] = dist.rowSum(r);

    JoinedTree tree(n, 2 * n - 2);
    double h = n - 2;
    for (int step = 0; step < n - 3; ++step) {
        ThrowIfCancelled("BuildNJTree");
        std::size_t i = 0, j = 0;
        if (!dist.closestPair(h, rows.rowSum, kCriterionLimit, i, j)) dist.firstLivePair(i, j);
        JoinPair(dist, rows, tree, i, j, h, n + step);
        h -= 1.0;
    }
    JoinLastThree(dist, rows, tree, 2 * n - 3);

    const int root = tree.parent(lOutgroup);
    tree.reverseParentChain(root);
    tree.rotateChildren(root, lOutgroup);
    return tree;
}

void BuildNJTree(const numeric::DistMatrix& DistMat, int lOutgroup, bool bRandomOrder, std::string& sTree,
                 double& dTreeLen) {
    sTree.clear();
    const JoinedTree tree = JoinNeighbours(DistMat, lOutgroup, bRandomOrder);
    dTreeLen = 0.0;
    sTree = tree.newick(DistMat.names(), JoinedTree::Lengths::Fixed5, dTreeLen);
}

}  // namespace korvi::tree

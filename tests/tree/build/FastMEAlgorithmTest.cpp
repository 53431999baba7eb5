/*
 * Checks that MinEvoTree gives back the tree behind a matrix of exact path lengths. A random tree
 * is turned into its packed distances, a MinEvoTree is given or builds a topology from them, may
 * interchange subtrees, and then has its branch lengths fitted, in that order. The result is
 * judged by its path lengths between taxa, so the numbering of inner nodes does not matter. The
 * last test instead keeps the generating topology and its node numbers, and reads the
 * node-distance matrix cell by cell.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tree/build/MinEvoTree.h"
#include "tree/build/FastMETestTrees.h"

using namespace korvi::tree;
using namespace korvi::tree::testing;

namespace {

// Path lengths between taxa in the built tree.
std::vector<double> BuiltPathLengths(const MinEvoTree& tree)
{
    const int n = tree.taxa();
    TestTree t;
    t.n = n;
    t.adjacent.assign(2 * n - 2, {});
    t.length.assign(2 * n - 2, {});
    // Node 0 is left out because the other 2n-3 nodes, each with the branch to its parent, already
    // give all branches of the tree: 7 branches for 5 taxa and 8 nodes. Each branch is entered at
    // both ends because PathLengths walks the neighbour lists in either direction.
    for (int v = 1; v < 2 * n - 2; ++v) {
        const int p = tree.parent(v);
        t.adjacent[v].push_back(p);
        t.length[v].push_back(tree.branchLength(v));
        t.adjacent[p].push_back(v);
        t.length[p].push_back(tree.branchLength(v));
    }
    return PathLengths(t);
}

// The built tree has the generating topology and branch lengths exactly when
// its path lengths equal the generating ones (all branches being positive).
void ExpectRecovered(const MinEvoTree& tree, const std::vector<double>& truth, const std::string& what)
{
    const std::vector<double> got = BuiltPathLengths(tree);
    double worst = 0.0;
    for (std::size_t i = 0; i < got.size(); ++i)
        worst = std::max(worst, std::abs(got[i] - truth[i]));
    EXPECT_LT(worst, 1e-9) << what;
}

struct Combination {
    int start;  // 0 user tree, 1 GME, 2 BME
    bool swap;
    MECriterion lengths;
};

std::string Describe(const Combination& c, int n)
{
    static const char* starts[] = {"user", "GME", "BME"};
    return std::string(starts[c.start]) + (c.swap ? " + NNI" : " no swap") +
           (c.lengths == MECriterion::OLS ? " OLS" : " balanced") + ", n = " + std::to_string(n);
}

}  // namespace

TEST(FastMEAlgorithm, EveryCombinationRecoversAnAdditiveTree)
{
    std::mt19937_64 rng(20240611);
    for (int n : {4, 5, 7, 12, 30, 77, 200}) {
        const TestTree truth = RandomTree(n, rng);
        const std::vector<double> full = PathLengths(truth);
        const std::vector<double> packed = Packed(full, n);
        const TestTree randomStart = RandomTree(n, rng);
        for (int start : {0, 1, 2})
            for (bool swap : {false, true})
                for (MECriterion lengths : {MECriterion::OLS, MECriterion::Balanced}) {
                    // The same criterion steers the interchanges and the final lengths, while the
                    // insertion criterion follows from the start alone.
                    const Combination c{start, swap, lengths};
                    MinEvoTree tree(packed.data(), n);
                    // Without interchanges nothing can mend a wrong topology, so the user tree
                    // must then be the true one; with them an unrelated random tree has to be
                    // turned into it.
                    if (start == 0)
                        ASSERT_TRUE(tree.setTopology(swap ? randomStart.adjacent : truth.adjacent));
                    else
                        tree.buildByInsertion(start == 1 ? MECriterion::OLS : MECriterion::Balanced);
                    if (swap)
                        tree.swapNNI(lengths);
                    tree.fitLengths(lengths);
                    ExpectRecovered(tree, full, Describe(c, n));
                }
    }
}

TEST(FastMEAlgorithm, NodeDistancesHoldTheBranchesOfAdjacentNodes)
{
    std::mt19937_64 rng(99);
    const int n = 9, d = 2 * n - 2;
    const TestTree truth = RandomTree(n, rng);
    const std::vector<double> packed = Packed(PathLengths(truth), n);
    MinEvoTree tree(packed.data(), n);
    ASSERT_TRUE(tree.setTopology(truth.adjacent));
    tree.fitLengths(MECriterion::Balanced);
    // The fill value is finite, so a cell left unwritten would be taken for a branch or a wrong
    // diagonal and fail below.
    std::vector<double> nodeDist(static_cast<std::size_t>(d) * d, -1.0);
    tree.writeNodeDistances(nodeDist.data());
    int branches = 0;
    for (int j = 0; j < d; ++j)
        for (int l = 0; l < d; ++l) {
            const double x = nodeDist[j + static_cast<std::size_t>(l) * d];
            // Equality also rules out NaN, which never equals itself, so pairs without a branch
            // must hold an infinity.
            EXPECT_EQ(x, nodeDist[l + static_cast<std::size_t>(j) * d]);
            if (j == l) {
                EXPECT_EQ(x, 0.0);
            } else if (std::isfinite(x)) {
                ++branches;
                const auto& adj = truth.adjacent[j];
                const auto it = std::find(adj.begin(), adj.end(), l);
                ASSERT_NE(it, adj.end()) << j << " " << l;
                EXPECT_NEAR(x, truth.length[j][it - adj.begin()], 1e-9);
            }
        }
    // Each of the 2n-3 branches is met as (j, l) and as (l, j): 30 cells for 9 taxa.
    EXPECT_EQ(branches, 2 * (2 * n - 3));
}

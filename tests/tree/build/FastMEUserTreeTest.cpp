/*
 * Checks the tree building entry points on matrices whose right answer is known, because they are
 * path lengths measured on a tree the test made itself. A random tree gives the matrix, a topology
 * text gives the user tree, and the fitted branches are turned back into tip-to-tip paths to
 * compare with the matrix. Swapping is checked by letting it start from an unrelated tree and
 * refitting what it returns. The remaining tests cover refused user trees and the handling of OTU
 * names.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tree/build/FastMEDriver.h"
#include "tree/build/FastMETestTrees.h"
#include "tree/build/mktree2.h"

using namespace korvi::tree;
using namespace korvi::tree::testing;

namespace {

// Results of one evaluation. nodeDist is square over the 2n-2 nodes of an unrooted binary tree,
// the n taxa first; numPair and sumV are lifted out of its first two cells, which the call uses
// for these totals instead of distances.
struct Evaluated {
    std::int32_t ok = 0;
    std::string msg, tree;
    std::vector<double> nodeDist;
    double length = -1;
    double numPair = -1, sumV = -1;
};

Evaluated Evaluate(const std::vector<double>& packed, int n, const std::string& userTree, std::int32_t eval)
{
    Evaluated e;
    const int d = 2 * n - 2;
    e.msg.assign(2048, ' ');
    e.tree.assign(static_cast<std::size_t>(100) * n, ' ');
    // No branch is this negative, so a cell the call failed to fill would distort the paths
    // computed from it.
    e.nodeDist.assign(static_cast<std::size_t>(d) * d, -7.0);
    e.ok = fastmeMainDllEval(NameList(n), packed.data(), n, 0, userTree, static_cast<std::int32_t>(userTree.size()),
                             0, eval, e.msg, e.tree, e.nodeDist.data(), e.length);
    // The text ends at a NUL inside the blank-filled buffer, so the rest is cut off before
    // anything is compared.
    e.tree = e.tree.substr(0, e.tree.find('\0'));
    // Both totals must be saved before the lines below overwrite their cells.
    e.numPair = e.nodeDist[0];
    e.sumV = e.nodeDist[1];
    // What the callers do before reading path lengths.
    e.nodeDist[0] = 0.0;
    // For n = 2 the matrix is 2 by 2 and cell 2 mirrors cell 1, the one branch. For larger n, cell
    // 2 is taxon 0 against taxon 2, a pair of tips that, like 0 and 1, shares no branch.
    e.nodeDist[1] = e.nodeDist[2];
    CloseUnderShortestPaths(e.nodeDist, d);
    return e;
}

double WorstPathError(const Evaluated& e, const std::vector<double>& truth, int n)
{
    const int d = 2 * n - 2;
    double worst = 0.0;
    // The two matrices differ in stride: d for the node matrix, n for the true one.
    for (int j = 0; j < n; ++j)
        for (int l = 0; l < n; ++l)
            worst = std::max(worst, std::abs(e.nodeDist[j + static_cast<std::size_t>(l) * d] -
                                             truth[static_cast<std::size_t>(j) * n + l]));
    return worst;
}

double TotalLength(const TestTree& t)
{
    // Each branch is listed at both of its ends, hence the half.
    double sum = 0.0;
    for (const auto& lengths : t.length)
        for (double l : lengths)
            sum += l / 2;
    return sum;
}

}  // namespace

TEST(fastmeMainDllEval, GivesTheGeneratingBranchesOfAnAdditiveMatrix)
{
    std::mt19937_64 rng(4242);
    for (int n : {2, 3, 4, 9, 40}) {
        const TestTree truth = RandomTree(n == 2 ? 3 : n, rng);
        const std::vector<double> full = PathLengths(truth);
        const std::vector<double> packed = Packed(full, truth.n);
        std::vector<double> used(full);
        // Two taxa are taken from a three-taxon tree: these cells are the top left 2 by 2 of its 3
        // by 3 matrix, and full[1] alone is the packed form.
        if (n == 2)
            used = {full[0], full[1], full[3], full[4]};
        // Hung from an inner node (three-way root) and from a taxon's neighbour (rooted).
        for (const std::string& text :
             {TopologyText(truth, truth.n), TopologyText(truth, truth.adjacent[1][0])})
            for (std::int32_t eval : {0, 1}) {
                const Evaluated e = Evaluate(n == 2 ? std::vector<double>{full[1]} : packed, n,
                                             n == 2 ? "(xzxz0,xzxz1);" : text, eval);
                ASSERT_NE(e.ok, 0) << e.msg.substr(0, 100);
                EXPECT_EQ(e.numPair, 2 * n - 4);
                EXPECT_EQ(e.sumV, e.length);
                EXPECT_LT(WorstPathError(e, used, n), 1e-9) << text;
                // With n = 2 truth still has three taxa, so its total is not the length of the
                // fitted tree.
                if (n > 2) {
                    EXPECT_NEAR(e.length, TotalLength(truth), 1e-9);
                }
                EXPECT_EQ(e.tree.rfind("(xzxz0:", 0), 0u) << e.tree;
            }
    }
}

TEST(fastmeMainDll, SwappingFromARandomUserTreeFindsTheGeneratingTree)
{
    std::mt19937_64 rng(777);
    for (int n : {10, 60}) {
        const TestTree truth = RandomTree(n, rng);
        const std::vector<double> full = PathLengths(truth);
        const std::vector<double> packed = Packed(full, n);
        const std::string start = TopologyText(RandomTree(n, rng), n);
        for (std::int32_t eval : {0, 1}) {
            std::string msg(2048, ' '), tree(static_cast<std::size_t>(100) * n, ' ');
            double len = 0;
            ASSERT_NE(fastmeMainDll(NameList(n), packed.data(), n, 0, start, static_cast<std::int32_t>(start.size()),
                                    1, eval, msg, tree, len),
                      0)
                << msg.substr(0, 100);
            // Refitting without swapping tests the topology found: the branches come from the
            // matrix again, not from the rounded lengths in the text.
            const Evaluated e = Evaluate(packed, n, tree.substr(0, tree.find('\0')), eval);
            EXPECT_LT(WorstPathError(e, full, n), 1e-9) << n;
        }
    }
}

TEST(fastmeMainDll, RefusesUserTreesThatAreNotBinaryTreesOfTheOTUs)
{
    const double dist[] = {1, 2, 3, 4, 5, 6};
    const struct {
        const char* tree;
        const char* message;
    } rows[] = {
        {"((xzxz0,xzxz1),(xzxz2,xzxz9));", "The user tree holds \"xzxz9\" which is not an OTU of the matrix."},
        {"((xzxz0,xzxz1),(xzxz2,xzxz1));", "The user tree holds \"xzxz1\" more than once."},
        {"((xzxz0,xzxz1),xzxz2);", "The user tree lacks the OTU \"xzxz3\"."},
        {"(xzxz0,xzxz1,xzxz2,xzxz3);", "The user tree is not binary: a node joins 4 branches."},
        {"((xzxz0,xzxz1),(xzxz2,xzxz3);", ""},
    };
    for (const auto& r : rows) {
        std::string msg(2048, ' '), tree(400, ' ');
        double len = -1;
        const std::string text = r.tree;
        EXPECT_EQ(fastmeMainDll("xzxz0 xzxz1 xzxz2 xzxz3", dist, 4, 0, text, static_cast<std::int32_t>(text.size()), 1,
                                1, msg, tree, len),
                  0)
            << r.tree;
        // rfind from position 0 is a prefix test, as the message buffer is longer than the
        // message. The next check asks that every refusal writes something, and the last that the
        // tree buffer stays untouched.
        EXPECT_EQ(msg.rfind(r.message, 0), 0u) << msg.substr(0, 100);
        EXPECT_NE(msg, std::string(2048, ' ')) << r.tree;
        EXPECT_EQ(tree, std::string(400, ' '));
    }
}

// The matrix is packed column by column: AB 3, AC 2.5, BC 3.5, AD 4.5, BD 5.5, CD 4; AD, for
// example, is 1 + 0.5 + 3. Without swapping the given pairing of A with C must survive; with it
// the generating tree comes back. Parentheses in a name would break the tree text, so A(1) is
// written A_1_ there while the matrix keeps its own name.
TEST(FastME1DistMatUpto1Tree, KeepsAUserTreeInTheOTUNamesWithoutSwapping)
{
    // Path lengths of ((A(1):1,B:2):0.5,(C:1,D:3)), given as the other pairing.
    const korvi::numeric::DistMatrix dist({"A(1)", "B", "C", "D"}, {3, 2.5, 3.5, 4.5, 5.5, 4});
    double len = 0;
    std::string tree;
    ASSERT_TRUE(FastME1DistMatUpto1Tree(dist, 0, 0, 1, "((A_1_,C),(B,D));", tree, len));
    EXPECT_EQ(tree.find("(A_1_:"), 0u) << tree;
    EXPECT_NE(tree.find("(B:"), std::string::npos) << tree;
    EXPECT_NE(tree.find(",D:"), std::string::npos) << tree;
    ASSERT_TRUE(FastME1DistMatUpto1Tree(dist, 0, 1, 1, "((A_1_,C),(B,D));", tree, len));
    EXPECT_EQ(tree, "(A_1_:1.00000,B:2.00000,(C:1.00000,D:3.00000):0.50000);");
    EXPECT_EQ(dist.names()[0], "A(1)");
}

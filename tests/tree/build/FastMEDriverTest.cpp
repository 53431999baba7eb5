/*
 * Tests the layer between a named distance matrix and the minimum-evolution library, which takes a
 * list of placeholder names and writes its tree into text buffers sized beforehand. GetFastMEParam
 * is checked for the name list and the buffer lengths, and fastmeMainDll for what it leaves in its
 * buffers on success and on failure. FastME1DistMatUpto1Tree is checked from end to end: it takes
 * the matrix and returns a tree in the real names with its total length, or false.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "support/RunErrorChecks.h"
#include "tree/build/FastMEDriver.h"
#include "tree/build/mktree2.h"

using namespace korvi;
using namespace korvi::tree;

namespace {

std::vector<std::string> Placeholders(int n)
{
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i)
        names.push_back("xzxz" + std::to_string(i));
    return names;
}

std::size_t TrailingBlanks(const std::string& s)
{
    // For a text of blanks only, find_last_not_of returns npos, and adding 1 wraps it to 0, so the
    // whole size is counted.
    return s.size() - (s.find_last_not_of(' ') + 1);
}

}  // namespace

TEST(GetFastMEParam, BufferLengthsFollowTheDigitCounts)
{
    struct Row {
        int n;
        std::int32_t listLen, treeLen;
        std::size_t trailing;
    };
    // The list length can exceed the text by a few blanks. For 12 names the text takes 10 * 5 + 2
    // * 6 characters and 11 separators, 73 in all, against a length of 74, which leaves one
    // trailing blank; up to 9 names, as in the first three rows, the fit is exact.
    const Row rows[] = {{1, 5, 39, 0},        {2, 11, 76, 0},        {3, 17, 111, 0},         {10, 60, 595, 1},
                        {12, 74, 735, 1},     {100, 691, 6896, 2},   {10000, 88893, 718798, 4}};
    for (const Row& r : rows) {
        std::int32_t listLen = -1, treeLen = -1;
        std::string list;
        GetFastMEParam(r.n, Placeholders(r.n), 4, listLen, list, treeLen);
        EXPECT_EQ(listLen, r.listLen) << r.n;
        EXPECT_EQ(treeLen, r.treeLen) << r.n;
        EXPECT_EQ(list.size(), static_cast<std::size_t>(r.listLen)) << r.n;
        EXPECT_EQ(TrailingBlanks(list), r.trailing) << r.n;
    }
}

TEST(GetFastMEParam, WritesTheNamesOneBlankApart)
{
    std::int32_t listLen, treeLen;
    std::string list;
    GetFastMEParam(3, Placeholders(3), 4, listLen, list, treeLen);
    EXPECT_EQ(list, "xzxz0 xzxz1 xzxz2");
    GetFastMEParam(12, Placeholders(12), 4, listLen, list, treeLen);
    // The ten names with one digit take six characters each with their blank, so the eleventh
    // starts at 60.
    EXPECT_EQ(list.substr(60, 6), "xzxz10");
    EXPECT_EQ(list.substr(54, 6), "xzxz9 ");
}

TEST(GetFastMEParam, RefusesCountsOutsideItsRange)
{
    std::int32_t listLen = 7, treeLen = 8;
    std::string list = "kept";
    for (int n : {0, 100000}) {
        // For 100000 only three names are passed: the count alone must bring the refusal, and the
        // outputs must keep their earlier values.
        EXPECT_REFUSAL(GetFastMEParam(n, Placeholders(n == 0 ? 0 : 3), 4, listLen, list, treeLen),
                         errnum::InvalidCall)
            << "no error for " << n;
    }
    EXPECT_EQ(list, "kept");
    EXPECT_EQ(listLen, 7);
}

TEST(FastME1DistMatUpto1Tree, GivesTheTreeInTheOTUNames)
{
    // ((A(1):1,B:2):0.5,(C:1,D:3)): path lengths.
    const numeric::DistMatrix dist({"A(1)", "B", "C", "D"}, {3, 2.5, 3.5, 4.5, 5.5, 4});
    for (std::int32_t start : {1, 2})
        for (std::int32_t eval : {0, 1}) {
            double len = -1;
            std::string tree;
            ASSERT_TRUE(FastME1DistMatUpto1Tree(dist, start, 1, eval, "ignored", tree, len));
            // Brackets are part of the Newick syntax, so those in a name become underscores in the
            // tree, while the matrix keeps the name as given. The total is 1 + 2 + 1 + 3 + 0.5 =
            // 7.5.
            EXPECT_EQ(tree, "(A_1_:1.00000,B:2.00000,(C:1.00000,D:3.00000):0.50000);");
            EXPECT_NEAR(len, 7.5, 1e-12);
        }
    EXPECT_EQ(dist.names()[0], "A(1)");
}

TEST(FastME1DistMatUpto1Tree, SmallAndDegenerateMatricesGiveValidTrees)
{
    struct Row {
        int n;
        std::vector<double> dist;
        std::string tree;
    };
    // Two taxa share their distance equally. Three have one solution: with distances 3, 4 and 5
    // the first branch is (3 + 4 - 5) / 2 = 1, which leaves 2 and 3 for the others. Where all
    // distances are equal many trees fit as well, so the expected text is empty and only the form
    // is checked.
    const Row rows[] = {
        {1, {}, "(P0:0.00000);"},
        {2, {3}, "(P0:1.50000,P1:1.50000);"},
        {3, {3, 4, 5}, "(P0:1.00000,P1:2.00000,P2:3.00000);"},
        {5, std::vector<double>(10, 0.0), ""},
        {6, std::vector<double>(15, 1.0), ""},
    };
    for (const Row& r : rows) {
        std::vector<std::string> names;
        for (int i = 0; i < r.n; ++i)
            names.push_back("P" + std::to_string(i));
        for (std::int32_t start : {1, 2})
            for (std::int32_t swap : {0, 1})
                for (std::int32_t eval : {0, 1}) {
                    double len = -1;
                    std::string tree;
                    ASSERT_TRUE(FastME1DistMatUpto1Tree(numeric::DistMatrix(names, r.dist), start, swap, eval, "",
                                                        tree, len))
                        << r.n;
                    if (!r.tree.empty()) {
                        EXPECT_EQ(tree, r.tree);
                    }
                    EXPECT_EQ(tree.find("nan"), std::string::npos) << tree;
                    EXPECT_EQ(tree.rfind("(P0:", 0), 0u) << tree;
                    // Each name holds a single P, so the count shows that no taxon was lost or
                    // written twice.
                    EXPECT_EQ(std::count(tree.begin(), tree.end(), 'P'), r.n) << tree;
                    EXPECT_TRUE(std::isfinite(len));
                }
    }
}

TEST(FastME1DistMatUpto1Tree, FailsWhenTheLibraryFails)
{
    // One NaN among the distances is enough to fail the call, and the failure comes back as false,
    // not as an exception.
    const numeric::DistMatrix dist({"a", "b", "c"}, {1, NAN, 2});
    double len = 0;
    std::string tree;
    EXPECT_FALSE(FastME1DistMatUpto1Tree(dist, 2, 1, 1, "", tree, len));
}

TEST(fastmeMainDll, WritesTheTreeAndANulIntoTheBufferAndLeavesTheRestBlank)
{
    const double dist[] = {3, 4, 5};
    // 111 is the tree length that GetFastMEParam gives for three taxa.
    std::string msg(2048, ' '), tree(111, ' ');
    double len = 0;
    ASSERT_NE(fastmeMainDll("xzxz0 xzxz1 xzxz2", dist, 3, 1, "", 0, 1, 1, msg, tree, len), 0);
    const std::string text = "(xzxz0:1.00000,xzxz1:2.00000,xzxz2:3.00000);";
    // Adding the character keeps the NUL inside the std::string, so the comparison covers it too.
    EXPECT_EQ(tree.substr(0, text.size() + 1), text + '\0');
    EXPECT_EQ(tree.size(), 111u);
    EXPECT_EQ(tree.find_first_not_of(' ', text.size() + 1), std::string::npos);
    EXPECT_EQ(msg, std::string(2048, ' '));
}

TEST(fastmeMainDll, ReportsFailuresInTheMessageBuffer)
{
    const double dist[] = {3, 4, 5};
    // Written out with five decimals, a branch of 1e200 takes over 200 characters, so even a
    // buffer of the regular size is too short for this tree.
    const double huge[] = {3e200, 4e200, 5e200};
    struct Row {
        const char* names;
        const double* dist;
        std::int32_t n, start;
        std::size_t treeBuf;
        const char* message;
    };
    const Row rows[] = {
        {"xzxz0 xzxz1", dist, 3, 1, 111, "The name list holds 2 names for 3 OTUs."},
        {"xzxz0 xzxz1 xzxz2", dist, 3, 0, 111, "No user tree given."},
        {"xzxz0 xzxz1 xzxz2", dist, 3, 7, 111, "Unknown option"},
        {"xzxz0 xzxz1 xzxz2", dist, 3, 1, 20, "The tree text does not fit into the tree buffer."},
        {"xzxz0 xzxz1 xzxz2", huge, 3, 1, 111, "The tree text does not fit into the tree buffer."},
    };
    for (const Row& r : rows) {
        std::string msg(2048, ' '), tree(r.treeBuf, ' ');
        double len = -1;
        EXPECT_EQ(fastmeMainDll(r.names, r.dist, r.n, r.start, "", 0, 1, 1, msg, tree, len), 0) << r.message;
        // The message is compared only at its start, because the rest of the buffer is not part of
        // it.
        EXPECT_EQ(msg.rfind(r.message, 0), 0u) << msg.substr(0, 80);
        // A failed call leaves the tree buffer and the length as they were, with no part of a tree
        // in them.
        EXPECT_EQ(tree, std::string(r.treeBuf, ' '));
        EXPECT_EQ(len, -1);
    }
}

/*
 * Runs BuildNJTree on small distance matrices and compares the tree text character by character,
 * so leaf order, five decimals and the sign of a length are all part of what is checked. Distances
 * enter through DistMatrix, and the tree and its total length come back through the last two
 * arguments. A table covers ties, outgroups and unusual names, and the other tests cover tie order
 * over many joins, an unchanged input matrix, and errors.
 */
#include <gtest/gtest.h>

#include "BuildTestSupport.h"
#include "support/RunErrorChecks.h"
#include "tree/build/MyNJ.h"

namespace korvi::tree {
namespace {

using testing::Lower;

// outgroup counts from 0 within names, and that OTU is expected first in the tree text.
struct NJCase {
    const char* what;
    numeric::Matrix dist;
    std::vector<std::string> names;
    int outgroup;
    const char* tree;
    double length;
};

TEST(BuildNJTree, WorkedExamples) {
    const std::vector<std::string> abcd{"A", "B", "C", "D"};
    // d(A,B)=3 d(A,C)=5 d(B,C)=6 d(A,D)=6 d(B,D)=7 d(C,D)=7: (A,B) and (C,D) tie.
    const auto four = Lower(4, {3, 5, 6, 6, 7, 7});
    // In the negative case A gets (1 + 1 - 5) / 2 = -1.5. Its total of 6.5 is 2.5 + 2.5 + 1.5, so
    // the length adds absolute values.
    const std::vector<NJCase> cases{
        {"tie, outgroup A", four, abcd, 0, "(A:1.00000,B:2.00000,(C:3.00000,D:4.00000):1.00000);", 11},
        {"tie, outgroup D", four, abcd, 3, "(D:4.00000,(A:1.00000,B:2.00000):1.00000,C:3.00000);", 11},
        {"three OTUs", Lower(3, {3, 5, 6}), {"A", "B", "C"}, 0, "(A:1.00000,B:2.00000,C:4.00000);", 7},
        {"negative length keeps its sign", Lower(3, {1, 1, 5}), {"A", "B", "C"}, 1,
         "(B:2.50000,C:2.50000,A:-1.50000);", 6.5},
        {"reserved characters in names", Lower(3, {3, 5, 6}), {"a b", "c(d)", "e:f"}, 0,
         "(a_b:1.00000,c_d_:2.00000,e_f:4.00000);", 7},
        {"all distances zero", numeric::Matrix(5, 5), {"A", "B", "C", "D", "E"}, 0,
         "(A:0.00000,B:0.00000,(C:0.00000,(D:0.00000,E:0.00000):0.00000):0.00000);", 0},
    };
    for (const NJCase& c : cases) {
        std::string tree = "stale";
        double len = -1;
        BuildNJTree(numeric::DistMatrix::FromSquare(c.names, c.dist), c.outgroup, false, tree, len);
        EXPECT_EQ(tree, c.tree) << c.what;
        EXPECT_DOUBLE_EQ(len, c.length) << c.what;
    }
}

// Ties are broken by the scan order (later member first, then earlier), also
// after the working matrix has been compacted: an all-zero matrix always joins
// the first cluster with the next OTU.
TEST(BuildNJTree, TiesFollowTheScanOrderThroughManyJoins) {
    const int n = 30;
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back("s" + std::to_string(i));
    std::string expected = "(s0:0.00000,s1:0.00000,";
    // Each turn opens one group. The second loop gives the group inside it a length and closes it
    // again, so both loops need the same bounds. With n = 5 the result is the all-zero tree of the
    // table above.
    for (int i = 2; i <= n - 3; ++i) expected += "(s" + std::to_string(i) + ":0.00000,";
    expected += "(s" + std::to_string(n - 2) + ":0.00000,s" + std::to_string(n - 1) + ":0.00000)";
    for (int i = 2; i <= n - 3; ++i) expected += ":0.00000)";
    expected += ":0.00000);";
    std::string tree;
    double len = 0;
    BuildNJTree(numeric::DistMatrix(names), 0, false, tree, len);
    EXPECT_EQ(tree, expected);
}

TEST(BuildNJTree, ReadsOnlyTheLowerTriangleAndKeepsTheCallersMatrix) {
    auto square = Lower(4, {3, 5, 6, 6, 7, 7});
    // These cells lie above the diagonal, and reading either one would change the lengths expected
    // below.
    square(0, 1) = 100;
    square(2, 3) = -4;
    const auto d = numeric::DistMatrix::FromSquare({"A", "B", "C", "D"}, square);
    const auto before = d;
    std::string tree;
    double len = 0;
    BuildNJTree(d, 0, false, tree, len);
    EXPECT_EQ(tree, "(A:1.00000,B:2.00000,(C:3.00000,D:4.00000):1.00000);");
    EXPECT_EQ(d, before);
}

TEST(BuildNJTree, BadInputRaisesErrorsAndLeavesNoText) {
    struct BadCase {
        int n;
        int outgroup;
        int error;
        test::ErrorKind kind;  // too few taxa is the user's data; an outgroup outside them, the caller's slip
    };
    // Index 3 is the first one past three taxa. With two taxa the outgroup 0 is valid, so the
    // error comes from the count alone.
    const std::vector<BadCase> cases{
        {2, 0, errnum::InvalidCall, test::ErrorKind::Refusal},
        {3, 3, errnum::SubscriptOutOfRange, test::ErrorKind::TrueError},
        {3, -1, errnum::SubscriptOutOfRange, test::ErrorKind::TrueError},
    };
    for (const BadCase& c : cases) {
        std::string tree = "stale";
        double len = 0;
        EXPECT_TRUE(test::RaisesRunError(
            [&] { BuildNJTree(numeric::DistMatrix(testing::TipNames(c.n)), c.outgroup, false, tree, len); }, c.kind,
            c.error))
            << "no error for n = " << c.n << ", outgroup " << c.outgroup;
        EXPECT_EQ(tree, "");
    }
}

}  // namespace
}  // namespace korvi::tree

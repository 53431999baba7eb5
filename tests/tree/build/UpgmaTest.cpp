#include <gtest/gtest.h>

#include "BuildTestSupport.h"
#include "support/RunErrorChecks.h"
#include "tree/build/mUPGMA.h"

namespace korvi::tree {
namespace {

using testing::Lower;

struct UpgmaCase {
    const char* what;
    numeric::Matrix dist;
    std::vector<std::string> names;
    bool noBranch;
    const char* tree;
    double length;
};

TEST(BuildUPGMATree, WorkedExamples) {
    const std::vector<std::string> abc{"A", "B", "C"};
    const std::vector<UpgmaCase> cases{
        {"three OTUs", Lower(3, {2, 6, 6}), abc, false, "((A:1.00000,B:1.00000):2.00000,C:3.00000);", 7},
        {"topology only", Lower(3, {2, 6, 6}), abc, true, "((A,B),C);", 0},
        {"three-way tie", Lower(3, {4, 4, 4}), abc, false, "((A:2.00000,B:2.00000):0.00000,C:2.00000);", 6},
        {"two OTUs", Lower(2, {0.3}), {"A", "B"}, false, "(A:0.15000,B:0.15000);", 0.3},
        {"one OTU", numeric::Matrix(1, 1), {"A"}, false, "A;", 0},
        // ((A,B) at 2, (C,D) at 4) at 10: reproduced exactly.
        {"ultrametric", Lower(4, {2, 10, 10, 10, 10, 4}), {"A", "B", "C", "D"}, false,
         "((A:1.00000,B:1.00000):4.00000,(C:2.00000,D:2.00000):3.00000);", 13},
    };
    for (const UpgmaCase& c : cases) {
        std::string tree = "stale";
        double len = -1;
        BuildUPGMATree(numeric::DistMatrix::FromSquare(c.names, c.dist), false, c.noBranch, tree, len);
        EXPECT_EQ(tree, c.tree) << c.what;
        EXPECT_DOUBLE_EQ(len, c.length) << c.what;
    }
}

TEST(BuildUPGMATree, TiesFollowTheScanOrderThroughManyMerges) {
    const int n = 30;
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back("s" + std::to_string(i));
    std::string expected(n - 1, '(');
    expected += "s0:0.00000,s1:0.00000)";
    for (int i = 2; i < n; ++i)
        expected += ":0.00000,s" + std::to_string(i) + ":0.00000" + (i + 1 < n ? ")" : ");");
    std::string tree;
    double len = 0;
    BuildUPGMATree(numeric::DistMatrix(names), false, false, tree, len);
    EXPECT_EQ(tree, expected);
}

TEST(BuildUPGMATree, ReadsOnlyTheLowerTriangle) {
    auto d = Lower(3, {2, 6, 6});
    d(0, 1) = 50;
    d(0, 2) = 0.5;
    d(1, 1) = 7;  // the diagonal has no effect either
    std::string tree;
    double len = 0;
    BuildUPGMATree(numeric::DistMatrix::FromSquare({"A", "B", "C"}, d), false, false, tree, len);
    EXPECT_EQ(tree, "((A:1.00000,B:1.00000):2.00000,C:3.00000);");
    EXPECT_EQ(d(0, 1), 50);
}

// The limit of 32,767 OTUs is not tried here: a matrix beyond it takes 4 GB.
TEST(BuildUPGMATree, AnEmptyMatrixRaisesAnErrorAndLeavesNoText) {
    std::string tree = "stale";
    double len = 1;
    EXPECT_REFUSAL(BuildUPGMATree(numeric::DistMatrix(), false, false, tree, len), errnum::InvalidCall);
    EXPECT_EQ(tree, "");
    EXPECT_EQ(len, 0);
}

}  // namespace
}  // namespace korvi::tree

// The self-organising map's node search and update, on a chain and a grid.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "stats/CSOM.h"

namespace korvi::stats {
namespace {

using numeric::Matrix;

// Node 1 wins by either measure: its mismatch is 1, against 1 + 2 = 3 in absolute and 1 + 4 = 5 in
// squared differences for node 0.
TEST(CSOM, ChainSearchPicksTheNearestNodeByEachMismatch) {
    const Matrix row{{1, 2}};
    Matrix nodes{{0, 0}, {1, 3}};
    int minI = -1;
    double minimum = 0;
    CSOMAbsDiff().GetMinSumSqDiff1D(row, 0, 2, nodes, 2, minI, minimum);
    EXPECT_EQ(minI, 1);
    EXPECT_EQ(minimum, 1);
    CSOMEuclid().GetMinSumSqDiff1D(row, 0, 2, nodes, 2, minI, minimum);
    EXPECT_EQ(minI, 1);
    EXPECT_EQ(minimum, 1);
    // Ties keep the first node; an empty map leaves the caller's index.
    Matrix twins{{5, 5}, {5, 5}};
    CSOMEuclid().GetMinSumSqDiff1D(row, 0, 2, twins, 2, minI, minimum);
    EXPECT_EQ(minI, 0);
    minI = 7;
    CSOMEuclid().GetMinSumSqDiff1D(row, 0, 2, twins, 0, minI, minimum);
    EXPECT_EQ(minI, 7);
    // The search's starting minimum, left in place when no node is compared.
    EXPECT_EQ(minimum, 1.7E+308);
}

// A node d steps from the winner moves by 0.6 / (d + 1) of the way to the row: 0.6, 0.3 and 0.2.
// Node 3 lies beyond the neighbourhood of 2 and stays.
TEST(CSOM, ChainUpdateMovesTheNeighboursByFallingWeights) {
    const Matrix row{{10}};
    Matrix nodes{{0}, {1}, {2}, {3}, {4}};
    int minI = 0;
    double minimum = 0;
    CSOMEuclid().GetMinSumSqDiffWithUpdate1D(row, 0, 1, 0.6, 2, nodes, 5, minI, minimum);
    EXPECT_EQ(minI, 4);
    // The first call has already moved nodes, so the chain is set up afresh with the winner at the
    // other end.
    nodes = Matrix{{9}, {1}, {2}, {3}, {4}};
    CSOMAbsDiff().GetMinSumSqDiffWithUpdate1D(row, 0, 1, 0.6, 2, nodes, 5, minI, minimum);
    EXPECT_EQ(minI, 0);
    EXPECT_DOUBLE_EQ(nodes(0, 0), 0.6 * 10 + 0.4 * 9);
    EXPECT_DOUBLE_EQ(nodes(1, 0), 0.3 * 10 + 0.7 * 1);
    EXPECT_DOUBLE_EQ(nodes(2, 0), 0.2 * 10 + 0.8 * 2);
    EXPECT_EQ(nodes(3, 0), 3);
    EXPECT_EQ(nodes(4, 0), 4);
}

// The nodes around the winner start at 0 and the row is 1, so each new value is the weight itself,
// 1 / (1 + distance). Diagonal neighbours at sqrt(2) are included, so the neighbourhood is a
// square; column 0 is two steps away.
TEST(CSOM, GridUpdateWeighsByStraightLineDistance) {
    const Matrix row{{1, 1}};
    SOMGrid grid(3, std::vector<std::vector<double>>(3, {0, 0}));
    grid[1][2] = {0.9, 0.9};
    int minI = 0, minJ = 0;
    double minimum = 0;
    CSOMEuclid().GetMinSumSqDiffWithUpdate(row, 0, 2, 1, 1, grid, 3, 3, minI, minJ, minimum);
    EXPECT_EQ(minI, 1);
    EXPECT_EQ(minJ, 2);
    EXPECT_DOUBLE_EQ(grid[1][2][0], 1);
    EXPECT_DOUBLE_EQ(grid[0][2][0], 0.5);
    EXPECT_DOUBLE_EQ(grid[2][2][1], 0.5);
    EXPECT_DOUBLE_EQ(grid[1][1][0], 0.5);
    EXPECT_DOUBLE_EQ(grid[0][1][0], 1 / (1 + std::sqrt(2.0)));
    EXPECT_DOUBLE_EQ(grid[2][1][1], 1 / (1 + std::sqrt(2.0)));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(grid[i][0], (std::vector<double>{0, 0})) << i;
    // Alpha 1 without neighbours: the winner becomes the row, nothing else moves.
    SOMGrid single(1, std::vector<std::vector<double>>(2, {3, 3}));
    // Both nodes are equally far from the row, so the first one wins.
    CSOMAbsDiff().GetMinAbsDisWithUpdate(row, 0, 2, 1, 0, single, 1, 2, minI, minJ, minimum);
    EXPECT_EQ(single[0][0], (std::vector<double>{1, 1}));
    EXPECT_EQ(single[0][1], (std::vector<double>{3, 3}));
}

}  // namespace
}  // namespace korvi::stats

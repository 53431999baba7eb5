// Plot-point thinning: the first of coinciding points kept, whole units and
// distinct points with similar keys, the second pass and its cut.

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>

#include "numeric/ThinPointsForScreen.h"

namespace korvi::numeric {
namespace {

TEST(ThinPointsForScreen, KeepsFirstOfCoincidingPoints) {
    // An x range of 3 on 28 800 twips resolves 3 decimals.
    std::vector<double> X{0, 3, 0.0004, 0.0006, 1.5};
    Matrix Y{{1, 5}, {2, 5}, {1, 5}, {1, 5}, {2, 5}};
    int n = 5;
    ThinPointsForScreen(X, Y, n, 2, nullptr, 100, {28800, 28800});
    EXPECT_EQ(n, 4);
    EXPECT_EQ(std::vector<double>(X.begin(), X.begin() + 4), (std::vector<double>{0, 3, 0.0006, 1.5}));
    EXPECT_EQ(Y(2, 0), 1);
    EXPECT_EQ(Y(3, 0), 2);
}

TEST(ThinPointsForScreen, WholeUnitsAndDistinctPointsWithSimilarKeys) {
    // An x range of 30 000 resolves whole units; (12, 3.4) and (1, 23.4)
    // are different points.
    std::vector<double> X{12, 1, 30000, 12.2};
    Matrix Y{{3.4}, {23.4}, {3.4}, {3.4}};
    int n = 4;
    ThinPointsForScreen(X, Y, n, 1, nullptr, 100, {28800, 28800});
    EXPECT_EQ(n, 3);
    EXPECT_EQ(X[1], 1);
    EXPECT_EQ(X[2], 30000);
}

TEST(ThinPointsForScreen, SecondPassAndCut) {
    // 200 distinct x values on a range of 199: whole units, then tens, then the cut.
    std::vector<double> X(200);
    std::iota(X.begin(), X.end(), 0.0);
    Matrix Y(200, 1);
    int n = 200;
    ThinPointsForScreen(X, Y, n, 1, nullptr, 50, {100, 100});
    // 199 / 100 twips: 0 decimals give 200 keys, more than 50; rounding to
    // tens leaves 21, within the limit.
    EXPECT_EQ(n, 21);
    EXPECT_EQ(X[1], 5);
    std::iota(X.begin(), X.end(), 0.0);
    n = 200;
    ThinPointsForScreen(X, Y, n, 1, nullptr, 10, {100, 100});
    EXPECT_EQ(n, 10);
}

TEST(ThinPointsForScreen, SecondPassSeesEveryKeptPoint) {
    // 49 repeats of the first point, then 1..249: few dropped, yet the
    // coarser pass must not lose the points at the end of the arrays.
    std::vector<double> X(49, 0.0);
    for (int v = 1; v < 250; ++v) X.push_back(v);
    X.insert(X.begin(), 0.0);
    Matrix Y(X.size(), 1);
    int n = static_cast<int>(X.size());
    ThinPointsForScreen(X, Y, n, 1, nullptr, 100, {100, 100});
    EXPECT_EQ(n, 26);  // tens from 0 to 250
    EXPECT_EQ(X[25], 245);
}

TEST(ThinPointsForScreen, AllEqualValuesEndQuickly) {
    std::vector<double> X(10, 4.0);
    Matrix Y(10, 2, 1.0);
    int n = 10;
    ThinPointsForScreen(X, Y, n, 2, nullptr, 100, {28800, 28800});
    EXPECT_EQ(n, 1);
}

}  // namespace
}  // namespace korvi::numeric

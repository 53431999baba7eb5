// Interpolation in tables: node windows and polynomial reproduction.

#include <gtest/gtest.h>

#include <cmath>

#include "numeric/KoInterpol.h"

namespace korvi::numeric {
namespace {

std::vector<double> Nodes(int n) {
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i) x[i] = i;
    return x;
}

template <typename F>
std::vector<double> Tabulate(const std::vector<double>& x, F f) {
    std::vector<double> y;
    for (double v : x) y.push_back(f(v));
    return y;
}

TEST(Interpolate, SmallTables) {
    for (auto interpolate : {InterpolateLagrange, InterpolateQuadratic}) {
        EXPECT_EQ(interpolate({}, {}, 0, 1.5), 0);
        EXPECT_EQ(interpolate({4}, {7}, 1, -20), 7);
        EXPECT_DOUBLE_EQ(interpolate({0, 2}, {1, 5}, 2, 1), 3);
        EXPECT_DOUBLE_EQ(interpolate({0, 2}, {1, 5}, 2, 3), 7);
    }
}

TEST(InterpolateLagrange, ReproducesCubicsAndNodes) {
    const auto X = Nodes(10);
    const auto Y = Tabulate(X, [](double v) { return v * v * v - 2 * v; });
    for (double x : {0.0, 0.2, 3.3, 4.5, 8.9, 9.0}) EXPECT_NEAR(InterpolateLagrange(X, Y, 10, x), x * x * x - 2 * x, 1e-9) << x;
    EXPECT_DOUBLE_EQ(InterpolateLagrange(X, Y, 10, 6), Y[6]);
    // The window at 4.5 spans nodes 1..8: a degree-7 polynomial is exact
    // there, a degree-8 one is not.
    const auto P7 = Tabulate(X, [](double v) { return std::pow(v, 7); });
    EXPECT_NEAR(InterpolateLagrange(X, P7, 10, 4.5), std::pow(4.5, 7), 1e-6);
    // At 0.2 the nodes are 0..4 and at 9 they are 5..9.
    const auto P4 = Tabulate(X, [](double v) { return std::pow(v, 4); });
    EXPECT_NEAR(InterpolateLagrange(X, P4, 10, 0.2), std::pow(0.2, 4), 1e-9);
    EXPECT_NEAR(InterpolateLagrange(X, P4, 10, 9), 6561, 1e-8);
}

TEST(InterpolateQuadratic, NearestThreeNodes) {
    const auto X = Nodes(10);
    const auto Q = Tabulate(X, [](double v) { return 3 * v * v - v + 2; });
    for (double x : {0.5, 1.0, 4.4, 4.5, 4.6, 8.0, 9.5}) EXPECT_NEAR(InterpolateQuadratic(X, Q, 10, x), 3 * x * x - x + 2, 1e-9);
    // A cubic tells which three nodes were used: the error is x(x-a)(x-b)(x-c)-free only at nodes.
    const auto C = Tabulate(X, [](double v) { return v * v * v; });
    auto through = [](double x, double a) { return x * x * x - (x - a) * (x - a - 1) * (x - a - 2); };
    EXPECT_NEAR(InterpolateQuadratic(X, C, 10, 4.4), through(4.4, 3), 1e-9);
    EXPECT_NEAR(InterpolateQuadratic(X, C, 10, 4.6), through(4.6, 4), 1e-9);
    EXPECT_NEAR(InterpolateQuadratic(X, C, 10, 4.5), through(4.5, 4), 1e-9);
    EXPECT_NEAR(InterpolateQuadratic(X, C, 10, 0.5), through(0.5, 0), 1e-9);
    EXPECT_NEAR(InterpolateQuadratic(X, C, 10, 8.0), through(8.0, 7), 1e-9);
    EXPECT_NEAR(InterpolateQuadratic(X, C, 10, 9.5), through(9.5, 7), 1e-9);
}

TEST(Interpolate2D, ProductTableAndWindows) {
    const auto G = Nodes(10);
    Matrix Z(10, 10);
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) Z(i, j) = i * j;
    for (double x : {0.0, 2.5, 4.5, 9.0})
        for (double y : {0.3, 7.7}) EXPECT_NEAR(Interpolate2D(G, G, Z, 10, 10, x, y), x * y, 1e-9);
    // x^7 along the first grid is exact in the window of nodes 1..8 at 4.5,
    // and a cubic near the ends uses the four end nodes.
    Matrix P(10, 10);
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) P(i, j) = std::pow(i, 7) + j;
    EXPECT_NEAR(Interpolate2D(G, G, P, 10, 10, 4.5, 2), std::pow(4.5, 7) + 2, 1e-6);
    Matrix Cube(10, 10);
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) Cube(i, j) = std::pow(i, 3);
    EXPECT_NEAR(Interpolate2D(G, G, Cube, 10, 10, -1, 0), -1, 1e-9);
    EXPECT_NEAR(Interpolate2D(G, G, Cube, 10, 10, 10, 0), 1000, 1e-9);
    // Two nodes: the straight line wherever x lies.
    Matrix line{{1, 1}, {3, 3}};
    EXPECT_NEAR(Interpolate2D({0, 1}, {0, 1}, line, 2, 2, 5, 0.5), 11, 1e-12);
}

}  // namespace
}  // namespace korvi::numeric

/*
 * Interpolates in tables by choosing a window of neighbouring nodes and passing it to Lagrange.
 * The one-way functions check the table size first and send tables of fewer than three nodes to
 * SmallTable. Interpolate2D nests one Lagrange call in another, with GridWindow choosing both
 * windows. Ordinates reach Lagrange through a callable, so the same formula can read a vector, a
 * matrix row or an inner interpolation.
 */
#include "numeric/KoInterpol.h"

#include <algorithm>

#include "foundation/RaiseError.h"
#include "stats/StatDescriptive.h"

namespace korvi::numeric {

namespace {

void RequireNodes(const std::vector<double>& X, const std::vector<double>& Y, int n, const char* source) {
    if (n > static_cast<int>(X.size()) || n > static_cast<int>(Y.size())) RaiseError(errnum::SubscriptOutOfRange, source);
}

// Lagrange's formula over the nodes first..last with ordinates y(i).
template <typename Ordinate>
double Lagrange(const std::vector<double>& X, int first, int last, double x, Ordinate y) {
    double value = 0;
    for (int i = first; i <= last; ++i) {
        // At x = X[k] the terms of the other nodes contain a factor 0, so the node's own ordinate
        // comes back.
        double term = y(i);
        for (int j = first; j <= last; ++j)
            if (j != i) term *= stats::DivideOrRaise(x - X[j], X[i] - X[j], "KoInterpol");
        value += term;
    }
    return value;
}

// 0, Y[0] or the straight line for tables of fewer than three nodes.
double SmallTable(const std::vector<double>& X, const std::vector<double>& Y, int n, double x) {
    if (n <= 0) return 0;
    if (n == 1) return Y[0];
    return Lagrange(X, 0, 1, x, [&](int i) { return Y[i]; });
}

// The 0-based window of up to eight grid nodes round x: the bracketing node,
// three below it and four above, clipped to the grid.
std::pair<int, int> GridWindow(const std::vector<double>& grid, int n, double x) {
    int from, to;  // 1-based positions
    if (x <= grid[0]) {
        from = 1, to = 4;
    } else if (x >= grid[n - 1]) {
        from = n - 3, to = n;
    } else {
        // Bisection on 1-based positions keeps grid[g - 1] <= x < grid[h - 1].
        int g = 1, h = n;
        while (h != g + 1 && g != h + 1) {
            const int mid = (g + h) / 2;
            if (x >= grid[mid - 1]) g = mid;
            else h = mid;
        }
        from = g - 3, to = g + 4;
    }
    // With n = 20 and x between positions 10 and 11, the window 7..14 becomes the indices 6..13.
    return {std::max(from, 1) - 1, std::min(to, n) - 1};
}

}  // namespace

double InterpolateLagrange(const std::vector<double>& X, const std::vector<double>& Y, int n, double x) {
    RequireNodes(X, Y, n, "InterpolateLagrange");
    if (n < 3) return SmallTable(X, Y, n, x);
    // i stops at the first node not below x. Beyond the table i is n, which leaves the last four
    // nodes; at or before the first node i is 0, which leaves the first four.
    int i = 0;
    while (i < n && X[i] < x) ++i;
    return Lagrange(X, std::max(0, i - 4), std::min(n - 1, i + 3), x, [&](int k) { return Y[k]; });
}

double InterpolateQuadratic(const std::vector<double>& X, const std::vector<double>& Y, int n, double x) {
    RequireNodes(X, Y, n, "InterpolateQuadratic");
    if (n < 3) return SmallTable(X, Y, n, x);
    int first;
    if (x <= X[1]) {
        first = 0;
    } else if (x >= X[n - 2]) {
        first = n - 3;
    } else {
        // Here X[1] < x < X[n - 2], so the bracketing nodes a and b each have an outer neighbour
        // and the window stays inside the table.
        int lo = 1, hi = n;
        while (hi - lo != 1) {
            const int mid = (lo + hi) / 2;
            if (x < X[mid - 1]) hi = mid;
            else lo = mid;
        }
        const int a = lo - 1, b = lo;
        // For nodes 0, 1, 2, 3, 4, x = 2.4 takes nodes 1..3 and x = 2.5 takes nodes 2..4.
        first = std::abs(x - X[a]) < std::abs(x - X[b]) ? a - 1 : a;
    }
    return Lagrange(X, first, first + 2, x, [&](int k) { return Y[k]; });
}

double Interpolate2D(const std::vector<double>& gridX, const std::vector<double>& gridY, const Matrix& Z, int nx,
                     int ny, double x, double y) {
    if (nx < 1 || ny < 1 || nx > static_cast<int>(gridX.size()) || ny > static_cast<int>(gridY.size()) ||
        static_cast<int>(Z.rows()) < nx || static_cast<int>(Z.cols()) < ny)
        RaiseError(errnum::SubscriptOutOfRange, "Interpolate2D");
    const auto [x0, x1] = GridWindow(gridX, nx, x);
    const auto yWindow = GridWindow(gridY, ny, y);  // a pair, not bindings: clang before 16 cannot capture those
    // Each node of the X window costs one full interpolation along Y.
    return Lagrange(gridX, x0, x1, x, [&](int i) {
        return Lagrange(gridY, yWindow.first, yWindow.second, y, [&](int j) { return Z(i, j); });
    });
}

}  // namespace korvi::numeric

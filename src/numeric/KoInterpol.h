#pragma once
// Interpolation in tables: Lagrange over up to eight neighbouring nodes,
// quadratic through the three nearest nodes, and two-way interpolation in a
// rectangular grid. Abscissae must ascend; equal abscissae in one node set
// raise the division error.

#include <vector>

#include "numeric/Matrix.h"

namespace korvi::numeric {

// Up to four nodes below x and four at or above it; extrapolates with the
// first or last four outside the table. n <= 0 gives 0, n = 1 gives Y[0],
// n = 2 the straight line.
double InterpolateLagrange(const std::vector<double>& X, const std::vector<double>& Y, int n, double x);

// The three nodes nearest to x (the upper pair when x lies midway).
double InterpolateQuadratic(const std::vector<double>& X, const std::vector<double>& Y, int n, double x);

// Z(i, j) tabulated at gridX[i], gridY[j]: Lagrange along gridY and then along
// gridX, over windows of up to eight nodes round (x, y).
double Interpolate2D(const std::vector<double>& gridX, const std::vector<double>& gridY, const Matrix& Z, int nx,
                     int ny, double x, double y);

}  // namespace korvi::numeric

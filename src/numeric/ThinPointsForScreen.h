#pragma once
// Thinning of scatter-plot points to those the screen can tell apart.

#include <vector>

#include "numeric/Matrix.h"

namespace korvi {
class ProgressSink;
}

namespace korvi::numeric {

// The screen size in twips (1/1440 inch); the window layer measures it.
struct ScreenTwips {
    double width = 0;
    double height = 0;
};

// Rounds X[i] and Y(i, s) (s < nSeries) to as many decimals as one screen
// unit resolves on each axis, keeps the first of the points whose rounded
// coordinates coincide and moves the kept points, in their order, to the
// front of X and Y; n receives their number. When more than maxPoints remain
// the rounding is repeated once over the kept points with one decimal fewer
// (a 0 becoming rounding to tens), and then the list is cut at maxPoints.
// An axis whose values are all equal gets 0 decimals.
void ThinPointsForScreen(std::vector<double>& X, Matrix& Y, int& n, int nSeries, ProgressSink* progress,
                         int maxPoints, ScreenTwips screen);

}  // namespace korvi::numeric

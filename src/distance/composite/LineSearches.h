#pragma once
// The one-dimensional search of the composite fits: a pair's own variable
// (its divergence, its time) at the optimum of its term while the shared
// parameters are held. The terms are smooth with first and second
// derivatives in closed form, so the search takes Newton steps on the
// derivative, kept inside a bracket of its sign change that shrinks with
// every step; a step that would leave the bracket halves it instead. From a
// start near the optimum one or two steps settle it.

#include <algorithm>
#include <cmath>

namespace korvi::distance::composite {

// A search's result: where the least value lies, whether that is the end of
// the range, and whether the steps settled within their limit.
struct LineSearchResult {
    double x = 0.0;
    bool atEnd = false;
    bool converged = true;
};

// The least value of a function over (0, end]. slopesAt(x) gives a point
// with members fx, fxx (the first two derivatives) and `outside` (true
// where the function is not defined, which the search steps away from
// towards the end). When the function still falls at the end and endMoves,
// the end moves on fivefold, up to farEnd, and `end` returns where it
// stopped. `at` returns the last point evaluated, at atX: within a step of
// less than stepShare x of the result, so that a caller can take the
// derivatives there for the result's own.
template <class Point, class SlopesAt>
LineSearchResult NewtonLineSearch(double x, double& end, bool endMoves, double farEnd, double stepShare, int itmax,
                                  SlopesAt&& slopesAt, Point& at, double& atX) {
    LineSearchResult result;
    double a = 0.0, b = end;
    bool endChecked = false;
    x = result.x = std::clamp(x, end * 1e-12, end);
    for (int it = 0; it < itmax; ++it) {
        at = slopesAt(x);
        atX = x;
        if (at.outside) {
            x = 0.5 * (x + b);
            continue;
        }
        result.x = x;
        if (at.fx == 0.0) return result;
        (at.fx > 0.0 ? b : a) = x;
        double next = at.fxx > 0.0 ? x - at.fx / at.fxx : b;
        if (next >= b && b == end && !endChecked) {
            endChecked = true;
            const Point there = slopesAt(end);
            if (!there.outside && there.fx < 0.0 && endMoves && end < farEnd) {
                a = x = end;
                b = end = std::min(5.0 * end, farEnd);
                endChecked = false;
                continue;
            }
            if (!there.outside && there.fx <= 0.0) {
                at = there;
                atX = result.x = end;
                result.atEnd = true;
                return result;
            }
        }
        if (!(next > a && next < b)) next = 0.5 * (a + b);
        result.x = next;
        if (std::fabs(next - x) <= stepShare * x) return result;
        x = next;
    }
    result.converged = false;
    return result;
}

}  // namespace korvi::distance::composite

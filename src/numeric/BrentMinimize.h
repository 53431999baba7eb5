#pragma once
// Brent's method in one variable: parabolic steps safeguarded by golden
// sections, within a bracket, to a relative tolerance.

#include <functional>
#include <optional>

namespace korvi::numeric {

// What some callers add to the search: f(bx) when they know it already, the
// absolute part of the tolerance (tol*|x| + guard), a stop at the second trial
// whose value equals the best exactly (x then moves to that trial), and a
// call after each iteration (its number, from 1).
struct BrentExtras {
    std::optional<double> fAtBx;
    double guard = 1e-10;
    bool stopAtSecondTie = false;
    std::function<void(int)> afterIteration;
};

// The parabola through (x, fx), (w, fw) and (v, fv) as Brent's method steps to
// it: its vertex lies at x + p / q, with q >= 0 (0 when the points are on a
// line or coincide).
struct ParabolicStep {
    double p = 0;
    double q = 0;
};
ParabolicStep ParabolaThrough(double x, double fx, double w, double fw, double v, double fv);

// Brent's method on f over the bracket ax <= bx <= cx (a = ax and b = cx are
// taken as given); xmin receives the best point, the result is f there.
double BrentMinimize(double ax, double bx, double cx, double& xmin, const std::function<double(double)>& f,
                     double lTol, int lMaxIter, const BrentExtras& extras = {});

}  // namespace korvi::numeric

#pragma once
// Brent's method in one variable: parabolic steps safeguarded by golden
// sections, within a bracket, to a relative tolerance.

#include <functional>
#include <optional>

namespace korvi::numeric {

// Brent's method on f over the bracket ax <= bx <= cx (a = ax and b = cx are
// taken as given); xmin receives the best point, the result is f there. The
// caller may hand over f(bx) when it knows it, and be told after each
// iteration (its number, from 1).
double BrentMinimize(double ax, double bx, double cx, double& xmin, const std::function<double(double)>& f,
                     double lTol, int lMaxIter, std::optional<double> fAtBx = {},
                     const std::function<void(int)>& afterIteration = {});

}  // namespace korvi::numeric

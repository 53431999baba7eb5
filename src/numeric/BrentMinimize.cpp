/*
 * Finds a minimum of a function of one variable inside a bracket that shrinks around the best
 * point. Each pass of BrentMinimize evaluates f once, at a step from ParabolaThrough when that
 * step is acceptable and from a golden section otherwise. The points x, w and v keep earlier
 * trials, x the best of them, and define the next parabola.
 */
#include "numeric/BrentMinimize.h"

#include <cmath>

namespace korvi::numeric {

// For (t - 2)^2 at x = 0, w = 1, v = 3: r = -3 and q = -9, so step.p = 24 and step.q = -12.
// Dropping the sign of step.q gives the step 24 / 12 = 2, the vertex.
ParabolicStep ParabolaThrough(double x, double fx, double w, double fw, double v, double fv) {
    const double r = (x - w) * (fx - fv);
    const double q = (x - v) * (fx - fw);
    ParabolicStep step{(x - v) * q - (x - w) * r, 2 * (q - r)};
    if (step.q > 0) step.p = -step.p;
    step.q = std::fabs(step.q);
    return step;
}

double BrentMinimize(double ax, double bx, double cx, double& xmin, const std::function<double(double)>& f,
                     double lTol, int lMaxIter, const BrentExtras& extras) {
    constexpr double kGolden = 0.381966;
    const double kAbsTol = extras.guard;
    int ties = 0;
    const auto sign = [](double v) { return v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0; };
    double a = ax, b = cx;
    double x = bx, w = bx, v = bx;
    double fx = extras.fAtBx ? *extras.fAtBx : f(bx), fw = fx, fv = fx;
    double d = 0, e = 0;
    for (int iter = 1; iter <= lMaxIter; ++iter) {
        const double xm = (a + b) / 2;
        const double tol1 = lTol * std::fabs(x) + kAbsTol, tol2 = 2 * tol1;
        // Stops once both ends of the bracket lie within tol2 of x.
        if (std::fabs(x - xm) <= tol2 - (b - a) / 2) break;
        bool golden = true;
        if (std::fabs(e) > tol1) {
            const auto [p, q] = ParabolaThrough(x, fx, w, fw, v, fv);
            const double etemp = e;
            e = d;
            // The step must be shorter than half the step before last and land inside the bracket.
            // With q = 0 the first test fails, so p / q is not computed.
            if (std::fabs(p) < std::fabs(q * etemp / 2) && p > q * (a - x) && p < q * (b - x)) {
                golden = false;
                d = p / q;
                const double u = x + d;
                if (u - a < tol2 || b - u < tol2) d = tol1 * sign(xm - x);
            }
        }
        if (golden) {
            e = x >= xm ? a - x : b - x;
            d = kGolden * e;
        }
        const double u = std::fabs(d) >= tol1 ? x + d : x + tol1 * sign(d);
        const double fu = f(u);
        // Ties are counted over the whole search, not only in succession.
        if (extras.stopAtSecondTie && fu == fx && ++ties == 2) {
            x = u;
            break;
        }
        if (fu <= fx) {
            (u >= x ? a : b) = x;
            v = w, fv = fw;
            w = x, fw = fx;
            x = u, fx = fu;
        } else {
            (u < x ? a : b) = u;
            if (fu <= fw || w == x) {
                v = w, fv = fw;
                w = u, fw = fu;
            } else if (fu <= fv || v == x || v == w) {
                v = u, fv = fu;
            }
        }
        if (extras.afterIteration) extras.afterIteration(iter);
    }
    xmin = x;
    return fx;
}

}  // namespace korvi::numeric

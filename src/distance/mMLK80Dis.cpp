/*
 * Fits the K80 model to one pair by maximum likelihood. GetMLK80Dist first tries the closed form;
 * where that has no usable solution it alternates two one-dimensional searches, over d with kappa
 * fixed and over kappa with d fixed, until a search gains too little. Both searches run the same
 * Brent routine on the negative log-likelihood, which compares the observed counts with the
 * proportions expected for kappa and d.
 */
#include "distance/mMLK80Dis.h"

#include <cmath>
#include <functional>

namespace korvi::distance {
namespace {

struct Expected {
    double P, Q;
};

// Both proportions are 0 at d = 0 and tend to 1/4 and 1/2 as d grows. With kappa = 2 and d = 0.1,
// e1 = exp(-0.1) = 0.9048 and e2 = exp(-0.15) = 0.8607, giving P = 0.0459 and Q = 0.0476.
Expected ExpectedProportions(double kappa, double d) {
    const double c = kappa + 2.0;
    const double e1 = std::exp(-4.0 * d / c), e2 = std::exp(-2.0 * d * (kappa + 1.0) / c);
    return {e1 / 4.0 + 0.25 - e2 / 2.0, 0.5 - e1 / 2.0};
}

double Sign(double x) { return x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0); }

// Brent's parabolic interpolation with golden-section steps.
double Brent(double ax, double bx, double cx, const std::function<double(double)>& F, double& xmin,
             std::int32_t maxIter, double tolerance) {
    constexpr double kGolden = 0.381966;
    double a = ax, b = cx;
    // x is the best point so far, w the second best and v the previous w; [a, b] encloses x
    // throughout.
    double x = bx, w = bx, v = bx;
    double fx = F(bx), fw = fx, fv = fx;
    double e = 0.0, step = 0.0;
    for (std::int32_t iter = 0; iter < maxIter; ++iter) {
        const double xm = (a + b) / 2.0;
        const double tol1 = tolerance * std::fabs(x) + 1e-10, tol2 = 2.0 * tol1;
        // Stops once the farther end of the bracket lies within tol2 of x.
        if (std::fabs(x - xm) <= tol2 - (b - a) / 2.0) break;
        bool parabolic = false;
        if (std::fabs(e) > tol1) {
            const double r = (x - w) * (fx - fv);
            double q = (x - v) * (fx - fw);
            double p = (x - v) * q - (x - w) * r;
            // The parabola through x, w and v has its lowest point at x + p/q. The sign of q moves
            // into p, so the bounds below can be tested without dividing.
            q = 2.0 * (q - r);
            if (static_cast<float>(q) > 0.0f) p = -p;
            q = std::fabs(q);
            const double oldE = e;
            e = step;
            // The parabolic step must be under half the step before last and land inside the
            // bracket. With q = 0 the first test fails, so p / q never divides by zero.
            if (std::fabs(p) < std::fabs(q * oldE / 2.0) && p > q * (a - x) && p < q * (b - x)) {
                step = p / q;
                const double t = x + step;
                if (t - a < tol2 || b - t < tol2) step = tol1 * Sign(xm - x);
                parabolic = true;
            }
        }
        if (!parabolic) {
            // Golden-section step into the larger part: with a = 0, b = 5 and x = 2, e = 3 and the
            // next point is about 3.146.
            e = x >= xm ? a - x : b - x;
            step = kGolden * e;
        }
        const double t = std::fabs(step) >= tol1 ? x + step : x + tol1 * Sign(step);
        const double ft = F(t);
        if (ft > fx) {
            if (t < x)
                a = t;
            else
                b = t;
            if (ft <= fw || w == x) {
                v = w;
                fv = fw;
                w = t;
                fw = ft;
            } else if (ft <= fv || v == x || v == w) {
                v = t;
                fv = ft;
            }
        } else {
            if (t >= x)
                a = x;
            else
                b = x;
            v = w;
            fv = fw;
            w = x;
            fw = fx;
            x = t;
            fx = ft;
        }
    }
    xmin = x;
    return fx;
}

}  // namespace

// The likelihood omits terms that do not depend on kappa or d. d must be above 0, where the
// logarithms are finite, hence the lower end of 1e-10 in the first distance search.
double GetK80NegLnL(double kappa, double d, double P, double Q, double L) {
    const Expected ex = ExpectedProportions(kappa, d);
    return -(P * std::log(ex.P) + Q * std::log(ex.Q) + (L - P - Q) * std::log(1.0 - ex.P - ex.Q));
}

double MinimizeK80Kappa(double ax, double bx, double cx, double d, double P, double Q, double L, double& xmin,
                        std::int32_t maxIter, double tolerance) {
    return Brent(ax, bx, cx, [&](double kappa) { return GetK80NegLnL(kappa, d, P, Q, L); }, xmin, maxIter,
                 tolerance);
}

double MinimizeK80Dist(double ax, double bx, double cx, double kappa, double P, double Q, double L, double& xmin,
                       std::int32_t maxIter, double tolerance) {
    return Brent(ax, bx, cx, [&](double d) { return GetK80NegLnL(kappa, d, P, Q, L); }, xmin, maxIter, tolerance);
}

double GetMLK80Dist(double P, double Q, double L, double& kappa, double tolerance, bool expected, double& pExp,
                    double& qExp) {
    if (P == 0.0 && Q == 0.0) return 0.0;
    // Where the closed form exists with a positive kappa it is the exact
    // maximum, which the alternating searches only approach along the
    // ridge of the likelihood.
    const double p = P / L, q = Q / L, a1 = 1.0 - 2.0 * p - q, a2 = 1.0 - 2.0 * q;
    // With p = q = 0.1, a1 = 0.7 and a2 = 0.8, so kappa = 2.197 and d = 0.234. The test on q keeps
    // log(a2), the divisor, away from 0.
    if (a1 > 0.0 && a2 > 0.0 && q > 0.0 && 2.0 * std::log(a1) / std::log(a2) - 1.0 > 0.0) {
        kappa = 2.0 * std::log(a1) / std::log(a2) - 1.0;
        if (expected) {
            pExp = p;
            qExp = q;
        }
        return -0.5 * std::log(a1) - 0.25 * std::log(a2);
    }
    constexpr std::int32_t kIter = 200;
    constexpr double kSearchTol = 1e-6;
    kappa = 4.0;
    double d = 0.0;
    double lnL = -MinimizeK80Dist(1e-10, 2.0, 5.0, kappa, P, Q, L, d, kIter, kSearchTol);
    for (;;) {
        double newKappa = kappa;
        // The window moves with kappa, first 2 to 8, so later rounds can leave it. Each search
        // starts from the current value and returns nothing worse, so the likelihood does not fall
        // from round to round.
        const double lnLk = -MinimizeK80Kappa(kappa / 2.0, kappa, 2.0 * kappa, d, P, Q, L, newKappa, kIter,
                                              kSearchTol);
        kappa = newKappa;
        if (lnLk - lnL < tolerance) break;
        double newD = d;
        lnL = -MinimizeK80Dist(d / 3.0, d, 2.0 * d, kappa, P, Q, L, newD, kIter, kSearchTol);
        d = newD;
        if (lnL - lnLk <= tolerance) break;
    }
    if (expected) {
        const Expected ex = ExpectedProportions(kappa, d);
        pExp = ex.P;
        qExp = ex.Q;
    }
    return d;
}

}  // namespace korvi::distance

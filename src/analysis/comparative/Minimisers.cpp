/*
 * Minimises functions of one or several variables without derivatives. In one variable,
 * BracketMinLnL walks downhill to a triple around a minimum and the Brent wrappers refine such a
 * triple, one of them reusing a value of f(bx) the caller already has. In several variables, two
 * simplex loops replace the worst vertex by reflection, expansion or contraction, and shrink
 * towards the lowest vertex when that fails. The two loops differ in their stopping test, in who
 * supplies the start values and in what the expansion factor multiplies. No state is kept here
 * between calls.
 */
#include "analysis/comparative/Minimisers.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "foundation/CancelRequest.h"
#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "numeric/BrentMinimize.h"

namespace korvi::analysis::comparative {

namespace {

constexpr double kGold = 1.618034;
// Caps a parabolic step at this many times the interval from bx to cx, so that a nearly straight
// stretch cannot throw the search arbitrarily far.
constexpr double kParabolaLimit = 100.0;
constexpr double kTinyDenominator = 1e-20;
// Passes of the bracketing before it gives up on a function that keeps
// falling (a rate floored at its lower limit gives equal values for ever).
constexpr int kBracketPasses = 50;

void SetBar(ProgressSink* bar, double value) {
    if (bar) bar->setValue(value);
}

// Brent's method on the sorted ends: a descending triple would otherwise
// meet the stopping test at once and return bx unrefined. The objectives here
// never move a point inside a bracket of positive rates, so they are handed
// a copy.
double Brent(const Objective1& f, double ax, double bx, double cx, std::optional<double> fx, double tol,
             std::int32_t itmax, ProgressSink* bar, double& xmin) {
    if (bar) bar->setRange(0, itmax);
    numeric::BrentExtras extras;
    extras.fAtBx = fx;
    extras.afterIteration = [bar](int iter) { SetBar(bar, iter); };
    const double fmin = numeric::BrentMinimize(std::min(ax, cx), bx, std::max(ax, cx), xmin,
                                               [&f](double x) { return f(x); }, tol, itmax, extras);
    SetBar(bar, 0);
    return fmin;
}

// Computes a * x + b * y by coordinate; y needs at least as many coordinates as x. The callers
// pass weights that sum to 1, which keeps the result on the line through the two points.
std::vector<double> Combine(double a, const std::vector<double>& x, double b, const std::vector<double>& y) {
    std::vector<double> out(x.size());
    for (std::size_t j = 0; j < x.size(); ++j) out[j] = a * x[j] + b * y[j];
    return out;
}

// Requires n + 1 vertices of n coordinates. With n at least 1 there are two vertices or more,
// which the searches for the highest and next-highest vertex rely on.
void RequireSimplex(const Simplex& s, std::int32_t n, const char* source) {
    if (n < 1 || s.size() != static_cast<std::size_t>(n) + 1) RaiseError(errnum::SubscriptOutOfRange, source);
    for (const auto& vertex : s)
        if (vertex.size() != static_cast<std::size_t>(n)) RaiseError(errnum::SubscriptOutOfRange, source);
}

}  // namespace

void BracketMinLnL(const Objective1& f, double& ax, double& bx, double& cx, double& fa, double& fb, double& fc) {
    fa = f(ax);
    fb = f(bx);
    // Orders the pair so that the walk from ax to bx goes downhill; the values must be swapped
    // with their points.
    if (fb > fa) {
        std::swap(ax, bx);
        std::swap(fa, fb);
    }
    cx = bx + kGold * (bx - ax);
    fc = f(cx);
    // The negated test also goes on when fb equals fc, so a flat stretch is walked across until
    // the passes run out. The triple may then still not bracket a minimum.
    for (int pass = 0; !(fb < fc) && pass < kBracketPasses; ++pass) {
        if (ax == bx && bx == cx) return;  // the floor has pinned all three
        // Takes u at the vertex of the parabola through the three points. For f = (x - 3)^2 from 0
        // and 1, cx is 2.618, r = 3.854 and q = 8.09, which gives u = 3. That lies beyond cx and
        // is lower, so the triple ends as 2.618, 3, 3.618.
        const double r = (bx - ax) * (fb - fc);
        const double q = (bx - cx) * (fb - fa);
        double den = q - r;
        // Points nearly on a straight line make the denominator vanish. The replacement keeps u
        // finite; a far-off u is then held at ulim or gives way to a golden step, and three equal
        // values give u = bx, which also leads to a golden step.
        if (std::fabs(den) < kTinyDenominator) den = kTinyDenominator;
        double u = bx - ((bx - cx) * q - (bx - ax) * r) / (2.0 * den);
        const double ulim = bx + kParabolaLimit * (cx - bx);
        double fu = 0.0;
        // True when u lies strictly between bx and cx, whichever way the walk is heading; the
        // product form spares a case for each direction.
        if ((bx - u) * (u - cx) > 0.0) {
            fu = f(u);
            // Here fc is not above fb, so a u lower than cx is lower than both neighbours and
            // becomes the middle point.
            if (fu < fc) {
                ax = bx, fa = fb;
                bx = u, fb = fu;
                return;
            }
            // The function rises from bx to u, so the minimum lies between ax and u, and cx can be
            // drawn in to u.
            if (fu > fb) {
                cx = u, fc = fu;
                return;
            }
            u = cx + kGold * (cx - bx);
            fu = f(u);
        } else if ((cx - u) * (u - ulim) > 0.0) {
            fu = f(u);
            // Still falling at u: the points move on by one and a golden step is added, so that
            // the common shift below leaves u's old position as the middle point.
            if (fu < fc) {
                bx = cx, cx = u;
                fb = fc, fc = fu;
                u = cx + kGold * (cx - bx);
                fu = f(u);
            }
        } else if ((u - ulim) * (ulim - cx) >= 0.0) {
            u = ulim;
            fu = f(u);
        } else {
            u = cx + kGold * (cx - bx);
            fu = f(u);
        }
        // Drops the oldest point. The values have to move in the same order as the points, or the
        // next parabola would be fitted to mismatched pairs.
        ax = bx, bx = cx, cx = u;
        fa = fb, fb = fc, fc = fu;
    }
}

double BrentMinLnL(const Objective1& f, double ax, double bx, double cx, double tol, std::int32_t itmax,
                   ProgressSink* bar, double& xmin) {
    return Brent(f, ax, bx, cx, std::nullopt, tol, itmax, bar, xmin);
}

double BrentMinRate(const Objective1& f, double ax, double bx, double cx, double fx, double tol,
                    std::int32_t itmax, double& xmin) {
    return Brent(f, ax, bx, cx, fx, tol, itmax, nullptr, xmin);
}

std::int32_t SimplexMinLnL(const ObjectiveN& f, std::int32_t n, Simplex& simplex, double expansion,
                           double contraction, double tol, std::int32_t maxIter, ProgressSink* bar,
                           std::vector<double>& point, std::vector<double>& values) {
    RequireSimplex(simplex, n, "SimplexMinLnL");
    const std::size_t m = static_cast<std::size_t>(n) + 1;
    values.assign(m, 0.0);
    for (std::size_t k = 0; k < m; ++k) values[k] = f(simplex[k]);
    if (bar) bar->setRange(0, maxIter);
    // Starts above the tolerance because no variance has been computed yet.
    double measure = tol + 1.0;
    std::int32_t iter = 0;
    while (iter < maxIter && measure > tol) {
        ThrowIfCancelled("SimplexMinLnL");
        ++iter;
        std::size_t hi = 0, lo = 0;
        for (std::size_t k = 1; k < m; ++k) {
            if (values[k] > values[hi]) hi = k;
            if (values[k] < values[lo]) lo = k;
        }
        // Starts from a vertex other than hi, so that hi is never compared with itself as its own
        // runner-up. With n = 1 this is the lowest vertex whenever the two values differ.
        std::size_t nextHi = hi == 0 ? 1 : 0;
        for (std::size_t k = nextHi + 1; k < m; ++k)
            if (k != hi && values[k] > values[nextHi]) nextHi = k;
        // Centroid of the vertices other than the highest; the reflection, expansion and
        // contraction below move along the line from the highest vertex through it.
        std::vector<double> c(static_cast<std::size_t>(n), 0.0);
        for (std::size_t k = 0; k < m; ++k)
            if (k != hi)
                for (std::size_t j = 0; j < c.size(); ++j) c[j] += simplex[k][j];
        for (double& cj : c) cj /= n;

        std::vector<double> xr = Combine(2.0, c, -1.0, simplex[hi]);
        const double fr = f(xr);
        if (fr < values[lo]) {
            // The expansion factor is added to the reflected distance. With c = 1, the highest
            // vertex at 3 and expansion 1, xr is -1 and xe is -3, twice as far from c.
            std::vector<double> xe = Combine(1.0 + expansion, xr, -expansion, c);
            const double fe = f(xe);
            // The expanded point is compared with the lowest vertex, not with the reflected one:
            // with values 3 at lo, 1 at xr and 2 at xe, xe is kept.
            if (fe < values[lo])
                simplex[hi] = std::move(xe), values[hi] = fe;
            else
                simplex[hi] = std::move(xr), values[hi] = fr;
        } else if (fr <= values[nextHi]) {
            simplex[hi] = std::move(xr), values[hi] = fr;
        } else {
            // Keeps the reflected point first if it is no worse, so the contraction starts from
            // the better side of the centroid. From here simplex[hi] must be read, since xr may
            // have been moved from.
            if (fr <= values[hi]) simplex[hi] = std::move(xr), values[hi] = fr;
            std::vector<double> xc = Combine(1.0 - contraction, c, contraction, simplex[hi]);
            const double fc = f(xc);
            if (fc > values[hi]) {
                // The lowest vertex is averaged with itself and so stays where it is, but it is
                // evaluated again with the others.
                for (std::size_t k = 0; k < m; ++k) {
                    for (std::size_t j = 0; j < c.size(); ++j) simplex[k][j] = 0.5 * (simplex[k][j] + simplex[lo][j]);
                    values[k] = f(simplex[k]);
                }
            } else {
                simplex[hi] = std::move(xc), values[hi] = fc;
            }
        }
        // About the mean: at a large |lnL| the sum of squares less m * mean^2
        // cancels to rounding noise and met the tolerance by chance.
        double sum = 0.0;
        for (double v : values) sum += v;
        const double mean = sum / static_cast<double>(m);
        double sumSq = 0.0;
        for (double v : values) sumSq += (v - mean) * (v - mean);
        // Division by n, one less than the number of vertices, gives the sample variance: values
        // 10 and 12 with n = 1 give (1 + 1) / 1 = 2.
        measure = sumSq / n;
        SetBar(bar, iter);
    }
    SetBar(bar, 0);
    point.assign(m, 0.0);
    std::vector<double> centroid(static_cast<std::size_t>(n), 0.0);
    for (const auto& vertex : simplex)
        for (std::size_t j = 0; j < centroid.size(); ++j) centroid[j] += vertex[j] / static_cast<double>(m);
    const double value = f(centroid);
    // Copied only after the evaluation, because f may have moved the centroid and the reported
    // value belongs to the moved point.
    std::copy(centroid.begin(), centroid.end(), point.begin());
    point[static_cast<std::size_t>(n)] = value;
    return iter;
}

void SimplexMinRates(const ObjectiveN& f, Simplex& p, std::vector<double>& y, std::int32_t n, double ftol,
                     double reflection, double contraction, double expansion, std::int32_t maxIter,
                     std::int32_t& iter, std::vector<double>& best, double& fbest) {
    RequireSimplex(p, n, "SimplexMinRates");
    const std::size_t m = static_cast<std::size_t>(n) + 1;
    // The start values are taken as given and not computed here, so y must match p vertex by
    // vertex.
    if (y.size() != m) RaiseError(errnum::SubscriptOutOfRange, "SimplexMinRates");
    iter = 0;
    for (;;) {
        ThrowIfCancelled("SimplexMinRates");
        std::size_t lo = 0, hi = 0, nextHi = 1;
        // Seeds hi and nextHi with two different vertices in the right order; the scan then keeps
        // them distinct.
        if (!(y[0] > y[1])) hi = 1, nextHi = 0;
        for (std::size_t i = 0; i < m; ++i) {
            if (y[i] < y[lo]) lo = i;
            if (y[i] > y[hi]) {
                nextHi = hi;
                hi = i;
            } else if (y[i] > y[nextHi] && i != hi) {
                nextHi = i;
            }
        }
        // Both values zero: nothing is left to gain, and the quotient is 0/0.
        const double scale = std::fabs(y[lo]) + std::fabs(y[hi]);
        const double rtol = scale > 0.0 ? 2.0 * std::fabs(y[hi] - y[lo]) / scale : 0.0;
        // Tested before the count goes up, so iter is the number of iterations completed and
        // maxIter = 0 returns the best start vertex without calling f. For values 100 and 101 the
        // quotient is 2 / 201, about 0.00995. maxIter must not be negative, as the cap is an
        // equality test.
        if (rtol < ftol || iter == maxIter) break;
        ++iter;
        std::vector<double> pbar(static_cast<std::size_t>(n), 0.0);
        for (std::size_t i = 0; i < m; ++i)
            if (i != hi)
                for (std::size_t j = 0; j < pbar.size(); ++j) pbar[j] += p[i][j];
        for (double& v : pbar) v /= n;
        std::vector<double> pr = Combine(1.0 + reflection, pbar, -reflection, p[hi]);
        const double ypr = f(pr);
        if (ypr <= y[lo]) {
            // Here the expansion factor multiplies the whole reflected distance, unlike in
            // SimplexMinLnL: with pbar = 1, pr = -1 and expansion 2, prr is -3. A factor of 1
            // would only give pr again.
            std::vector<double> prr = Combine(1.0 - expansion, pbar, expansion, pr);
            const double yprr = f(prr);
            if (yprr < y[lo])
                p[hi] = std::move(prr), y[hi] = yprr;
            else
                p[hi] = std::move(pr), y[hi] = ypr;
        } else if (ypr >= y[nextHi]) {
            // Replacing the highest vertex first makes the contraction work from the better of the
            // old and reflected points.
            if (ypr < y[hi]) p[hi] = std::move(pr), y[hi] = ypr;
            std::vector<double> prr = Combine(1.0 - contraction, pbar, contraction, p[hi]);
            const double yprr = f(prr);
            if (yprr < y[hi]) {
                p[hi] = std::move(prr), y[hi] = yprr;
            } else {
                for (std::size_t i = 0; i < m; ++i) {
                    // Skipping the lowest vertex keeps its value valid without another evaluation,
                    // so the best point found is never lost in a shrink.
                    if (i == lo) continue;
                    for (std::size_t j = 0; j < pbar.size(); ++j) p[i][j] = 0.5 * (p[i][j] + p[lo][j]);
                    y[i] = f(p[i]);
                }
            }
        } else {
            p[hi] = std::move(pr), y[hi] = ypr;
        }
    }
    std::size_t lowest = 0;
    for (std::size_t i = 1; i < m; ++i)
        if (y[i] < y[lowest]) lowest = i;
    // Since nothing is evaluated here, f's last call may have been at another vertex; a caller
    // that relies on side effects of f has to evaluate best itself.
    best = p[lowest];
    fbest = y[lowest];
}

}  // namespace korvi::analysis::comparative

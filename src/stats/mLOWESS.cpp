/*
 * Smooths a scatter by weighted regressions over nearby points, in two independent ways. Both work
 * on a copy of the points in ascending x and put fits and residuals back in the caller's order
 * before the optional table is written. LowessRobust repeats LowessPass, which fits selected
 * points through LowessFitPoint and interpolates the rest, while RobustnessWeights turns the
 * residuals of one pass into weights for the next. LowessLocalPoly makes a single pass and fits at
 * every point through LocalPolyAt. The window searches rely on ascending x, so a caller that turns
 * sorting off must supply that order.
 */
#include "stats/mLOWESS.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "stats/StatsText.h"

namespace korvi::stats {

namespace {

double Cube(double v) { return v * v * v; }

// The points in ascending x: the order (sorted position -> input index) and
// the sorted copies. Points of equal x get equal fits whatever their order,
// so any sort that orders x serves.
struct SortedPoints {
    std::vector<int> order;
    std::vector<double> x, y;
};

// Without sorting, the copies and an identity order are still made, so the callers run the same
// code either way. Equal x are ordered by the second member of the pair, the input index.
SortedPoints SortByX(const std::vector<double>& x, const std::vector<double>& y, int n, bool sort) {
    SortedPoints p;
    p.order.resize(n);
    p.x.resize(n);
    p.y.resize(n);
    if (!sort) {
        std::iota(p.order.begin(), p.order.end(), 0);
        std::copy(x.begin(), x.begin() + n, p.x.begin());
        std::copy(y.begin(), y.begin() + n, p.y.begin());
        return p;
    }
    // Sorting the keys beside their positions, not positions by looking the
    // keys up, keeps the sort in the cache.
    std::vector<std::pair<double, int>> keyed(n);
    for (int i = 0; i < n; ++i) keyed[i] = {x[i], i};
    std::sort(keyed.begin(), keyed.end());
    for (int i = 0; i < n; ++i) {
        p.order[i] = keyed[i].second;
        p.x[i] = keyed[i].first;
        p.y[i] = y[keyed[i].second];
    }
    return p;
}

// Puts values computed in sorted order back at their input positions.
void ToInputOrder(const std::vector<int>& order, const std::vector<double>& sorted, std::vector<double>& out) {
    // The order holds each input index once, so each slot is filled once: with order 2, 0, 1 the
    // value sorted[0] goes to out[2]. Nothing is resized here; out must already be long enough.
    for (std::size_t i = 0; i < order.size(); ++i) out[order[i]] = sorted[i];
}

std::string LowessTable(const std::vector<double>& x, const std::vector<double>& y, int n,
                        const std::vector<double>& fitted, const std::vector<double>& residuals,
                        const std::vector<double>* weights, int decimals) {
    // Six characters for the case number and 14 for each column: 6 + 4 * 14 = 62, or 76 with the
    // weights. The heading is spaced to match, so a changed column width must be changed there
    // too.
    const int width = weights ? 76 : 62;
    std::string text;
    text.reserve(static_cast<std::size_t>(n + 8) * (width + 2) + 64);
    text += "LOWESS output:" + kCrLf + kCrLf + std::string(width, '=') + kCrLf +
            "Case               x             y    PredictedY      Residual" + (weights ? "        Weight" : "") +
            kCrLf + std::string(width, '-') + kCrLf;
    for (int i = 0; i < n; ++i) {
        text += PadFixed(std::to_string(i + 1), 6, true);
        text += FormatNumFixed(x[i], 14, decimals);
        text += FormatNumFixed(y[i], 14, decimals);
        text += FormatNumFixed(fitted[i], 14, decimals);
        text += FormatNumFixed(residuals[i], 14, decimals);
        if (weights) text += FormatNumFixed((*weights)[i], 14, decimals);
        text += kCrLf;
    }
    text += std::string(width, '=') + kCrLf;
    return text;
}

// One pass of the robust smoother over the sorted points.
void LowessPass(const std::vector<double>& x, const std::vector<double>& y, int n, int ns, double delta, double range,
                bool useRobustness, const std::vector<double>& rw, std::vector<double>& ys, std::vector<double>& scratch) {
    // The window left..right holds ns points and only slides to the right, because x ascends. The
    // point i is fitted next; last is the latest point with a final value, -1 before the first
    // fit.
    int left = 0, right = ns - 1, last = -1, i = 0;
    for (;;) {
        // The window moves while the point about to enter is strictly nearer than the one about to
        // leave. For x = 0, 1, 2, 3, ns = 2 and a target of 2, it moves from 0..1 to 1..2 and
        // stops there, as 1 and 3 are equally near.
        while (right < n - 1 && x[i] - x[left] > x[right + 1] - x[i]) {
            ++left;
            ++right;
        }
        bool ok = false;
        LowessFitPoint(x, y, n, x[i], ys[i], left, right, scratch, useRobustness, rw, ok, range);
        // The fit leaves ys[i] unwritten when no point carries weight, so the point's own y stands
        // in.
        if (!ok) ys[i] = y[i];
        // Points passed over since the last fit go on the straight line between the two fits. Ties
        // with x[last] were taken up below, so x[i] is greater and denom is not zero.
        if (last < i - 1) {
            const double denom = x[i] - x[last];
            for (int j = last + 1; j < i; ++j) {
                const double a = (x[j] - x[last]) / denom;
                ys[j] = a * ys[i] + (1 - a) * ys[last];
            }
        }
        last = i;
        // The next fit is at the farthest point within delta of the last one, or at the very next
        // point if none is so near. With x = 0, 1, 2, 3 and delta = 2.5, the fit at 0 is followed
        // by one at 2, and 1 is interpolated. Taking at least last + 1 keeps the loop advancing.
        const double cut = x[last] + delta;
        int m = last + 1;
        for (; m < n; ++m) {
            if (x[m] > cut) break;
            if (x[m] == x[last]) {
                ys[m] = ys[last];
                last = m;
            }
        }
        if (last >= n - 1) break;
        i = std::max(last + 1, m - 1);
    }
}

// Bisquare weights from the residuals, scaled by six times their median.
// False, with every weight 1, when that scale is negligible beside the mean
// residual: the fit is then exact up to rounding, and weighing rounding
// noise would throw good points away.
bool RobustnessWeights(const std::vector<double>& res, int n, std::vector<double>& rw) {
    // The weight array holds the sorted absolute residuals first.
    std::vector<double>& a = rw;
    double mean = 0;
    for (int i = 0; i < n; ++i) {
        a[i] = std::fabs(res[i]);
        mean += a[i] / n;
    }
    const int m1 = n / 2;
    // Nothing before position m1 is now larger than a[m1], so for even n the lower middle value is
    // the maximum of the first half. Three times the sum of the two is six times their mean: 2 and
    // 4 give 18.
    std::nth_element(a.begin(), a.begin() + m1, a.begin() + n);
    double cmad;
    if (n % 2 == 0) {
        const double upper = a[m1];
        const double lower = *std::max_element(a.begin(), a.begin() + m1);
        cmad = 3 * (upper + lower);
    } else {
        cmad = 6 * a[m1];
    }
    if (cmad < 1e-7 * mean) {
        std::fill(rw.begin(), rw.begin() + n, 1.0);
        return false;
    }
    const double c9 = 0.999 * cmad, c1 = 0.001 * cmad;
    // The selection has shuffled a, which is the same array as rw, so the sizes are taken again
    // from res. A residual of half cmad gets (1 - 0.25) squared = 0.5625. When all residuals are
    // zero, cmad is zero too, and the first branch gives 1 before any division.
    for (int i = 0; i < n; ++i) {
        const double r = std::fabs(res[i]);
        if (r <= c1)
            rw[i] = 1;
        else if (r <= c9)
            rw[i] = (1 - (r / cmad) * (r / cmad)) * (1 - (r / cmad) * (r / cmad));
        else
            rw[i] = 0;
    }
    return true;
}

void RequirePoints(std::size_t size, int n, const char* source) {
    if (n < 0 || static_cast<std::size_t>(n) > size) RaiseError(errnum::SubscriptOutOfRange, source);
}

}  // namespace

void LowessFitPoint(const std::vector<double>& x, const std::vector<double>& y, int n, double xs,
                    double& fittedValue, int left, int right, std::vector<double>& scratch, bool useRobustness,
                    const std::vector<double>& robustnessWeights, bool& ok, double range) {
    std::vector<double>& w = scratch;
    // The reach h is the distance from xs to the farther end of the window.
    const double h = std::max(xs - x[left], x[right] - xs);
    // With every x in reach equal to xs (h = 0) each weight is 1 and perH is not used.
    const double h9 = 0.999 * h, h1 = 0.001 * h, perH = h > 0 ? 1 / h : 0;
    // The weights and their sums in one pass, the spread about their centre
    // in a second: the weighted line needs no more.
    double sum = 0, sumX = 0, sumY = 0;
    int j = left;
    // The scan may go past right: with h = 0, further points tied with xs take part as well.
    // Points too far to the left get weight 0 and the scan goes on; the first one too far to the
    // right ends it.
    for (; j < n; ++j) {
        w[j] = 0;
        const double r = std::fabs(x[j] - xs);
        if (r <= h9) {
            // The tricube weight falls from 1 at xs towards 0 at distance h; halfway it is (1 -
            // 0.125) cubed, about 0.67.
            w[j] = r <= h1 ? 1 : Cube(1 - Cube(r * perH));
            if (useRobustness) w[j] *= robustnessWeights[j];
            sum += w[j];
            sumX += w[j] * x[j];
            sumY += w[j] * y[j];
        } else if (x[j] > xs) {
            break;
        }
    }
    const int rt = j - 1;
    if (!(sum > 0)) {
        ok = false;
        return;
    }
    ok = true;
    // The line is written about the weighted mean a, where its height is the weighted mean of y.
    // Since the weighted sum of x - a is zero, slopeSum needs no mean taken from y.
    const double a = sumX / sum;
    double fit = sumY / sum;
    if (h > 0) {
        double c = 0, slopeSum = 0;
        for (int k = left; k <= rt; ++k) {
            const double d = x[k] - a;
            c += w[k] * d * d;
            slopeSum += w[k] * d * y[k];
        }
        c /= sum;
        // Where the weighted x spread no more than a thousandth of the whole range, the slope
        // would be a quotient of two tiny numbers, so the mean of y stands alone.
        if (std::sqrt(c) > 0.001 * range) fit += (xs - a) / c * (slopeSum / sum);
    }
    fittedValue = fit;
}

bool LowessRobust(const std::vector<double>& x, const std::vector<double>& y, int n, std::vector<double>& fitted,
                  std::vector<double>& robustnessWeights, std::vector<double>& residuals, bool sort, bool report,
                  double F, int NumStep, int decimals, std::string& reportText, std::optional<double> delta) {
    // The size of fitted is checked before the early exit because a single point writes to it; the
    // other two outputs are checked after it, as that exit leaves them alone.
    RequirePoints(std::min({x.size(), y.size(), fitted.size()}), n, "LowessRobust");
    if (n < 2) {
        if (n == 1) fitted[0] = y[0];
        return false;
    }
    RequirePoints(std::min(robustnessWeights.size(), residuals.size()), n, "LowessRobust");
    if (NumStep < 0)
        Refuse(errnum::InvalidCall, "LowessRobust", "The number of robustness steps must be 0 or more.");
    const SortedPoints p = SortByX(x, y, n, sort);
    const double range = p.x[n - 1] - p.x[0];
    const double d = delta ? *delta : range / 50;
    // n = 20 with F = 0.25 gives 5 points; n = 6 gives floor(1.5) = 1, raised to 2. The cap at n
    // keeps the first window inside the arrays.
    const int ns = std::max(2, std::min(n, static_cast<int>(std::floor(n * F))));
    std::vector<double> ys(n), res(n), rw(n);
    // The plain fit comes first, hence one pass more than NumStep. rw starts as zeros, so that
    // first pass must not use it.
    for (int pass = 1; pass <= NumStep + 1; ++pass) {
        // The residuals are computed after the pass, so their array serves
        // as the scratch of the local fits meanwhile.
        LowessPass(p.x, p.y, n, ns, d, range, pass > 1, rw, ys, res);
        for (int i = 0; i < n; ++i) res[i] = p.y[i] - ys[i];
        // Testing for the last pass first skips a new set of weights, so rw still holds those the
        // pass used.
        if (pass == NumStep + 1 || !RobustnessWeights(res, n, rw)) break;
    }
    ToInputOrder(p.order, ys, fitted);
    ToInputOrder(p.order, res, residuals);
    if (NumStep >= 1) ToInputOrder(p.order, rw, robustnessWeights);
    if (report)
        reportText = LowessTable(x, y, n, fitted, residuals, NumStep != 0 ? &robustnessWeights : nullptr, decimals);
    return true;
}

namespace {

// The weighted least-squares polynomial of degree 2, 1 or 0 at xj over the
// window left..right, taking the highest degree that the weighted points fix.
double LocalPolyAt(const std::vector<double>& x, const std::vector<double>& y, int left, int right,
                   const std::vector<double>& w, double xj, bool quadratic) {
    // The S sums are weighted powers of x and the T sums the same with y: the normal equations,
    // solved below by determinants. A polynomial of degree m needs m + 1 distinct x, otherwise det
    // is zero. As x ascends, comparing with the previous weighted x is enough to count them.
    double S0 = 0, S1 = 0, S2 = 0, S3 = 0, S4 = 0, T0 = 0, T1 = 0, T2 = 0;
    int distinct = 0;
    double lastX = 0;
    for (int i = left; i <= right; ++i) {
        // Points with zero weight add nothing to the sums, so counting them could choose a degree
        // that the sums cannot fix.
        if (!(w[i] > 0)) continue;
        if (distinct == 0 || x[i] != lastX) ++distinct;
        lastX = x[i];
        const double xi = x[i], x2 = xi * xi;
        S0 += w[i];
        S1 += w[i] * xi;
        S2 += w[i] * x2;
        T0 += w[i] * y[i];
        T1 += w[i] * xi * y[i];
        if (quadratic) {
            S3 += w[i] * x2 * xi;
            S4 += w[i] * x2 * x2;
            T2 += w[i] * x2 * y[i];
        }
    }
    if (quadratic && distinct >= 3) {
        const double det = 2 * S1 * S2 * S3 + S0 * S2 * S4 - S2 * S2 * S2 - S1 * S1 * S4 - S0 * S3 * S3;
        const double a = (S0 * S2 * T2 + S1 * S3 * T0 + S1 * S2 * T1 - S2 * S2 * T0 - S1 * S1 * T2 - S0 * S3 * T1) / det;
        const double b = (S0 * S4 * T1 + S1 * S2 * T2 + S2 * S3 * T0 - S2 * S2 * T1 - S1 * S4 * T0 - S0 * S3 * T2) / det;
        const double c = (S2 * S3 * T1 + S2 * S4 * T0 + S1 * S3 * T2 - S2 * S2 * T2 - S1 * S4 * T1 - S3 * S3 * T0) / det;
        return xj * (a * xj) + (b * xj + c);
    }
    if (distinct >= 2) {
        const double det = S0 * S2 - S1 * S1;
        const double slope = (S0 * T1 - S1 * T0) / det;
        const double intercept = (S2 * T0 - S1 * T1) / det;
        return slope * xj + intercept;
    }
    // A point at the target itself is in the window with weight 1, so S0 is not zero.
    return T0 / S0;
}

}  // namespace

bool LowessLocalPoly(const std::vector<double>& x, const std::vector<double>& y, int n, std::vector<double>& fitted,
                     std::vector<double>& residuals, bool sort, bool report, double F, bool quadratic, int decimals,
                     std::string& reportText) {
    RequirePoints(std::min(x.size(), y.size()), n, "LowessLocalPoly");
    std::vector<double> fit(n), res(n);
    // n = 10 with F = 0.25 gives 2, raised to 3 for a quadratic. When k exceeds n the trimming
    // below does not run and all points are used.
    long k = static_cast<long>(std::floor(n * F));
    k = std::max<long>(k, quadratic ? 3 : 2);
    const SortedPoints p = SortByX(x, y, n, sort);
    std::vector<double> d(n), w(n);
    for (int j = 0; j < n; ++j) {
        const double xj = p.x[j];
        for (int i = 0; i < n; ++i) d[i] = std::fabs(p.x[i] - xj);
        int left = 0, right = n - 1;
        // Equally far ends go together, so the window can end one short of k. For x = 1, 2, 3, a
        // target of 2 and k = 2, both ends go and the middle point alone remains. It never
        // empties, as at least three points are present when two are dropped.
        while (right - left + 1 > k) {
            if (d[left] > d[right]) {
                ++left;
            } else if (d[left] < d[right]) {
                --right;
            } else {
                ++left;
                --right;
            }
        }
        double D = 0;
        for (int i = left; i <= right; ++i) D = std::max(D, d[i]);
        // The farthest point has d / D = 1 and so weight 0. D is 0 when the whole window lies at
        // xj.
        for (int i = left; i <= right; ++i) w[i] = D > 0 ? Cube(1 - Cube(d[i] / D)) : 1.0;
        fit[j] = LocalPolyAt(p.x, p.y, left, right, w, xj, quadratic);
        res[j] = p.y[j] - fit[j];
    }
    // ToInputOrder writes by index, so both outputs need their n slots first.
    fitted.assign(n, 0.0);
    residuals.assign(n, 0.0);
    ToInputOrder(p.order, fit, fitted);
    ToInputOrder(p.order, res, residuals);
    if (report) reportText = LowessTable(x, y, n, fitted, residuals, nullptr, decimals);
    return true;
}

}  // namespace korvi::stats

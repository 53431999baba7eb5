/*
 * Estimates the transition/transversion ratio and the rate value for PHYLIP's programs by running
 * them with trial values and minimising what session.objective returns. A single parameter goes
 * through Brent's method, both together through a downhill simplex; each trial is turned into the
 * list of keys typed at the program's menu. A starting tree, when given, is written before the
 * search and removed after it. The caller's parameters change only when the search ends with a
 * finite value.
 */
#include "phylo/external/PhylipEstimate.h"

#include <algorithm>
#include <cmath>

#include "foundation/Host.h"
#include "foundation/Random.h"
#include "phylo/external/PhylipRun.h"
#include "numeric/BrentMinimize.h"

namespace korvi::phylo::external {

namespace {

constexpr double kRatioLow = 0.5, kRatioHigh = 60.0, kRatioTol = 1e-4, kRatioGuard = 1e-5;
// The rate value is the coefficient of variation of the rates, 1/sqrt(alpha): the range 0.1 to 10
// stands for alpha from 100 down to 0.01.
constexpr double kRateLow = 0.1, kRateStart = 1.0, kRateHigh = 10.0, kRateTol = 1e-6, kRateGuard = 1e-7;
constexpr int kMaxIter = 100;

using Point = std::array<double, 2>;

// Only lower bounds are kept; the simplex may go above kRatioHigh and kRateHigh, which bind the
// Brent searches alone.
Point Limited(Point p, const Point& lower) {
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = std::max(p[i], lower[i]);
    return p;
}

}  // namespace

// Returns the least value found and puts its place into `x`. The progress bar counts iterations up
// to `maxIter` and is set back to 0 at the end.
double PhylipBrent(double a, double x0, double b, double tol, double guard, int maxIter, bool stopAtSecondTie,
                   const std::function<double(double)>& f, double& x, ProgressSink* progress) {
    if (progress) progress->setRange(0, maxIter);
    numeric::BrentExtras extras;
    extras.guard = guard;
    extras.stopAtSecondTie = stopAtSecondTie;
    if (progress) extras.afterIteration = [progress](int i) { progress->setValue(i); };
    const double value = numeric::BrentMinimize(a, x0, b, x, f, tol, maxIter, extras);
    if (progress) progress->setValue(0);
    return value;
}

// Minimises `f` over two coordinates by the method of Nelder and Mead. `maxPasses` limits passes,
// not calls of `f`: a pass costs one call for a plain reflection and up to four when the triangle
// shrinks. The point returned is the mean of the three vertices, but the value is the least one at
// a vertex, so it need not be `f` at that point.
SimplexResult PhylipSimplex(const Point& start, const Point& lower, double tol, int maxPasses,
                            const std::function<double(const Point&)>& f, Random& random) {
    std::array<Point, 3> p{start, start, start};
    // Vertices on one line (both coordinates scaled alike, or two equal
    // vertices) would keep the search on that line for good: drawn again.
    const auto flat = [&] {
        // Twice the signed area of the triangle. From start (2,2), the draws (1,1) and (3,3) give
        // 0 and are flat, while (1,3) and (3,3) give -2.
        const double area = (p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) - (p[1][1] - p[0][1]) * (p[2][0] - p[0][0]);
        return std::fabs(area) <= 1e-12 * (std::fabs(start[0] * start[1]) + 1e-300);
    };
    // Each coordinate is halved or raised by half at random. The limit on the draws ends the loop
    // when a start coordinate is 0, as every draw is then flat.
    for (int draw = 0; draw == 0 || (flat() && draw < 1000); ++draw)
        for (std::size_t v = 1; v < p.size(); ++v)
            for (std::size_t i = 0; i < p[v].size(); ++i) p[v][i] = start[i] * (random.uniform() < 0.5 ? 0.5 : 1.5);
    std::array<double, 3> y{};
    for (std::size_t v = 0; v < p.size(); ++v) y[v] = f(p[v]);
    for (int passes = 0;; ++passes) {
        std::size_t lo = 0, hi = 0, nh = 0;
        // Seeding from the first two vertices keeps `hi` and `nh` apart. Values 3, 1, 2 end with
        // lo = 1, nh = 2 and hi = 0.
        if (y[0] > y[1]) hi = 0, nh = 1;
        else hi = 1, nh = 0;
        for (std::size_t i = 0; i < p.size(); ++i) {
            if (y[i] < y[lo]) lo = i;
            if (y[i] > y[hi]) nh = hi, hi = i;
            else if (y[i] > y[nh] && i != hi) nh = i;
        }
        // The spread is relative: 100 and 100.00005 give 5e-7. An infinite worst value makes it
        // NaN, which compares false, so the search goes on while the best value is finite.
        const double spread = 2 * std::fabs(y[hi] - y[lo]) / (std::fabs(y[lo]) + std::fabs(y[hi]));
        // Nothing finite: every run failed, and going on would only repeat that.
        if (!std::isfinite(y[lo]) || spread < tol || passes >= maxPasses) {
            SimplexResult result;
            for (const Point& vertex : p)
                for (std::size_t i = 0; i < vertex.size(); ++i) result.point[i] += vertex[i] / p.size();
            result.value = *std::min_element(y.begin(), y.end());
            return result;
        }
        // The middle of the side opposite the worst vertex; the steps below are taken along the
        // line through it.
        Point m{};
        for (std::size_t v = 0; v < p.size(); ++v)
            if (v != hi)
                for (std::size_t i = 0; i < m.size(); ++i) m[i] += p[v][i] / (p.size() - 1);
        auto along = [&](const Point& from, double t) {  // m + t·(from − m)
            Point q;
            for (std::size_t i = 0; i < q.size(); ++i) q[i] = m[i] + t * (from[i] - m[i]);
            return Limited(q, lower);
        };
        // Mirrors the worst vertex: (1,1) with the middle (2,2) gives (3,3), and the expansion
        // below then tries (4,4).
        const Point q = along(p[hi], -1.0);
        const double yq = f(q);
        if (yq <= y[lo]) {
            Point e;
            for (std::size_t i = 0; i < e.size(); ++i) e[i] = 2 * q[i] - m[i];
            e = Limited(e, lower);
            const double ye = f(e);
            if (ye < y[lo]) p[hi] = e, y[hi] = ye;
            else p[hi] = q, y[hi] = yq;
        } else if (yq >= y[nh]) {
            // A reflection better than the worst vertex is taken first, so that the contraction
            // starts from the better of the two.
            if (yq < y[hi]) p[hi] = q, y[hi] = yq;
            const Point c = along(p[hi], 0.5);
            const double yc = f(c);
            if (yc >= y[hi]) {
                // Contraction did not help either: the other vertices move halfway towards the
                // best one, which keeps its place and value.
                for (std::size_t v = 0; v < p.size(); ++v) {
                    if (v == lo) continue;
                    for (std::size_t i = 0; i < p[v].size(); ++i) p[v][i] = (p[v][i] + p[lo][i]) / 2;
                    p[v] = Limited(p[v], lower);
                    y[v] = f(p[v]);
                }
            } else {
                p[hi] = c, y[hi] = yc;
            }
        } else {
            p[hi] = q, y[hi] = yq;
        }
    }
}

// The rate value and the number of categories come after "Y", because the program asks for them
// once its menu is accepted. With c = 0 the list is just "U", "T", the ratio and "Y".
std::vector<std::string> DnamlRatioKeys(double R, double c, int k) {
    std::vector<std::string> keys{"U", "T", KeyNumber(R)};
    const bool gamma = c > kRateLow;
    if (gamma) keys.push_back("R");
    keys.push_back("Y");
    if (gamma) keys.insert(keys.end(), {KeyNumber(c), std::to_string(k)});
    return keys;
}

std::vector<std::string> DnamlGammaKeys(double R, double c, int k) {
    return {"U", "T", KeyNumber(R), "R", "Y", KeyNumber(c), std::to_string(k)};
}

std::vector<std::string> PromlGammaKeys(double c, int k) { return {"U", "R", "Y", KeyNumber(c), std::to_string(k)}; }

namespace {

// Writes the starting tree into "intree"; the F84 ratio becomes the start R0.
bool PlantStartingTree(PhylipSession& session, const StartingTree* startingTree, double& R0) {
    // The fallback stands when there is no starting tree or its ratio is not a positive finite
    // number. False means only that the tree could not be had; nothing is written then.
    R0 = kFallbackRatio;
    if (!startingTree) return true;
    std::string newick;
    double ratio = 0;
    if (!(*startingTree)(newick, ratio)) return false;
    session.writeIntree(newick);
    if (ratio > 0 && std::isfinite(ratio)) R0 = ratio;
    return true;
}

}  // namespace

// 1.414 is 1/sqrt(0.5). The text only announces the values: the estimators leave R and c as they
// were passed when every run failed.
const std::string& EveryRunFailedNote() {
    static const std::string note =
        "No run of the estimation went through, so the transition/transversion ratio 2 and the rate value 1.414 "
        "(alpha 0.5) are used.";
    return note;
}

// Mode 1 seeks R with c held, mode 2 seeks c with R held, and any other mode seeks both.
EstimateOutcome EstimateModelParams(PhylipSession& session, const StartingTree* startingTree, double& R, double& c,
                                    int mode, int k, ProgressSink* progress, Random& random) {
    double R0 = kFallbackRatio;
    if (!PlantStartingTree(session, startingTree, R0)) return EstimateOutcome::NoStartingTree;
    double value = 0, x = 0;
    switch (mode) {
        case 1: {
            // A rate value below 0.1 means no gamma: it is passed on as 0, and DnamlRatioKeys then
            // leaves out the categories too.
            const double rate = c >= kRateLow ? c : 0.0;
            const int cats = c >= kRateLow ? k : 4;
            // The start must lie within the interval, so a starting ratio of 80 begins at 60.
            value = PhylipBrent(kRatioLow, std::clamp(R0, kRatioLow, kRatioHigh), kRatioHigh, kRatioTol, kRatioGuard,
                                kMaxIter, true,
                                [&](double r) { return session.objective(DnamlRatioKeys(r, rate, cats)); }, x,
                                progress);
            if (std::isfinite(value)) R = x;
            break;
        }
        case 2:
            value = PhylipBrent(kRateLow, kRateStart, kRateHigh, kRateTol, kRateGuard, kMaxIter, false,
                                [&](double rate) { return session.objective(DnamlGammaKeys(R, rate, k)); }, x,
                                progress);
            if (std::isfinite(value)) c = x;
            break;
        default: {
            // The simplex takes no progress sink, so the bar does not move in this mode.
            const SimplexResult best = PhylipSimplex(
                {R0, 2.0}, {kRatioLow, kRateLow}, 1e-6, kMaxIter,
                [&](const Point& q) { return session.objective(DnamlGammaKeys(q[0], q[1], k)); }, random);
            value = best.value;
            if (std::isfinite(value)) R = best.point[0], c = best.point[1];
        }
    }
    // Done after a failed search as well, so that the planted tree does not stay behind for later
    // runs of the session.
    if (startingTree) session.removeIntree();
    return std::isfinite(value) ? EstimateOutcome::Estimated : EstimateOutcome::EveryRunFailed;
}

EstimateOutcome EstimateAlpha(PhylipSession& session, const StartingTree* startingTree, double& c, int k,
                              ProgressSink* progress) {
    // Needed only for the call: the protein keys carry no ratio, so the value is not used.
    double R0 = kFallbackRatio;
    if (!PlantStartingTree(session, startingTree, R0)) return EstimateOutcome::NoStartingTree;
    double x = 0;
    const double value = PhylipBrent(kRateLow, kRateStart, kRateHigh, kRateTol, kRateGuard, kMaxIter, false,
                                     [&](double rate) { return session.objective(PromlGammaKeys(rate, k)); }, x,
                                     progress);
    if (startingTree) session.removeIntree();
    if (!std::isfinite(value)) return EstimateOutcome::EveryRunFailed;
    c = x;
    return EstimateOutcome::Estimated;
}

}  // namespace korvi::phylo::external

/*
 * Fits a three- or four-parameter logistic curve by minimising the residual sum of squares with a
 * downhill simplex, and words the result as a report. NLINFreq checks the input, builds the
 * starting simplex with its RSS values and hands both to NLINSimplex, which scores each trial
 * point through NLINModelRSS. Inside the search, parameter vectors and vertices count from 1 and
 * slot 0 is unused; NLINFreq shifts to and from the caller's 0-based params, which NLINReport also
 * reads. A parameter set the model cannot evaluate ends the whole fit with an error.
 */
#include "stats/StatProcNLIN.h"

#include <cmath>

#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "stats/StatDescriptive.h"
#include "stats/StatsText.h"

namespace korvi::stats {

namespace {

constexpr double kTolerance = 1e-10;
constexpr double kReflection = 1.1, kContraction = 0.5, kExpansion = 2.0;
constexpr int kIterationLimit = 500;

// The model's exponential at x, refused where the user's x values (or the
// starting values) carry it beyond the range of a double.
double ModelExp(double rate, double x, double centre) {
    // Only overflow is refused: an exponential that underflows to 0 leaves a usable denominator of
    // 1 in the three-parameter model.
    const double e = std::exp(-rate * (x - centre));
    if (std::isinf(e))
        Refuse(errnum::Overflow, "NLINModelRSS",
               "The logistic model is beyond the range of a double at x = " + PlainNumberText(x) +
                   ": please rescale the x values or give other starting values.");
    return e;
}

double ModelValue(unsigned char code, const std::vector<double>& p, double x) {
    if (code == kLogistic3) {
        const double e = ModelExp(p[2], x, p[3]);
        return DivideOrRaise(p[1], 1 + e, "NLINModelRSS");
    }
    const double e = ModelExp(p[3], x, p[4]);
    // The search may try a floor that cancels the exponential: the starting
    // values the user gave lead there.
    if (p[2] + e == 0)
        Refuse(errnum::DivisionByZero, "NLINModelRSS",
               "The logistic model divides by zero at x = " + PlainNumberText(x) +
                   " with the parameters the fit reached: please give other starting values.");
    return p[1] / (p[2] + e);
}

// a * u + b * v, element by element over 1..NP.
std::vector<double> Combine(double a, const std::vector<double>& u, double b, const std::vector<double>& v) {
    // Slot 0 stays 0, since the parameters start at 1.
    std::vector<double> r(u.size());
    for (std::size_t i = 1; i < u.size(); ++i) r[i] = a * u[i] + b * v[i];
    return r;
}

}  // namespace

double NLINModelRSS(const std::vector<double>& x, const std::vector<double>& y, int n, bool useFrequency,
                    unsigned char modelCode, const std::vector<double>& params, const std::vector<int>& frequency) {
    double rss = 0;
    for (int i = 0; i < n; ++i) {
        const double d = ModelValue(modelCode, params, x[i]) - y[i];
        // frequency is read only with useFrequency, so it may be empty otherwise. Its index is
        // checked by at(), while x and y must hold n values already.
        rss += useFrequency ? frequency.at(i) * d * d : d * d;
    }
    return rss;
}

// On entry rss[v] must already hold the RSS of simplex[v] for v = 1..NP+1. Each round replaces the
// worst vertex or, failing that, shrinks the simplex, and both arrays are updated together.
void NLINSimplex(const std::vector<double>& x, const std::vector<double>& y, bool useFrequency, int n,
                 std::vector<std::vector<double>>& simplex, unsigned char modelCode, std::vector<double>& rss, int NP,
                 double tolerance, int& iterations, std::vector<double>& best, double& bestRSS, double reflection,
                 double contraction, double expansion, int iterationLimit, const std::vector<int>& frequency) {
    const auto RSSOf = [&](const std::vector<double>& p) {
        return NLINModelRSS(x, y, n, useFrequency, modelCode, p, frequency);
    };
    const int vertices = NP + 1;
    iterations = 0;
    for (;;) {
        // Finds the worst vertex hi, the second worst nh and the best lo in one pass. An RSS of 5,
        // 9, 7, 3 starts with hi = 2 and nh = 1, moves nh to 3 and ends with lo = 4. The test v !=
        // hi stops the worst vertex from also becoming the second worst.
        int hi = 1, nh = 2, lo = 1;
        if (!(rss[1] > rss[2])) {
            hi = 2;
            nh = 1;
        }
        for (int v = 1; v <= vertices; ++v) {
            if (rss[v] < rss[lo]) lo = v;
            if (rss[v] > rss[hi]) {
                nh = hi;
                hi = v;
            } else if (rss[v] > rss[nh] && v != hi) {
                nh = v;
            }
        }
        // Relative to the size of the RSS, so that large sums converge too;
        // the absolute floor serves fits that reach 0.
        const double spread = 2 * std::fabs(rss[hi] - rss[lo]);
        // The limit is tested before the count rises, so at most iterationLimit rounds run.
        if (spread < tolerance * (std::fabs(rss[hi]) + std::fabs(rss[lo])) || spread < tolerance ||
            iterations >= iterationLimit)
            break;
        ++iterations;
        // c is the centroid of the NP vertices other than the worst one.
        std::vector<double> c(NP + 1, 0.0);
        for (int v = 1; v <= vertices; ++v)
            if (v != hi)
                for (int i = 1; i <= NP; ++i) c[i] += simplex[v][i] / NP;
        // Steps from the worst vertex through the centroid to the far side. For one coordinate
        // with c = 2, worst 1 and reflection 1.1, r = 2.1 * 2 - 1.1 * 1 = 3.1.
        const std::vector<double> r = Combine(1 + reflection, c, -reflection, simplex[hi]);
        const double rr = RSSOf(r);
        if (rr <= rss[lo]) {
            // r matches or beats the best vertex, so a longer step is tried: with expansion 2 the
            // example gives 2 * 3.1 - 2 = 4.2. It is kept if it beats the old best vertex; it is
            // not compared with r.
            const std::vector<double> e = Combine(expansion, r, 1 - expansion, c);
            const double re = RSSOf(e);
            if (re < rss[lo]) {
                simplex[hi] = e;
                rss[hi] = re;
            } else {
                simplex[hi] = r;
                rss[hi] = rr;
            }
        } else if (rr >= rss[nh]) {
            // r would still be no better than the second worst. It is stored first if it beats the
            // worst, so that the contraction starts from the better of the two points.
            if (rr < rss[hi]) {
                simplex[hi] = r;
                rss[hi] = rr;
            }
            const std::vector<double> k = Combine(contraction, simplex[hi], 1 - contraction, c);
            const double rk = RSSOf(k);
            if (rk < rss[hi]) {
                simplex[hi] = k;
                rss[hi] = rk;
            } else {
                // Even the contracted point failed, so the other vertices move halfway to the best
                // one. The best vertex is skipped and its RSS kept, so the best fit so far is not
                // lost.
                for (int v = 1; v <= vertices; ++v) {
                    if (v == lo) continue;
                    simplex[v] = Combine(0.5, simplex[v], 0.5, simplex[lo]);
                    rss[v] = RSSOf(simplex[v]);
                }
            }
        } else {
            // r lies between the best and the second worst: an ordinary step, taken as it is.
            simplex[hi] = r;
            rss[hi] = rr;
        }
    }
    int bestVertex = 1;
    for (int v = 2; v <= vertices; ++v)
        if (rss[v] < rss[bestVertex]) bestVertex = v;
    best = simplex[bestVertex];
    bestRSS = rss[bestVertex];
}

bool NLINFreq(const std::vector<double>& x, const std::vector<double>& y, bool useFrequency, int n, int NP,
              std::vector<double>& params, unsigned char modelCode, double& RSS, const std::vector<int>& frequency) {
    // NP must match the model, because ModelValue reads fixed positions up to p[3] or p[4]. n = 0
    // passes: each RSS is then 0, the search stops at once and the starting values come back.
    if (n < 0 || static_cast<std::size_t>(n) > x.size() || static_cast<std::size_t>(n) > y.size() || NP < 1 ||
        static_cast<std::size_t>(NP) > params.size() || (modelCode != kLogistic3 && modelCode != kLogistic4) ||
        NP != (modelCode == kLogistic3 ? 3 : 4))
        RaiseError(errnum::InvalidCall, "NLINFreq");
    std::vector<std::vector<double>> simplex(NP + 2, std::vector<double>(NP + 1, 0.0));
    std::vector<double> rss(NP + 2, 0.0);
    for (int i = 1; i <= NP; ++i) simplex[1][i] = params[i - 1];
    for (int v = 2; v <= NP + 1; ++v) {
        // Vertex v differs from the start only in parameter v - 1. Starting values 10, 0, 4 give
        // (10, 0, 4), (5, 0, 4), (10, 0.00025, 4) and (10, 0, 2).
        simplex[v] = simplex[1];
        double& moved = simplex[v][v - 1];
        moved = moved == 0 ? 0.00025 : moved / 2;
    }
    for (int v = 1; v <= NP + 1; ++v) rss[v] = NLINModelRSS(x, y, n, useFrequency, modelCode, simplex[v], frequency);
    int iterations = 0;
    std::vector<double> best;
    double bestRSS = 0;
    NLINSimplex(x, y, useFrequency, n, simplex, modelCode, rss, NP, kTolerance, iterations, best, bestRSS,
                kReflection, kContraction, kExpansion, kIterationLimit, frequency);
    // params and RSS are written only after the search, so an error raised in the model leaves the
    // caller's values alone.
    for (int i = 1; i <= NP; ++i) params[i - 1] = best[i];
    RSS = bestRSS;
    return true;
}

std::string NLINReport(const std::string& yName, const std::string& xName, const std::vector<double>& params,
                       unsigned char modelCode, double RSS, int n) {
    const auto P = [&](int i) { return FixedDecimals(params.at(i), 4); };
    std::string text = yName + " = " + P(0);
    if (modelCode == kLogistic3)
        text += "/(1 + exp(-" + P(1) + "*(" + xName + " - " + P(2) + ")))";
    else
        text += "/(" + P(1) + " + exp(-" + P(2) + "*(" + xName + " - " + P(3) + ")))";
    const int k = modelCode == kLogistic3 ? 3 : 4;
    text += kCrLf + kCrLf + kCrLf + "RSS = " + FixedDecimals(RSS, 4) + kCrLf + "lnL = ";
    // The logarithm needs an RSS above 0. With n = 10 and RSS = 5, lnL = -5 * ln(0.5) = 3.4657.
    text += RSS > 0 && n > 0 ? FixedDecimals(-n / 2.0 * std::log(RSS / n), 4) : "undefined (RSS = 0)";
    text += kCrLf + "AICu = ";
    // The point count is tested first because n - k - 2 is a divisor below. With n = 10, k = 3 and
    // RSS = 5, AICu = ln(5 / 7) + 13 / 5 = 2.2635; the cast keeps 13 / 5 from being cut to 2.
    if (n - k - 2 <= 0)
        text += "undefined (needs more than " + std::to_string(k + 2) + " data points)";
    else if (!(RSS > 0))
        text += "undefined (RSS = 0)";
    else
        text += FixedDecimals(std::log(RSS / (n - k)) + static_cast<double>(n + k) / (n - k - 2), 4);
    return text;
}

}  // namespace korvi::stats

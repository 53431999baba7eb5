// The proportion of invariant sites: Brent's search for the number of class-0
// sites whose removal lets a Poisson or negative binomial fit the rest best.

#include <boost/math/constants/constants.hpp>
#include <boost/math/distributions/poisson.hpp>

#include <algorithm>
#include <cmath>
#include <functional>

#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "numeric/BrentMinimize.h"
#include "numeric/StatDistr.h"
#include "stats/StatDescriptive.h"

namespace korvi::numeric {

namespace {

// What one pass over the frequency table yields; the PinvFit functions compute it once and hand it
// to the phi helpers, so fit and phi rest on the same N, mean and variance.
struct TableMoments {
    double N = 0, mean = 0, variance = 0;
};

// Treats class i as the value i weighted by its count f[i], so N is the total of the counts. A
// table of fewer than two classes, or a class count beyond the vector, raises an error.
TableMoments Moments(const std::vector<int>& f, int nClasses) {
    if (nClasses < 2 || nClasses > static_cast<int>(f.size())) RaiseError(errnum::InvalidUseOfNull, "StatDistr");
    std::vector<double> X(nClasses), weights(f.begin(), f.begin() + nClasses);
    for (int i = 0; i < nClasses; ++i) X[i] = i;
    TableMoments t;
    t.variance = stats::WeightedVariance(X, nClasses, weights, t.mean, t.N);
    return t;
}

double PoissonProbability(double m, int i) {
    return boost::math::pdf(boost::math::poisson_distribution<double>(m), i);
}

// phi = sqrt(X^2 / N) of the table against P(0..nClasses-2), the last class
// taking the rest, with the upper tail pooled where expected counts fall to 1.
double Phi(const std::vector<int>& f, int nClasses, double N, const std::function<double(int)>& probability) {
    std::vector<double> P(nClasses);
    double sum = 0;
    for (int i = 0; i < nClasses - 1; ++i) {
        P[i] = probability(i);
        sum += P[i];
    }
    // The last class takes whatever the others leave, so the probabilities sum to 1 and the
    // expected counts to N.
    P[nClasses - 1] = 1 - sum;
    std::vector<double> E(nClasses);
    for (int i = 0; i < nClasses; ++i) E[i] = N * P[i];
    // Walks down from the last class to the first whose own expected count exceeds 1, but not
    // below class 3. With expected counts 1.8, 0.9 and 0.2 in classes 4, 5 and 6, d stops at 4 and
    // classes 5 and 6 are added to it. A table of four classes or fewer is not pooled.
    int d = nClasses - 1;
    while (!(E[d] > 1 || d <= 3)) --d;
    std::vector<double> observed(f.begin(), f.begin() + nClasses);
    for (int i = d + 1; i < nClasses; ++i) {
        P[d] += P[i];
        observed[d] += observed[i];
    }
    // The expected count must be rebuilt from the pooled probability before the sum below compares
    // it with the pooled observed count.
    E[d] = N * P[d];
    double X2 = 0;
    for (int i = 0; i <= d; ++i) X2 += stats::DivideOrRaise((observed[i] - E[i]) * (observed[i] - E[i]), E[i], "Phi");
    // N changes with each trial number of sites removed, so X^2 is divided by it to keep the
    // trials comparable.
    return std::sqrt(X2 / N);
}

double PoissonPhi(const std::vector<int>& f, int nClasses, const TableMoments& t, bool normalApproximation) {
    const double m = t.mean;
    // For means of 50 or more the caller may ask for the normal density with mean and variance
    // both m, taken at the whole number i, in place of the Poisson probability.
    if (normalApproximation && m >= 50)
        return Phi(f, nClasses, t.N, [m](int i) {
            return std::exp(-(i - m) * (i - m) / (2 * m)) / std::sqrt(boost::math::constants::two_pi<double>() * m);
        });
    return Phi(f, nClasses, t.N, [m](int i) { return PoissonProbability(m, i); });
}

// The negative binomial with k from the table, or the Poisson once k reaches
// 170 (flag set there when flagLargeK).
double NegBinPhi(const std::vector<int>& f, int nClasses, const TableMoments& t, bool flagLargeK, bool& flag) {
    const double k = NegBink(t.mean, t.variance, static_cast<int>(std::nearbyint(t.N)), f, nClasses);
    const double m = t.mean;
    if (k < 170) return Phi(f, nClasses, t.N, [m, k](int i) { return NegBinProb(m, k, i); });
    if (flagLargeK) flag = true;
    return PoissonPhi(f, nClasses, t, false);
}

}  // namespace

double PinvFitPoisson(const std::vector<int>& f, int nClasses, double& N) {
    const TableMoments t = Moments(f, nClasses);
    N = t.N;
    return PoissonPhi(f, nClasses, t, true);
}

// The negative binomial is tried only when the variance exceeds the mean, since the starting value
// in NegBink divides by their difference. Otherwise the flag is set and the Poisson, with the
// normal density allowed, takes over.
double PinvFitNegBin(const std::vector<int>& f, int nClasses, double& N, bool& flag) {
    const TableMoments t = Moments(f, nClasses);
    N = t.N;
    if (t.variance > t.mean) return NegBinPhi(f, nClasses, t, false, flag);
    flag = true;
    return PoissonPhi(f, nClasses, t, true);
}

// Differs from PinvFitNegBin in two ways: a switch to the Poisson because k reached 170 also sets
// the flag, and the fallback always uses exact Poisson probabilities.
double PinvFitDecide(const std::vector<int>& f, int nClasses, double& N, bool& flag) {
    const TableMoments t = Moments(f, nClasses);
    N = t.N;
    if (t.variance > t.mean) return NegBinPhi(f, nClasses, t, true, flag);
    flag = true;
    return PoissonPhi(f, nClasses, t, false);
}

namespace {

// The column heads match the field widths written for each trial: 5, 10 and 10, plus 10 for the
// Poisson column that only the two negative binomial models have.
std::string HeadLines(Poisson0NegBin1KORVIDecide2 model) {
    const std::string rule = std::string(37, '-') + kCrLf;
    switch (model) {
    case Poisson0NegBin1KORVIDecide2::NegBin:
        return std::string("(NegBin+I)") + kCrLf + "If negative binomial is inapplicable, then Poisson is used." +
               kCrLf + " Iter       Phi      Pinv   Poisson" + kCrLf + rule;
    case Poisson0NegBin1KORVIDecide2::Decide:
        return std::string("If the variance of substitutions over sites is greater than") + kCrLf +
               "the mean number of substitutions over sites, the negative" + kCrLf +
               "binomial distribution is used instead of the Poisson." + kCrLf + kCrLf +
               " Iter       Phi      Pinv   Poisson" + kCrLf + rule;
    default:
        return std::string("(Poisson+I)") + kCrLf + " Iter       Phi      Pinv" + kCrLf + rule;
    }
}

// The fit measure of the model on the table as it stands.
double PinvMeasure(Poisson0NegBin1KORVIDecide2 model, const std::vector<int>& f, int nClasses, double& N,
                   bool& poissonUsed) {
    switch (model) {
    case Poisson0NegBin1KORVIDecide2::NegBin: return PinvFitNegBin(f, nClasses, N, poissonUsed);
    case Poisson0NegBin1KORVIDecide2::Decide: return PinvFitDecide(f, nClasses, N, poissonUsed);
    default: return PinvFitPoisson(f, nClasses, N);
    }
}

}  // namespace

bool EstimatePinvBrent(double ax, double bx, double cx, double tol, double& xmin, std::vector<int>& f, int nClasses,
                       double& N, double& fmin, Poisson0NegBin1KORVIDecide2 model, std::string& OutStr) {
    constexpr int kMaxIterations = 100;
    if (nClasses < 1 || nClasses > static_cast<int>(f.size())) RaiseError(errnum::SubscriptOutOfRange, "EstimatePinvBrent");
    // Kept before the search because each trial overwrites f[0]; every u is subtracted from this
    // original count, not from the previous trial's.
    const double f0 = f[0];
    const bool showFlag = model == Poisson0NegBin1KORVIDecide2::NegBin || model == Poisson0NegBin1KORVIDecide2::Decide;
    bool poissonUsed = false;
    // Every trial writes a row: the best point and value held before the
    // trial (Brent's method keeps the latest of equal values), with the N
    // the trial left.
    int trials = 0;
    double bestX = bx, bestF = 0;
    const auto measure = [&](double u) {
        // Counts are whole while u is not, so nearby values of u can give the same table and the
        // same phi. With f0 = 10, u = 2.6 and u = 3.2 both leave 7.
        f[0] = static_cast<int>(std::nearbyint(f0 - u));
        const double value = PinvMeasure(model, f, nClasses, N, poissonUsed);
        // The first row has no earlier best, so it shows its own value.
        if (trials == 0) bestF = value;
        OutStr += FormatNumFixed(trials++, 5, 0) + FormatNumFixed(bestF, 10, 5) +
                  FormatNumFixed(bestX / (bestX + N), 10, 5) +
                  (showFlag ? PadFixed(poissonUsed ? "True" : "False", 10, false) : "") + kCrLf;
        if (value <= bestF) bestX = u, bestF = value;
        return value;
    };
    OutStr = std::string("Estimating the proportion of invariant sites by iteration.") + kCrLf + HeadLines(model);
    int iterations = 0;
    BrentExtras extras;
    extras.afterIteration = [&iterations](int iteration) { iterations = iteration; };
    double x = bx;
    // The bounds are ordered here, so ax and cx may come in either order.
    const double fx = BrentMinimize(std::min(ax, cx), bx, std::max(ax, cx), x, measure, tol, kMaxIterations, extras);
    OutStr += std::string(37, '-') + kCrLf;
    if (iterations == kMaxIterations) {
        OutStr += "Brent exceed maximum iterations.";
        return false;
    }
    // Reached only on convergence; after a failure xmin and fmin keep the caller's values, though
    // f[0], N and OutStr have changed.
    xmin = x;
    fmin = fx;
    OutStr += "P(invariant) = " + FormatNumFixed(x / (x + N), 7, 5) + kCrLf;
    return true;
}

bool PinvByIteration(std::vector<int>& f, int& nClasses, double& Pinv, double Precision,
                     Poisson0NegBin1KORVIDecide2 model, std::string& OutStr) {
    if (f.empty()) RaiseError(errnum::SubscriptOutOfRange, "PinvByIteration");
    const double f0 = f[0];
    double xmin = 0, N = 0, fmin = 0;
    // Searches from no class-0 site removed to all of them, starting halfway.
    if (!EstimatePinvBrent(0, f0 / 2, f0, Precision, xmin, f, nClasses, N, fmin, model, OutStr)) return false;
    // N counts the sites left after the removal, so the removed ones are added back in the
    // denominator. With 40 sites in class 0, 40 in the others and xmin = 20, N is 60 and Pinv is
    // 20 / 80 = 0.25.
    Pinv = xmin / (xmin + N);
    return true;
}

}  // namespace korvi::numeric

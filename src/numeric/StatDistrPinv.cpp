// The proportion of invariant sites: Brent's search for the number of class-0
// sites whose removal lets a Poisson or negative binomial fit the rest best.

#include <boost/math/constants/constants.hpp>
#include <boost/math/distributions/poisson.hpp>

#include <algorithm>
#include <cmath>
#include <functional>

#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "numeric/StatDistr.h"
#include "stats/StatDescriptive.h"

namespace korvi::numeric {

namespace {
}  // namespace

namespace {

struct TableMoments {
    double N = 0, mean = 0, variance = 0;
};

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
    P[nClasses - 1] = 1 - sum;
    std::vector<double> E(nClasses);
    for (int i = 0; i < nClasses; ++i) E[i] = N * P[i];
    int d = nClasses - 1;
    while (!(E[d] > 1 || d <= 3)) --d;
    std::vector<double> observed(f.begin(), f.begin() + nClasses);
    for (int i = d + 1; i < nClasses; ++i) {
        P[d] += P[i];
        observed[d] += observed[i];
    }
    E[d] = N * P[d];
    double X2 = 0;
    for (int i = 0; i <= d; ++i) X2 += stats::DivideOrRaise((observed[i] - E[i]) * (observed[i] - E[i]), E[i], "Phi");
    return std::sqrt(X2 / N);
}

double PoissonPhi(const std::vector<int>& f, int nClasses, const TableMoments& t, bool normalApproximation) {
    const double m = t.mean;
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

double PinvFitNegBin(const std::vector<int>& f, int nClasses, double& N, bool& flag) {
    const TableMoments t = Moments(f, nClasses);
    N = t.N;
    if (t.variance > t.mean) return NegBinPhi(f, nClasses, t, false, flag);
    flag = true;
    return PoissonPhi(f, nClasses, t, true);
}

double PinvFitDecide(const std::vector<int>& f, int nClasses, double& N, bool& flag) {
    const TableMoments t = Moments(f, nClasses);
    N = t.N;
    if (t.variance > t.mean) return NegBinPhi(f, nClasses, t, true, flag);
    flag = true;
    return PoissonPhi(f, nClasses, t, false);
}

namespace {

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

double Sign(double y) { return y < 0 ? -1 : y > 0 ? 1 : 0; }

}  // namespace

bool EstimatePinvBrent(double ax, double bx, double cx, double tol, double& xmin, std::vector<int>& f, int nClasses,
                       double& N, double& fmin, Poisson0NegBin1KORVIDecide2 model, std::string& OutStr) {
    constexpr int kMaxIterations = 100;
    constexpr double kGolden = 0.381966, kZeps = 1e-10;
    if (nClasses < 1 || nClasses > static_cast<int>(f.size())) RaiseError(errnum::SubscriptOutOfRange, "EstimatePinvBrent");
    const double f0 = f[0];
    bool poissonUsed = false;
    auto measure = [&](double u) {
        f[0] = static_cast<int>(std::nearbyint(f0 - u));
        switch (model) {
        case Poisson0NegBin1KORVIDecide2::NegBin: return PinvFitNegBin(f, nClasses, N, poissonUsed);
        case Poisson0NegBin1KORVIDecide2::Decide: return PinvFitDecide(f, nClasses, N, poissonUsed);
        default: return PinvFitPoisson(f, nClasses, N);
        }
    };
    const bool showFlag = model == Poisson0NegBin1KORVIDecide2::NegBin || model == Poisson0NegBin1KORVIDecide2::Decide;
    double a = std::min(ax, cx), b = std::max(ax, cx);
    double x = bx, w = bx, v = bx, d = 0, e = 0;
    double fx = measure(x), fw = fx, fv = fx;
    auto row = [&](int iteration) {
        OutStr += FormatNumFixed(iteration, 5, 0) + FormatNumFixed(fx, 10, 5) + FormatNumFixed(x / (x + N), 10, 5) +
                  (showFlag ? PadFixed(poissonUsed ? "True" : "False", 10, false) : "") + kCrLf;
    };
    OutStr = std::string("Estimating the proportion of invariant sites by iteration.") + kCrLf + HeadLines(model);
    row(0);
    bool converged = false;
    for (int iteration = 1; iteration <= kMaxIterations; ++iteration) {
        const double xm = (a + b) / 2, tol1 = tol * std::fabs(x) + kZeps, tol2 = 2 * tol1;
        if (std::fabs(x - xm) <= tol2 - (b - a) / 2) {
            converged = true;
            break;
        }
        bool golden = true;
        if (std::fabs(e) > tol1) {
            const double r = (x - w) * (fx - fw);
            double q = (x - v) * (fx - fv);
            double p = (x - v) * q - (x - w) * r;
            q = 2 * (q - r);
            if (static_cast<float>(q) > 0) p = -p;
            q = std::fabs(q);
            const double etemp = e;
            e = d;
            if (!(std::fabs(p) >= std::fabs(q * etemp / 2) || p <= q * (a - x) || p >= q * (b - x))) {
                d = p / q;
                const double u = x + d;
                if (u - a < tol2 || b - u < tol2) d = std::fabs(tol1) * Sign(xm - x);
                golden = false;
            }
        }
        if (golden) {
            e = x >= xm ? a - x : b - x;
            d = kGolden * e;
        }
        const double u = std::fabs(d) >= tol1 ? x + d : x + std::fabs(tol1) * Sign(d);
        const double fu = measure(u);
        row(iteration);
        if (fu <= fx) {
            if (u >= x) a = x;
            else b = x;
            v = w, fv = fw;
            w = x, fw = fx;
            x = u, fx = fu;
        } else {
            if (u < x) a = u;
            else b = u;
            if (fu <= fw || w == x) {
                v = w, fv = fw;
                w = u, fw = fu;
            } else if (fu <= fv || v == x || v == w) {
                v = u, fv = fu;
            }
        }
    }
    OutStr += std::string(37, '-') + kCrLf;
    if (!converged) {
        OutStr += "Brent exceed maximum iterations.";
        return false;
    }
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
    if (!EstimatePinvBrent(0, f0 / 2, f0, Precision, xmin, f, nClasses, N, fmin, model, OutStr)) return false;
    Pinv = xmin / (xmin + N);
    return true;
}

}  // namespace korvi::numeric

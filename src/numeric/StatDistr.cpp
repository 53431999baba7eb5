// Distribution functions and the fits of substitutions over sites.

#include "numeric/StatDistr.h"

#include <boost/math/distributions/binomial.hpp>
#include <boost/math/distributions/negative_binomial.hpp>
#include <boost/math/distributions/poisson.hpp>
#include <boost/math/special_functions/beta.hpp>
#include <boost/math/special_functions/gamma.hpp>

#include <algorithm>
#include <cmath>

#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "stats/StatDescriptive.h"

namespace korvi::numeric {

namespace {
}  // namespace

using stats::PropagateAndRaise;

// ---- Distribution functions -------------------------------------------------

double LnGamma(double alpha) {
    if (!(alpha > 0) || alpha > 1E8)
        PropagateAndRaise("LnGamma", std::string("Alpha <= 0 or > 1E8.") + kCrLf + " Alpha = " + SignedNumberText(alpha));
    return std::lgamma(alpha);
}

double IncGammaRatio(double p, double y) {
    if (!(p > 0) || !(y > 0))
        PropagateAndRaise("IncGammaRatio", std::string("P or Y values invalid.") + kCrLf + " P = " +
                                               SignedNumberText(p) + "; Y = " + SignedNumberText(y) +
                                               "Function: IncGammaRatio");
    return boost::math::gamma_p(p, y);
}

double ChiSqd(int df, double x) {
    if (df < 1 || !(x >= 0))
        PropagateAndRaise("ChiSqd", std::string("Input values invalid.") + kCrLf + "DF = " + SignedNumberText(df) +
                                        "; Chi-Square = " + SignedNumberText(x));
    if (x == 0) return 0;
    return IncGammaRatio(df / 2.0, x / 2.0);
}

double NormalTailProb(double z, bool oneTailed) {
    const double a = std::fabs(z);
    const double tail = a > 12 ? 0.0 : 0.5 * std::erfc(a / std::sqrt(2.0));
    return oneTailed ? tail : 2 * tail;
}

double BinomialCDF(int n, int k, double p) {
    if (n < 0 || !(p >= 0 && p <= 1))
        PropagateAndRaise("BinomialCDF", "Input values invalid. N = " + std::to_string(n) + "; P = " +
                                             PlainNumberText(p));
    if (k < 0) return 0;
    if (k >= n) return 1;
    return boost::math::cdf(boost::math::binomial_distribution<double>(n, p), k);
}

double IncBetaRatio(double p, double q, double x) {
    if (!(p > 0) || !(q > 0) || !(x >= 0 && x <= 1))
        PropagateAndRaise("IncBetaRatio", "Input values invalid. P = " + PlainNumberText(p) + "; Q = " +
                                              PlainNumberText(q) + "; X = " + PlainNumberText(x));
    return boost::math::ibeta(p, q, x);
}

double FProb(int df1, int df2, double F) {
    if (F < 1e-7) return 1;
    const double x = df2 / (df2 + df1 * F);
    if (x < 1e-7) return 0;
    return IncBetaRatio(df2 / 2.0, df1 / 2.0, x);
}

double TProbOneTail(double t, int df) {
    const double a = std::fabs(t);
    if (a < 1e-7) return 0.5;
    const double x = df / (df + a * a);
    if (x < 1e-7) return 0;
    return IncBetaRatio(df / 2.0, 0.5, x) / 2;
}

double NegBinProb(double m, double k, int x) {
    if (!(k > 0)) LnGamma(k);  // raises the range error of the shape
    if (x < 0) return 0;
    return boost::math::pdf(boost::math::negative_binomial_distribution<double>(k, k / (m + k)), x);
}

// ---- Fits of substitutions over sites ---------------------------------------

namespace {

// A table of more classes than this means the probabilities never fell.
constexpr int kMaxTableClasses = 100000;

std::vector<double> ClassValues(int nClasses) {
    std::vector<double> X(nClasses);
    for (int i = 0; i < nClasses; ++i) X[i] = i;
    return X;
}

std::vector<double> AsDoubles(const std::vector<int>& f, int nClasses) {
    if (nClasses > static_cast<int>(f.size())) RaiseError(errnum::SubscriptOutOfRange, "StatDistr");
    return std::vector<double>(f.begin(), f.begin() + std::max(nClasses, 0));
}

// Variance of the frequency table; mean and N written.
double TableVariance(const std::vector<int>& f, int nClasses, double& mean, double& N) {
    return stats::WeightedVariance(ClassValues(nClasses), nClasses, AsDoubles(f, nClasses), mean, N);
}

// expected[i] = N P(i) for i = 0, 1, ... until N P(i) < threshold (that class
// included); returns the last class L. P is kept for the pooling.
template <typename Probability>
int ExpectedUntil(double N, double threshold, Probability probability, std::vector<double>& P,
                  std::vector<double>& expected) {
    P.clear();
    for (int i = 0;; ++i) {
        const double pi = probability(i);
        if (!std::isfinite(pi) || i >= kMaxTableClasses) RaiseError(errnum::Overflow, "StatDistr");
        P.push_back(pi);
        if (expected.size() <= static_cast<std::size_t>(i)) expected.resize(i + 1);
        expected[i] = N * pi;
        if (N * pi < threshold) return i;
    }
}

// Pools classes d..L of the probabilities and d.. of the observed counts,
// d being the highest class with expected > 1 but not below lowest; returns
// the number of pooled classes d + 1.
int PoolTail(int L, int lowest, double N, std::vector<double>& P, std::vector<double>& expected,
             std::vector<int>& f, int nClasses) {
    int d = L;
    while (!(d < lowest || expected[d] > 1)) --d;
    if (d < 0) d = 0;
    double tail = 0;
    for (int i = d; i <= L; ++i) tail += P[i];
    P[d] = tail;
    expected[d] = N * tail;
    if (d < nClasses) {
        int observed = 0;
        for (int i = d; i < nClasses; ++i) observed += f[i];
        f[d] = observed;
    } else {
        if (f.size() <= static_cast<std::size_t>(d)) f.resize(d + 1, 0);
        f[d] = 0;
    }
    return d + 1;
}

// The likelihood equation has a finite root only when the table's variance
// with divisor N exceeds its mean: at or below it L - R approaches 0 from
// below as k grows, and at the exact boundary rounding alone would make a
// "root" far out. Counted in whole numbers, so the boundary is decided
// exactly: N * sum(y^2) - (sum y)^2 > N * sum(y).
bool HasFiniteShapeRoot(const std::vector<int>& f, int nClasses) {
    __int128 sites = 0, sum = 0, sumSquares = 0;
    for (int y = 0; y < nClasses; ++y) {
        sites += f[y];
        sum += static_cast<__int128>(f[y]) * y;
        sumSquares += static_cast<__int128>(f[y]) * y * y;
    }
    return sites * sumSquares - sum * sum > sites * sum;
}

}  // namespace

void PoissonExpectedFreq(std::vector<int>& f, int nClasses, double& mean, std::vector<double>& expected,
                         int& nPooled, double& variance) {
    double N = 0;
    variance = TableVariance(f, nClasses, mean, N);
    const double m = mean;
    std::vector<double> P;
    const int L = ExpectedUntil(
        N, 0.0001, [m](int i) { return boost::math::pdf(boost::math::poisson_distribution<double>(m), i); }, P,
        expected);
    nPooled = PoolTail(L, 3, N, P, expected, f, nClasses);
}

void BinomialExpectedFreq(std::vector<int>& f, int nClasses, double& mean, double& p, std::vector<double>& expected,
                          int& nPooled, double* variance) {
    double N = 0;
    if (variance) {
        *variance = TableVariance(f, nClasses, mean, N);
    } else {
        const auto m = stats::AMean(ClassValues(nClasses), nClasses, AsDoubles(f, nClasses), N);
        if (!m) RaiseError(errnum::InvalidUseOfNull, "BinomialExpectedFreq");
        mean = *m;
    }
    p = stats::DivideOrRaise(mean, N, "BinomialExpectedFreq");
    const boost::math::binomial_distribution<double> binomial(std::round(N), p);
    std::vector<double> P;
    const int L = ExpectedUntil(
        N, 0.0001, [&](int i) { return i > N ? 0.0 : boost::math::pdf(binomial, i); }, P, expected);
    nPooled = PoolTail(L, 3, N, P, expected, f, nClasses);
}

int NegBinExpectedFreq(std::vector<int>& f, int& nClasses, double& k, double& mean, std::vector<double>& expected,
                       int& nPooled) {
    double N = 0;
    const double v = TableVariance(f, nClasses, mean, N);
    // A variance at or below the mean, decided in whole numbers, leaves the
    // shape no finite estimate.
    if (!HasFiniteShapeRoot(f, nClasses)) return 1;
    k = NegBink(mean, v, static_cast<int>(std::nearbyint(N)), f, nClasses);
    const double m = mean, shape = k;
    std::vector<double> P;
    const int L = ExpectedUntil(N, 0.01, [m, shape](int i) { return NegBinProb(m, shape, i); }, P, expected);
    nPooled = PoolTail(L, 4, N, P, expected, f, nClasses);
    return 0;
}

namespace {

void TellNegBinkFailed() {
    host().message(
        "You might have done all possible pair-wise comparisons, and the resulting substitution patterns are "
        "therefore nonindependent, i.e., it makes little sense to fit a statistical distribution.",
        MsgButtons::OK, MsgIcon::None, "Error: Iteration in NegBink");
}

}  // namespace

double NegBink(double m, double v, int n, const std::vector<int>& f, int nClasses) {
    // The likelihood equation n ln(1 + m/k) = sum A(x) / (k + x), A(x) the
    // number of sites with more than x substitutions.
    if (nClasses < 1 || nClasses > static_cast<int>(f.size())) RaiseError(errnum::SubscriptOutOfRange, "NegBink");
    std::vector<double> A(nClasses, 0.0);
    for (int x = nClasses - 2; x >= 0; --x) A[x] = A[x + 1] + f[x + 1];
    double L = 0, R = 0;
    auto evaluate = [&](double k) {
        L = n * std::log(m / k + 1);
        R = 0;
        for (int x = 0; x < nClasses; ++x) R += A[x] / (x + k);
    };
    double k = stats::DivideOrRaise(m * m, v - m, "NegBink");
    if (!HasFiniteShapeRoot(f, nClasses)) {
        TellNegBinkFailed();
        return 0;
    }
    // Beyond the root L stays above R. The root test above is exact, so the
    // bound only guards against a table so skewed that stepping in twos is slow.
    constexpr int kMaxSteps = 100000;
    int stepping = 0;
    while (!(L > R)) {
        if (++stepping > kMaxSteps || !(k > 0)) {
            TellNegBinkFailed();
            return 0;
        }
        evaluate(k);
        k += 2;
    }
    double lo = 1e-6, hi = k;
    int steps = 0;
    while (std::fabs(L - R) > 1e-5) {
        if (L < R) {
            lo = k;
            k += 0.618 * (hi - k);
        } else {
            hi = k;
            k -= 0.618 * (k - lo);
        }
        evaluate(k);
        if (++steps > 1000) {
            TellNegBinkFailed();
            return 0;
        }
    }
    return k;
}

double NegBinKML(const std::vector<double>& x, int n) {
    if (n > static_cast<int>(x.size())) RaiseError(errnum::SubscriptOutOfRange, "NegBinKML");
    const double m = stats::SimpleMean(x, n);
    const double v = stats::SampleVariance(x, n).value_or(0.0);
    if (v <= m) return stats::DivideOrRaise(m * m, v, "NegBinKML");
    const double c = m * m / (v - m);
    double lo = 0.001, mid = 2 * c - 0.01, hi = 2 * c;
    double sumLnFactorials = 0;
    for (int i = 0; i < n; ++i) sumLnFactorials += LnGamma(x[i] + 1);
    auto lnL = [&](double k) {
        double sum = n * (-LnGamma(k) - k * std::log(m / k + 1)) - sumLnFactorials;
        for (int i = 0; i < n; ++i) sum += LnGamma(k + x[i]) + x[i] * std::log(m / (m + k));
        return sum;
    };
    double Lmid = lnL(mid);
    // Every pass removes at least half of one side of the bracket.
    do {
        double t = (lo + mid) / 2;
        double Lt = lnL(t);
        if (Lt < Lmid) {
            lo = t;
        } else {
            hi = mid;
            mid = t;
            Lmid = Lt;
        }
        t = (mid + hi) / 2;
        Lt = lnL(t);
        if (Lt < Lmid) {
            hi = t;
        } else {
            lo = mid;
            mid = t;
            Lmid = Lt;
        }
    } while (hi - lo > 0.0001);
    return mid;
}

}  // namespace korvi::numeric

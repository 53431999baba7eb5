#include "numeric/mNumRec.h"

#include <boost/math/special_functions/beta.hpp>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "foundation/KoSortRank.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "numeric/StatDistr.h"
#include "stats/MathStat.h"
#include "stats/StatDescriptive.h"

namespace korvi::numeric {

namespace {
}  // namespace

void SpearmanRankCorr(std::vector<double>& x, std::vector<double>& y, int n, int& df, double& rs, double& p,
                      bool withReport, std::string& report) {
    if (n > static_cast<int>(x.size()) || n > static_cast<int>(y.size()))
        RaiseError(errnum::SubscriptOutOfRange, "SpearmanRankCorr");
    if (n < 3) RaiseError(errnum::DivisionByZero, "SpearmanRankCorr");
    double sf = 0, sg = 0;
    QuickSortKeyed1(x, y, 0, n - 1);
    stats::RankWithTies(x, n, sf, 1E-06);
    QuickSortKeyed1(y, x, 0, n - 1);
    stats::RankWithTies(y, n, sg, 1E-06);
    double D = 0;
    for (int i = 0; i < n; ++i) D += (y[i] - x[i]) * (y[i] - x[i]);
    const double N = n, en3n = N * N * N - N;
    const double fac = (1 - sg / en3n) * (1 - sf / en3n);
    // Every value of one sample tied: no ranking to correlate.
    if (!(fac > 0)) RaiseError(errnum::DivisionByZero, "SpearmanRankCorr");
    rs = (1 - (6 / en3n) * (D + (sf + sg) / 12)) / std::sqrt(fac);
    df = n - 2;
    const double f = (1 - rs) * (1 + rs);
    if (f > 0) {
        const double t = rs * std::sqrt((N - 2) / f);
        p = BetaI(df / 2.0, 0.5, df / (df + t * t));
    } else {
        p = 0;
    }
    if (!withReport) return;
    const std::string rule(56, '-');
    report = "Significance of Spearman's rank-order correlation coefficient" + std::string(kCrLf) + rule + kCrLf +
             "SpearmanR    " + FormatNumFixed(rs, 12, 4) + kCrLf + "DF           " + FormatNumFixed(df, 7, 0) + kCrLf +
             "Prob(RS)     " + FormatNumFixed(p, 12, 4) + kCrLf + rule + kCrLf;
}

double BetaI(double a, double b, double x) {
    if (x < 0 || x > 1) stats::PropagateAndRaise("BetaI", "bad argument X in BETAI");
    if (!(a > 0)) LnGamma(a);
    if (!(b > 0)) LnGamma(b);
    return boost::math::ibeta(a, b, x);
}

double BETACF(double a, double b, double x) {
    constexpr int ITMAX = 100;
    constexpr double EPS = 3E-07;
    double am = 1, bm = 1, az = 1;
    const double qab = a + b, qap = a + 1, qam = a - 1;
    double bz = 1 - qab * x / qap;
    for (int m = 1; m <= ITMAX; ++m) {
        const double em = m, tem = 2 * em;
        double d = em * (b - em) * x / ((qam + tem) * (a + tem));
        const double ap = az + d * am, bp = bz + d * bm;
        d = -(a + em) * (qab + em) * x / ((a + tem) * (qap + tem));
        const double app = ap + d * az, bpp = bp + d * bz;
        const double aold = az;
        am = ap / bpp;
        bm = bp / bpp;
        az = app / bpp;
        bz = 1;
        if (std::fabs(az - aold) < EPS * std::fabs(az)) return az;
    }
    stats::PropagateAndRaise("BETACF", "A or B too big, or ITMAX too small");
}

namespace {

bool PivotPasses(double p) { return p + 1 != 1 && p >= 0; }

}  // namespace

short CholeskySolve(Matrix& A, int n, int m, Matrix& B) {
    if (n < 1 || static_cast<int>(A.rows()) < n || static_cast<int>(A.cols()) < n || static_cast<int>(B.rows()) < n ||
        static_cast<int>(B.cols()) < m)
        RaiseError(errnum::SubscriptOutOfRange, "CholeskySolve");
    if (!PivotPasses(A(0, 0))) return kCholeskyNotPositiveDefinite;
    A(0, 0) = std::sqrt(A(0, 0));
    for (int j = 1; j < n; ++j) A(0, j) /= A(0, 0);
    for (int i = 1; i < n; ++i) {
        for (int l = 0; l < i; ++l) A(i, i) -= A(l, i) * A(l, i);
        if (!PivotPasses(A(i, i))) return kCholeskyNotPositiveDefinite;
        A(i, i) = std::sqrt(A(i, i));
        for (int j = i + 1; j < n; ++j) {
            for (int l = 0; l < i; ++l) A(i, j) -= A(l, j) * A(l, i);
            A(i, j) /= A(i, i);
        }
    }
    for (int c = 0; c < m; ++c) {
        for (int r = 0; r < n; ++r) {
            for (int l = 0; l < r; ++l) B(r, c) -= A(l, r) * B(l, c);
            B(r, c) /= A(r, r);
        }
        for (int r = n - 1; r >= 0; --r) {
            for (int l = r + 1; l < n; ++l) B(r, c) -= A(r, l) * B(l, c);
            B(r, c) /= A(r, r);
        }
    }
    return kCholeskyDone;
}

namespace {

double SumOfSquares(const std::vector<double>& v) {
    return std::accumulate(v.begin(), v.end(), 0.0, [](double s, double e) { return s + e * e; });
}

std::string RegressionReport(const Matrix& X, const std::vector<double>& y, int k, int n,
                             const std::vector<std::string>& names, const std::string& responseName,
                             const std::vector<double>& b, const std::vector<double>& residuals) {
    const double sse = SumOfSquares(residuals);
    const double mean = std::accumulate(y.begin(), y.begin() + n, 0.0) / n;
    double sst = 0;
    for (int j = 0; j < n; ++j) sst += (y[j] - mean) * (y[j] - mean);
    const std::string rule(47, '-');
    std::string text = "Multiple regression of " + responseName + std::string(kCrLf) + rule + kCrLf +
                       "Variable               Coefficient   Partial r" + kCrLf + rule + kCrLf;
    for (int i = 0; i < k; ++i) {
        // The fitted equation without predictor i, the other terms kept.
        double ssei = 0;
        for (int j = 0; j < n; ++j) ssei += std::pow(residuals[j] + b[i] * X(j, i), 2);
        const double partial = ssei > 0 ? std::sqrt(std::max(0.0, 1 - sse / ssei)) : 0;
        text += PadFixed(i < static_cast<int>(names.size()) ? names[i] : "X" + std::to_string(i + 1), 20, true) +
                FormatNumFixed(b[i], 14, 5) + FormatNumFixed(partial, 12, 5) + kCrLf;
    }
    text += PadFixed("Intercept", 20, true) + FormatNumFixed(b[k], 14, 5) + kCrLf + rule + kCrLf;
    const int dfResidual = n - k - 1;
    text += "Observations:                " + FormatNumFixed(n, 10, 0) + kCrLf;
    text += "Residual sum of squares:     " + FormatNumFixed(sse, 18, 5) + kCrLf;
    text += "Total sum of squares:        " + FormatNumFixed(sst, 18, 5) + kCrLf;
    if (dfResidual > 0)
        text += "Standard error of estimate:  " + FormatNumFixed(std::sqrt(sse / dfResidual), 18, 5) + kCrLf;
    if (sst > 0) text += "R-squared:                   " + FormatNumFixed(1 - sse / sst, 18, 5) + kCrLf;
    return text;
}

}  // namespace

void MultipleRegression(const Matrix& X, const std::vector<double>& y, int k, int n,
                        const std::vector<std::string>& predictorNames, const std::string& responseName,
                        std::vector<double>& b, std::vector<double>& fitted, std::vector<double>& residuals,
                        std::string& report) {
    if (k < 0 || n < 1 || static_cast<int>(X.rows()) < n || static_cast<int>(X.cols()) < k ||
        static_cast<int>(y.size()) < n)
        RaiseError(errnum::SubscriptOutOfRange, "MultipleRegression");
    Matrix M(k + 1, k + 1), R(k + 1, 1);
    for (int i = 0; i < k; ++i) {
        for (int l = 0; l <= i; ++l) {
            double s = 0;
            for (int j = 0; j < n; ++j) s += X(j, i) * X(j, l);
            M(i, l) = M(l, i) = s;
        }
        double s = 0, sy = 0;
        for (int j = 0; j < n; ++j) s += X(j, i), sy += X(j, i) * y[j];
        M(i, k) = M(k, i) = s;
        R(i, 0) = sy;
    }
    M(k, k) = n;
    R(k, 0) = std::accumulate(y.begin(), y.begin() + n, 0.0);
    if (CholeskySolve(M, k + 1, 1, R) != kCholeskyDone)
        Refuse(errnum::UserDefined, "MultipleRegression",
               "The normal equations are singular: the predictors are collinear or there are too few observations.");
    if (static_cast<int>(b.size()) < k + 1) b.resize(k + 1);
    if (static_cast<int>(fitted.size()) < n) fitted.resize(n);
    if (static_cast<int>(residuals.size()) < n) residuals.resize(n);
    for (int i = 0; i <= k; ++i) b[i] = R(i, 0);
    for (int j = 0; j < n; ++j) {
        fitted[j] = b[k];
        for (int i = 0; i < k; ++i) fitted[j] += b[i] * X(j, i);
        residuals[j] = y[j] - fitted[j];
    }
    report = RegressionReport(X, y, k, n, predictorNames, responseName, b,
                              std::vector<double>(residuals.begin(), residuals.begin() + n));
}

}  // namespace korvi::numeric

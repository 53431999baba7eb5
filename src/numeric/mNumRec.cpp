/*
 * Computes a tie-corrected rank correlation, the incomplete beta function and a multiple
 * regression with its text report. The rank correlation turns its coefficient into a t value and
 * takes the P value from BetaI. The regression centres and scales its predictors, has
 * CholeskySolve solve the normal equations and invert their matrix in one call, then scales the
 * results back and passes them to RegressionReport. CholeskySolve works in place on the matrices
 * it is given, so a caller that still needs its input must keep a copy. BETACF stands apart:
 * nothing here calls it.
 */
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
    // n may be smaller than the vectors: elements from n on are neither sorted, ranked nor
    // counted.
    if (n > static_cast<int>(x.size()) || n > static_cast<int>(y.size()))
        RaiseError(errnum::SubscriptOutOfRange, "SpearmanRankCorr");
    if (n < 3) RaiseError(errnum::DivisionByZero, "SpearmanRankCorr");
    double sf = 0, sg = 0;
    // Each vector must be in order before its values can be replaced by ranks, and the other one
    // moves along with it so that the pairs stay together. The second sort therefore carries the
    // ranks of x, not its values, and afterwards x[i] and y[i] still belong to the same case.
    QuickSortKeyed1(x, y, 0, n - 1);
    stats::RankWithTies(x, n, sf, 1E-06);
    QuickSortKeyed1(y, x, 0, n - 1);
    stats::RankWithTies(y, n, sg, 1E-06);
    double D = 0;
    for (int i = 0; i < n; ++i) D += (y[i] - x[i]) * (y[i] - x[i]);
    const double N = n, en3n = N * N * N - N;
    const double fac = (1 - sg / en3n) * (1 - sf / en3n);
    // Every value of one sample tied: no ranking to correlate.
    if (!(fac > 0))
        Refuse(errnum::DivisionByZero, "SpearmanRankCorr",
               "One of the two variables has the same value in every case: the rank correlation is not defined.");
    // Without ties sf and sg are 0 and this is 1 - 6 D / (n^3 - n): n = 5 and D = 4 give 1 - 24 /
    // 120 = 0.8.
    rs = (1 - (6 / en3n) * (D + (sf + sg) / 12)) / std::sqrt(fac);
    df = n - 2;
    // This is 1 - rs^2, written as a product to keep its digits when rs is close to 1 or -1. At
    // exactly 1 or -1 it is 0, t would need a division by zero, and P is set to 0 instead.
    const double f = (1 - rs) * (1 + rs);
    if (f > 0) {
        const double t = rs * std::sqrt((N - 2) / f);
        // The two-sided tail of t expressed as an incomplete beta. For rs = 0.8 and n = 5, f is
        // 0.36, t is about 2.309 and the last argument 3 / (3 + 5.333) = 0.36, which is f again.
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

// Returns only the continued fraction; the factor x^a (1-x)^b / (a B(a, b)) that makes it I_x(a,
// b) is left to the caller. For a = b = 1 and x = 0.5 the first round gives 2, and 2 times the
// factor 0.25 is the expected 0.5. Convergence is quick for x below about (a+1) / (a+b+2); above
// that, callers normally use the symmetry 1 - I_(1-x)(b, a).
double BETACF(double a, double b, double x) {
    constexpr int ITMAX = 100;
    constexpr double EPS = 3E-07;
    double am = 1, bm = 1, az = 1;
    const double qab = a + b, qap = a + 1, qam = a - 1;
    double bz = 1 - qab * x / qap;
    for (int m = 1; m <= ITMAX; ++m) {
        const double em = m, tem = 2 * em;
        // Each round applies two terms of the fraction, the even one here and the odd one below.
        double d = em * (b - em) * x / ((qam + tem) * (a + tem));
        const double ap = az + d * am, bp = bz + d * bm;
        d = -(a + em) * (qab + em) * x / ((a + tem) * (qap + tem));
        const double app = ap + d * az, bpp = bp + d * bz;
        const double aold = az;
        // Dividing everything by bpp keeps the recurrence from overflowing and makes the new
        // denominator 1, so az alone is the current value of the fraction.
        am = ap / bpp;
        bm = bp / bpp;
        az = app / bpp;
        bz = 1;
        if (std::fabs(az - aold) < EPS * std::fabs(az)) return az;
    }
    stats::PropagateAndRaise("BETACF", "A or B too big, or ITMAX too small");
}

namespace {

// The sum drops a pivot too small to change 1 (1E-17 fails, 1E-15 passes), and the comparison with
// 0 drops negative values and NaN. The limit is absolute, so it suits matrices whose diagonal is
// near 1, as MultipleRegression builds them.
bool PivotPasses(double p) { return p + 1 != 1 && p >= 0; }

}  // namespace

short CholeskySolve(Matrix& A, int n, int m, Matrix& B) {
    if (n < 1 || static_cast<int>(A.rows()) < n || static_cast<int>(A.cols()) < n || static_cast<int>(B.rows()) < n ||
        static_cast<int>(B.cols()) < m)
        RaiseError(errnum::SubscriptOutOfRange, "CholeskySolve");
    // B is not touched until the factor is complete, but A may already be partly overwritten when
    // a later pivot fails.
    if (!PivotPasses(A(0, 0))) return kCholeskyNotPositiveDefinite;
    A(0, 0) = std::sqrt(A(0, 0));
    for (int j = 1; j < n; ++j) A(0, j) /= A(0, 0);
    for (int i = 1; i < n; ++i) {
        // Subtracts the squares of the finished entries above the diagonal. For A = [4 2; 2 5] the
        // first row of U becomes 2, 1 and this pivot 5 - 1 = 4, whose root is 2.
        for (int l = 0; l < i; ++l) A(i, i) -= A(l, i) * A(l, i);
        if (!PivotPasses(A(i, i))) return kCholeskyNotPositiveDefinite;
        A(i, i) = std::sqrt(A(i, i));
        for (int j = i + 1; j < n; ++j) {
            for (int l = 0; l < i; ++l) A(i, j) -= A(l, j) * A(l, i);
            A(i, j) /= A(i, i);
        }
    }
    // Each column is solved in place, first U'z = b downwards, then U x = z upwards. With the U
    // above and b = (8, 12), z is (4, 4) and x is (1, 2).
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

// Per predictor: its partial correlation with the response, the other
// predictors held, and the t of its coefficient. With C the inverse of the
// normal matrix, r = b / sqrt(b^2 + SSE C_ii) and t = b / sqrt(SSE / df C_ii),
// so that r = t / sqrt(t^2 + df) as for any least-squares fit.
std::string RegressionReport(const std::vector<double>& y, int k, int n, const std::vector<std::string>& names,
                             const std::string& responseName, const std::vector<double>& b,
                             const std::vector<double>& inverseDiagonal, const std::vector<double>& residuals) {
    const double sse = SumOfSquares(residuals);
    const double mean = std::accumulate(y.begin(), y.begin() + n, 0.0) / n;
    double sst = 0;
    for (int j = 0; j < n; ++j) sst += (y[j] - mean) * (y[j] - mean);
    const int dfResidual = n - k - 1;
    const std::string rule(59, '-');
    std::string text = "Multiple regression of " + responseName + std::string(kCrLf) + rule + kCrLf +
                       "Variable               Coefficient   Partial r           t" + kCrLf + rule + kCrLf;
    for (int i = 0; i < k; ++i) {
        text += PadFixed(i < static_cast<int>(names.size()) ? names[i] : "X" + std::to_string(i + 1), 20, true) +
                FormatNumFixed(b[i], 14, 5);
        // With b = 2, sse = 8, a diagonal of 0.5 and 4 residual degrees of freedom, spread is 8,
        // the partial r 0.7071 and t 2. A spread of 0 means that sse is 0 too, so the row then
        // ends after the coefficient.
        const double spread = b[i] * b[i] + sse * inverseDiagonal[i];
        if (spread > 0) text += FormatNumFixed(b[i] / std::sqrt(spread), 12, 5);
        // An exact fit, or no residual degree of freedom, leaves t undefined.
        if (dfResidual > 0 && sse > 0)
            text += FormatNumFixed(b[i] / std::sqrt(sse / dfResidual * inverseDiagonal[i]), 12, 4);
        text += kCrLf;
    }
    text += PadFixed("Intercept", 20, true) + FormatNumFixed(b[k], 14, 5) + kCrLf + rule + kCrLf;
    text += "Observations:                " + FormatNumFixed(n, 10, 0) + kCrLf;
    text += "Residual sum of squares:     " + FormatNumFixed(sse, 18, 5) + kCrLf;
    text += "Total sum of squares:        " + FormatNumFixed(sst, 18, 5) + kCrLf;
    if (dfResidual > 0)
        text += "Standard error of estimate:  " + FormatNumFixed(std::sqrt(sse / dfResidual), 18, 5) + kCrLf;
    if (sst > 0) text += "R-squared:                   " + FormatNumFixed(1 - sse / sst, 18, 5) + kCrLf;
    return text;
}

[[noreturn]] void RefuseSingularDesign() {
    Refuse(errnum::UserDefined, "MultipleRegression",
           "The normal equations are singular: the predictors are collinear or there are too few observations.");
}

}  // namespace

void MultipleRegression(const Matrix& X, const std::vector<double>& y, int k, int n,
                        const std::vector<std::string>& predictorNames, const std::string& responseName,
                        std::vector<double>& b, std::vector<double>& fitted, std::vector<double>& residuals,
                        std::string& report) {
    if (k < 0 || n < 1 || static_cast<int>(X.rows()) < n || static_cast<int>(X.cols()) < k ||
        static_cast<int>(y.size()) < n)
        RaiseError(errnum::SubscriptOutOfRange, "MultipleRegression");
    // The normal equations of the centred predictors, scaled to unit length,
    // keep the digits that raw sums of squares lose to large means (years,
    // populations). Column 0 of R is the right-hand side; column 1 + i the
    // unit vector i, whose solution is column i of the inverse.
    const double meanY = std::accumulate(y.begin(), y.begin() + n, 0.0) / n;
    std::vector<double> means(k), lengths(k);
    Matrix centred(n, k);
    for (int i = 0; i < k; ++i) {
        for (int j = 0; j < n; ++j) means[i] += X(j, i);
        means[i] /= n;
        for (int j = 0; j < n; ++j) centred(j, i) = X(j, i) - means[i];
        for (int j = 0; j < n; ++j) lengths[i] += centred(j, i) * centred(j, i);
        lengths[i] = std::sqrt(lengths[i]);
    }
    // A constant predictor has no length to scale by: it is collinear with
    // the intercept.
    if (std::find(lengths.begin(), lengths.end(), 0.0) != lengths.end()) RefuseSingularDesign();
    // Only the unit entries of R are written below, so the rest of its columns 1 to k must start
    // at zero.
    Matrix M(k, k), R(k, k + 1);
    for (int i = 0; i < k; ++i) {
        for (int l = 0; l <= i; ++l) {
            double s = 0;
            for (int j = 0; j < n; ++j) s += centred(j, i) * centred(j, l);
            M(i, l) = M(l, i) = s / (lengths[i] * lengths[l]);
        }
        double sy = 0;
        for (int j = 0; j < n; ++j) sy += centred(j, i) * (y[j] - meanY);
        R(i, 0) = sy / lengths[i];
        R(i, 1 + i) = 1;
    }
    // The outputs are first resized and written after this point, so a refusal leaves them as they
    // were. With k = 0 there is nothing to solve and the fit is the mean of y.
    if (k > 0 && CholeskySolve(M, k, k + 1, R) != kCholeskyDone) RefuseSingularDesign();
    if (static_cast<int>(b.size()) < k + 1) b.resize(k + 1);
    if (static_cast<int>(fitted.size()) < n) fitted.resize(n);
    if (static_cast<int>(residuals.size()) < n) residuals.resize(n);
    // Undoes the centring: the intercept is the mean of y less each slope times its predictor's
    // mean. For X = 1, 2, 3 and y = 3, 5, 7 the slope is 2.828 / 1.414 = 2 and the intercept 5 - 2
    // * 2 = 1.
    b[k] = meanY;
    for (int i = 0; i < k; ++i) {
        b[i] = R(i, 0) / lengths[i];
        b[k] -= b[i] * means[i];
    }
    for (int j = 0; j < n; ++j) {
        fitted[j] = b[k];
        for (int i = 0; i < k; ++i) fitted[j] += b[i] * X(j, i);
        residuals[j] = y[j] - fitted[j];
    }
    std::vector<double> inverseDiagonal(k);
    // M was scaled by two lengths per entry, so its inverse needs the same division to belong to
    // the unscaled predictors.
    for (int i = 0; i < k; ++i) inverseDiagonal[i] = R(i, 1 + i) / (lengths[i] * lengths[i]);
    // The caller's residuals may be longer than n, and RegressionReport sums the squares of the
    // whole vector it gets, hence the copy of the first n.
    report = RegressionReport(y, k, n, predictorNames, responseName, b, inverseDiagonal,
                              std::vector<double>(residuals.begin(), residuals.begin() + n));
}

}  // namespace korvi::numeric

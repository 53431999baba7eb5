/*
 * Turns samples, summary values or a data matrix into test statistics and their probabilities,
 * leaving the distributions to the numeric module. Both ANOVA entry points run through one core,
 * which fills the result and hands back the group sums so that means and deviations need no second
 * pass over the data. Most routines compute into locals and assign the reference arguments near
 * the end, so that an error raised on the way leaves the caller's values alone. The pairwise
 * regression through the origin writes straight into its matrices instead.
 */
#include "stats/MeanTests.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/KoSortRank.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "stats/StatsText.h"
#include "numeric/StatDistr.h"
#include "stats/MathStat.h"
#include "stats/StatDescriptive.h"

namespace korvi::stats {

namespace {

// The sums that both ANOVA forms need, per group and over all groups.
struct GroupSums {
    std::vector<double> total;   // T_i
    std::vector<double> square;  // sum of squares of group i
};

// Gets every sum of squares from raw totals in one pass. Groups {1, 2, 3} and {2, 4, 6} give
// totals 6 and 12, sumSquares = 14 + 56 = 70, Q = 12 + 48 = 60 and CF = 18 * 18 / 6 = 54. So
// ssTotal = 16, ssBetween = 6, ssWithin = 10, and with 1 and 4 degrees of freedom F = 6 / 2.5 =
// 2.4.
GroupSums AnovaCore(const std::vector<std::vector<double>>& groups, int k, const std::vector<int>& sizes,
                    OneWayANOVAResult& result) {
    if (k < 0 || static_cast<std::size_t>(k) > groups.size() || static_cast<std::size_t>(k) > sizes.size())
        RaiseError(errnum::SubscriptOutOfRange, "OneWayANOVA");
    // Sizes are checked before any summing because Q divides by each of them. The message counts
    // groups from 1.
    for (int i = 0; i < k; ++i)
        if (sizes[i] <= 0) Refuse(errnum::UserDefined, "OneWayANOVA", "Group " + std::to_string(i + 1) + " is empty.");
    GroupSums sums{std::vector<double>(k), std::vector<double>(k)};
    double sumSquares = 0, T = 0, Q = 0;
    long N = 0;
    for (int i = 0; i < k; ++i) {
        if (static_cast<std::size_t>(sizes[i]) > groups[i].size()) RaiseError(errnum::SubscriptOutOfRange, "OneWayANOVA");
        for (int j = 0; j < sizes[i]; ++j) {
            sums.total[i] += groups[i][j];
            sums.square[i] += groups[i][j] * groups[i][j];
        }
        sumSquares += sums.square[i];
        N += sizes[i];
        T += sums.total[i];
        Q += sums.total[i] * sums.total[i] / sizes[i];
    }
    // Squares beyond a double would reach the F distribution as no number.
    if (!std::isfinite(sumSquares) || !std::isfinite(Q))
        Refuse(errnum::Overflow, "OneWayANOVA",
               "The values are too large for the analysis of variance: their squares are beyond the range of a "
               "double. Please rescale the data (divide every value by a power of 10, say).");
    OneWayANOVAResult r;
    r.dfBetween = k - 1;
    r.dfWithin = N - k;
    const double CF = DivideOrRaise(T * T, static_cast<double>(N), "OneWayANOVA");
    r.ssTotal = sumSquares - CF;
    r.ssBetween = Q - CF;
    r.ssWithin = r.ssTotal - r.ssBetween;
    // With a single group dfBetween is 0, and with one value in each group dfWithin is 0; both
    // stop here with the division error, before FProb is asked for a probability.
    r.msBetween = DivideOrRaise(r.ssBetween, static_cast<double>(r.dfBetween), "OneWayANOVA");
    r.msWithin = DivideOrRaise(r.ssWithin, static_cast<double>(r.dfWithin), "OneWayANOVA");
    r.F = DivideOrRaise(r.msBetween, r.msWithin, "OneWayANOVA");
    r.P = numeric::FProb(static_cast<int>(r.dfBetween), static_cast<int>(r.dfWithin), r.F);
    // Assigned last, so that a raised error leaves the caller's result unchanged.
    result = r;
    return sums;
}

}  // namespace

void OneWayANOVA(const std::vector<std::vector<double>>& groups, int k, const std::vector<int>& sizes,
                 OneWayANOVAResult& result) {
    AnovaCore(groups, k, sizes, result);
}

void OneWayANOVAGroupStats(const std::vector<std::vector<double>>& groups, int k, const std::vector<int>& sizes,
                           OneWayANOVAResult& result, std::vector<double>& means, std::vector<double>& sds) {
    // The core fills a local result because the deviations below can still raise; the caller's
    // copy is replaced only after the last group. means and sds are filled group by group, so
    // earlier entries may already be written by then.
    OneWayANOVAResult r;
    const GroupSums sums = AnovaCore(groups, k, sizes, r);
    if (means.size() < static_cast<std::size_t>(k) || sds.size() < static_cast<std::size_t>(k))
        RaiseError(errnum::SubscriptOutOfRange, "OneWayANOVAGroupStats");
    for (int i = 0; i < k; ++i) {
        const double n = sizes[i];
        means[i] = sums.total[i] / n;
        // Variance from the raw sums, (n * sum of squares - total squared) / (n * (n - 1)): for 1,
        // 2, 3 that is (3 * 14 - 36) / 6 = 1.
        const double variance = DivideOrRaise(n * sums.square[i] - sums.total[i] * sums.total[i], n * (n - 1),
                                              "OneWayANOVAGroupStats");
        // Rounding can leave the variance of nearly equal values slightly below 0, which the
        // square root would turn into a NaN.
        sds[i] = std::sqrt(std::max(0.0, variance));
    }
    result = r;
}

void WelchTTest(double mean1, double v1, double n1, double mean2, double v2, double n2, double& t, double& df,
                double& SE) {
    // a and b are the squared standard errors of the two means. With v1 = 8, n1 = 4, v2 = 14, n2 =
    // 7 both are 2, so se = 2 and df = 16 / (4/3 + 4/6) = 8; means of 10 and 6 then give t = 2.
    // The sign of the difference is dropped, so the caller must compare the means to know the
    // direction.
    const double a = DivideOrRaise(v1, n1, "WelchTTest"), b = DivideOrRaise(v2, n2, "WelchTTest");
    const double se = std::sqrt(a + b);
    const double tt = DivideOrRaise(std::fabs(mean1 - mean2), se, "WelchTTest");
    const double dd = DivideOrRaise((a + b) * (a + b),
                                    DivideOrRaise(a * a, n1 - 1, "WelchTTest") + DivideOrRaise(b * b, n2 - 1, "WelchTTest"),
                                    "WelchTTest");
    SE = se;
    t = tt;
    df = dd;
}

bool OneSampleTTest(double mean, const double& variance, int n, double mu, double& SE, double& t, int& df, double& P,
                    double& lower, double& upper, const bool& twoTailed) {
    const int degrees = n - 1;
    // Looked up before anything else, so n = 1 fails in the table and not in a later step. The
    // factor belongs to the 95 % interval only and plays no part in P.
    const double halfWidthFactor = TCrit05Table(degrees);
    const double se = std::sqrt(DivideOrRaise(variance, static_cast<double>(n), "OneSampleTTest"));
    const double tt = DivideOrRaise(std::fabs(mean - mu), se, "OneSampleTTest");
    const double p = numeric::TProbOneTail(tt, degrees);
    SE = se;
    df = degrees;
    t = tt;
    P = twoTailed ? 2 * p : p;
    lower = mean - se * halfWidthFactor;
    upper = mean + se * halfWidthFactor;
    return true;
}

void LinearRegression(const std::vector<double>& x, const std::vector<double>& y, int n, double& intercept,
                      double& slope, double& slopeSE, double& r, double& t, double& P) {
    if (n < 0 || static_cast<std::size_t>(n) > x.size() || static_cast<std::size_t>(n) > y.size())
        RaiseError(errnum::SubscriptOutOfRange, "LinearRegression");
    double sx = 0, sy = 0, sxy = 0, sxx = 0, syy = 0;
    for (int i = 0; i < n; ++i) {
        sx += x[i];
        sy += y[i];
        sxy += x[i] * y[i];
        sxx += x[i] * x[i];
        syy += y[i] * y[i];
    }
    // The second division needs no check of its own: n = 0 has already raised in the first.
    const double mx = DivideOrRaise(sx, n, "LinearRegression"), my = sy / n;
    // Sums of squares and products about the means. For x = 1, 2, 3 and y = 1, 2, 2 they are Sxx =
    // 2, Syy = 2/3 and Sxy = 1, so b = 0.5 and r squared = 0.75.
    const double Sxx = sxx - sx * sx / n, Syy = syy - sy * sy / n, Sxy = sxy - sx * sy / n;
    const double b = DivideOrRaise(Sxy, Sxx, "LinearRegression");
    const double rr = DivideOrRaise(Sxy, std::sqrt(Syy * Sxx), "LinearRegression");
    // The n - 1 cancels, leaving se squared = (1 - r squared) * Syy / ((n - 2) * Sxx); the example
    // above gives 0.25 * (2/3) / 2 = 1/12 and t = 1.73. The lower bound of 0 catches an r that
    // rounding has pushed just past 1.
    const double se = std::sqrt(std::max(
        0.0, DivideOrRaise((1 - rr * rr) * (n - 1), n - 2.0, "LinearRegression") * Syy / (n - 1) / Sxx));
    // Points lying exactly on a line can bring se to 0, and t then raises the division error.
    const double tt = DivideOrRaise(b, se, "LinearRegression");
    intercept = my - b * mx;
    slope = b;
    slopeSE = se;
    r = rr;
    t = tt;
    P = numeric::TProbOneTail(std::fabs(tt), n - 2);
}

void OriginRegressionMatrix(const numeric::Matrix& data, int n, int m, numeric::Matrix& slope,
                            numeric::Matrix& probability, numeric::Matrix& correlation) {
    for (int I = 1; I < m; ++I) {
        for (int J = 0; J < I; ++J) {
            // Raw sums, not taken about the means, because the line is forced through the origin.
            double Sxy = 0, Sxx = 0, Syy = 0;
            for (int c = 0; c < n; ++c) {
                const double xi = data.at(c, I), xj = data.at(c, J);
                Sxy += xi * xj;
                Sxx += xi * xi;
                Syy += xj * xj;
            }
            // A variable that is 0 in all cases has no slope or correlation; the pair is recorded
            // as unrelated instead of dividing by 0.
            if (Sxx == 0 || Syy == 0) {
                slope.at(I, J) = 0;
                slope.at(J, I) = 0;
                probability.at(I, J) = 1;
                correlation.at(I, J) = 0;
                continue;
            }
            // Squaring Sxy drops its sign, so the direction of the relation shows only in the
            // slopes.
            correlation.at(I, J) = std::sqrt(Sxy * Sxy / Sxx / Syy);
            slope.at(I, J) = Sxy / Sxx;
            // Residual variance over n - 1, as the slope is the only estimated parameter. The
            // limit of 1e-10 is absolute, so it depends on the scale of the data; at or below it
            // the fit counts as exact and the probability is 0. I = 1, 2 with J = 2, 4 gives slope
            // 2, v = 0 and the reverse slope 0.5.
            const double v = (Syy - Sxy * Sxy / Sxx) / (n - 1);
            if (v > 1e-10) {
                const double t = slope.at(I, J) / std::sqrt(v / Sxx);
                probability.at(I, J) = 2 * numeric::TProbOneTail(std::fabs(t), n - 1);
            } else {
                probability.at(I, J) = 0;
            }
            slope.at(J, I) = Sxy / Syy;
        }
    }
}

void GoodnessOfFitYates(const std::vector<int>& observed, const std::vector<double>& expected, int k, int df,
                        std::string& report, std::vector<double>& chiSquare, std::vector<double>& G) {
    if (k < 0 || static_cast<std::size_t>(k) > observed.size() || static_cast<std::size_t>(k) > expected.size())
        RaiseError(errnum::SubscriptOutOfRange, "GoodnessOfFitYates");
    std::vector<double> x2(k), g(k);
    std::string text = "Goodness-of-fit test with Yates corection" + kCrLf + std::string(54, '-') + kCrLf +
                       "      Obs. N      Exp. N         X^2           G" + kCrLf;
    double sumO = 0, sumE = 0, sumX2 = 0, sumG = 0;
    for (int i = 0; i < k; ++i) {
        const double O = observed[i], E = expected[i];
        const double d = std::fabs(O - E) - 0.5;
        x2[i] = DivideOrRaise(d * d, E, "GoodnessOfFitYates");
        // Moves the count half a unit before taking the logarithm: O = 12 with E = 10 uses 11.5
        // and contributes 23 * ln 1.15 = 3.21. A count of 0 becomes 0.5, which keeps the logarithm
        // finite.
        const double adjusted = O > E ? O - 0.5 : O + 0.5;
        g[i] = 2 * adjusted * std::log(adjusted / E);
        text += FormatNumFixed(O, 12, 0) + FormatNumFixed(E, 12, 1) + FormatNumFixed(x2[i], 12, 3) +
                FormatNumFixed(g[i], 12, 3) + kCrLf;
        sumO += O;
        sumE += E;
        sumX2 += x2[i];
        sumG += g[i];
    }
    const double pChi = 1 - numeric::ChiSqd(df, sumX2);
    // The corrected counts need not add up to the expected total, so G can fall below 0: counts
    // 11, 11, 8 against 10 each give 1.02 + 1.02 - 2.76 = -0.71. Such a sum is reported with
    // probability 1 and never reaches ChiSqd.
    const double pG = sumG > 0 ? 1 - numeric::ChiSqd(df, sumG) : 1.0;
    text += std::string(54, '-') + kCrLf + FormatNumFixed(sumO, 12, 0) + FormatNumFixed(sumE, 12, 1) +
            FormatNumFixed(sumX2, 12, 3) + FormatNumFixed(sumG, 12, 3) + kCrLf + kCrLf +
            "Statistic                      Value     DF      Prob." + kCrLf + std::string(59, '-') + kCrLf +
            "Chi-square" + FormatNumFixed(sumX2, 26, 2) + FormatNumFixed(df, 7, 0) + FormatNumFixed(pChi, 10, 4) +
            kCrLf + "Likelihood ratio chi-square" + FormatNumFixed(sumG, 9, 2) + FormatNumFixed(df, 7, 0) +
            FormatNumFixed(pG, 10, 4) + kCrLf;
    report = text;
    chiSquare = x2;
    G = g;
}

void MannWhitneyTest(const std::vector<double>& sample1, const std::vector<double>& sample2, int n1, int n2,
                     const std::string& name1, const std::string& name2, double& U, double& P, bool twoTailed,
                     std::string& report) {
    if (n1 < 1 || n2 < 1 || static_cast<std::size_t>(n1) > sample1.size() ||
        static_cast<std::size_t>(n2) > sample2.size())
        RaiseError(errnum::SubscriptOutOfRange, "MannWhitneyTest");
    const int n = n1 + n2;
    std::vector<double> pool(sample1.begin(), sample1.begin() + n1);
    pool.insert(pool.end(), sample2.begin(), sample2.begin() + n2);
    // Marks tell the samples apart once pooled: 0 for the first, 1 for the second. They must
    // travel with the values through the sort, since the rank sum picks its entries by mark.
    std::vector<int> mark(n1, 0);
    mark.resize(n, 1);
    QuickSortKeyed1(pool, mark, 0, n - 1);
    // Tied values share their mean rank, so the order the sort leaves among
    // them cannot change the result.
    double tieSum = 0;
    // The tolerance is the smallest normal double, so in practice only equal values are tied.
    RankWithTies(pool, n, tieSum, std::numeric_limits<double>::min());
    const int smaller = n1 < n2 ? 0 : 1;
    const double m = smaller == 0 ? n1 : n2;
    double R = 0;
    for (int i = 0; i < n; ++i)
        if (mark[i] == smaller) R += pool[i];
    // With samples {1, 4} and {2, 3, 5} the smaller one has ranks 1 and 4, so R = 5, Usmall = 5 -
    // 3 = 2 and Uother = 6 - 2 = 4; the test uses 4.
    const double Usmall = R - m * (m + 1) / 2;
    const double Uother = static_cast<double>(n1) * n2 - Usmall;
    const double U1 = smaller == 0 ? Usmall : Uother, U2 = smaller == 0 ? Uother : Usmall;
    const double larger = std::max(U1, U2);
    std::vector<double> F;
    numeric::MannWhitneyUDistribution(n1, n2, F, true);
    // Ties can leave U at a half, while the distribution is indexed by whole numbers: 4.5 reads
    // entry 5.
    double p = 1 - F[static_cast<std::size_t>(std::ceil(larger))];
    if (twoTailed) p *= 2;
    p = std::min(1.0, p);

    double mean1 = 0, sd1 = 0, mean2 = 0, sd2 = 0;
    MeanStdDev(sample1, n1, mean1, sd1);
    MeanStdDev(sample2, n2, mean2, sd2);
    // One more than the longer name, so that adjacent headings stay apart and the figures line up
    // under them.
    const int w = std::max<int>(12, static_cast<int>(std::max(name1.size(), name2.size())) + 1);
    report = "Mann-Whitney test of two group means" +
             std::string(twoTailed ? " (two-tailed test)." : " (one-tailed test).") + kCrLf + kCrLf + "      " +
             PadFixed(name1, w, false) + PadFixed(name2, w, false) + kCrLf + "N     " + FormatNumFixed(n1, w, 0) +
             FormatNumFixed(n2, w, 0) + kCrLf + "Mean  " + FormatNumFixed(mean1, w, 5) + FormatNumFixed(mean2, w, 5) +
             kCrLf + "Std   " + FormatNumFixed(sd1, w, 5) + FormatNumFixed(sd2, w, 5) + kCrLf + kCrLf + "U = " +
             FormatNumFixed(larger, 12, 5) + kCrLf + "p = " + FormatNumFixed(p, 12, 5) + kCrLf;
    U = larger;
    P = p;
}

}  // namespace korvi::stats

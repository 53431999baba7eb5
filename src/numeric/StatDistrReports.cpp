// Goodness-of-fit reports of substitutions over sites, contingency tests, the
// Mann-Whitney U distribution and critical values of t.

#include <algorithm>
#include <cmath>

#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "numeric/StatDistr.h"
#include "stats/MathStat.h"
#include "stats/StatDescriptive.h"

namespace korvi::numeric {

namespace {
}  // namespace

// ---- Goodness-of-fit reports ------------------------------------------------

namespace {

// counts[k] = the number of windows (sites, or blocks of windowSize sites)
// holding k events; classes = largest k + 1.
std::vector<int> CountEventsPerWindow(std::vector<int>& positions, int eventCount, int siteCount, int windowSize,
                                      int& classes) {
    // These bounds make positions[0] and positions[eventCount - 1] valid reads after the sort.
    if (eventCount < 1 || eventCount > static_cast<int>(positions.size()) || windowSize < 1)
        RaiseError(errnum::SubscriptOutOfRange, "StatDistr");
    // Sorts the caller's own vector, so its first eventCount entries come back reordered. In
    // ascending order the first and last event bound the rest, which is why the check below reads
    // just those two.
    stats::QuickSortVariant(positions, 0, eventCount - 1);
    if (positions[0] < 0 || positions[eventCount - 1] >= siteCount)
        RaiseError(errnum::SubscriptOutOfRange, "StatDistr");
    // Room for every possible count: a window may hold all the events.
    std::vector<int> counts(eventCount + 1, 0);
    if (windowSize == 1) {
        stats::WindowCountFreq(positions, eventCount, 1, counts, classes);
        // A site without events has no entry in positions, so class 0 is what the other classes
        // leave of siteCount: with 10 sites and events at 2, 2 and 7, one site holds two and one
        // holds one, and counts[0] = 10 - 2 = 8.
        counts[0] = siteCount - stats::ArraySum(counts, classes).value_or(0);
    } else {
        // Starts at zero for each site, so that sites without events still count towards their
        // block.
        std::vector<int> perSite(siteCount + 1, 0);
        stats::EventCountsByPosition(positions, eventCount, perSite);
        stats::BlockCountFreq(perSite, siteCount, windowSize, counts, classes);
    }
    // Drops the unused classes above the largest count found, leaving the size equal to classes.
    counts.resize(classes);
    return counts;
}

// The table of observed and expected frequencies with the chi-square
// contributions, up to and including the Sum row; X2 receives the sum.
std::string FitTable(const std::vector<int>& counts, const std::vector<double>& expected, int m, double& X2) {
    const std::string rule(45, '-');
    std::string text = std::string(kCrLf) + std::string(45, '=') + kCrLf + "          observed   expected        Chi-" +
                       kCrLf + "   x     frequency  frequency      square" + kCrLf + rule + kCrLf;
    double sumObserved = 0, sumExpected = 0;
    X2 = 0;
    for (int x = 0; x < m; ++x) {
        // Needs a nonzero expected[x]. Observed 12 against expected 10 adds 4 / 10 = 0.4 to X2.
        const double contribution = std::pow(counts[x] - expected[x], 2) / expected[x];
        X2 += contribution;
        sumObserved += counts[x];
        sumExpected += expected[x];
        // The last class is open-ended: with m = 4 the labels are 0, 1, 2 and >= 3. The sign fills
        // two of the four columns, hence the narrower number behind it.
        text += (x < m - 1 ? FormatNumFixed(x, 4, 0) : ">=" + FormatNumFixed(x, 2, 0)) +
                FormatNumFixed(counts[x], 14, 0) + FormatNumFixed(expected[x], 11, 2) +
                FormatNumFixed(contribution, 12, 2) + kCrLf;
    }
    return text + rule + kCrLf + "Sum " + FormatNumFixed(sumObserved, 14, 0) + FormatNumFixed(sumExpected, 11, 2) +
           FormatNumFixed(X2, 12, 2);
}

// P is the upper tail, the chance of an X2 at least this large if the distribution holds, so a
// small P speaks against the fit.
std::string PValueText(double X2, int df) {
    return FormatNumFixed(1 - ChiSqd(df, X2), 6, 4) + " with " + std::to_string(df) + " degree(s) of freedom.";
}

}  // namespace

void FitBinomial(std::vector<int>& positions, int eventCount, int siteCount, int windowSize, std::string& report) {
    int classes = 0;
    std::vector<int> counts = CountEventsPerWindow(positions, eventCount, siteCount, windowSize, classes);
    double mean = 0, p = 0, variance = 0, X2 = 0;
    std::vector<double> expected;
    int m = 0;
    BinomialExpectedFreq(counts, classes, mean, p, expected, m, &variance);
    report = FitTable(counts, expected, m, X2) + kCrLf;
    const std::string probability = TrimBlanks(FormatNumFixed(p, 20, 5));
    // X2 is valid only once FitTable has run. One degree of freedom goes to the fixed total and
    // one to p, which is estimated from the same counts, so 5 classes leave 3.
    report += "Testing goodness of fit: P = " + PValueText(X2, m - 2) + kCrLf + kCrLf + "BinomMean = " +
              FormatNumFixed(mean, 5, 2) + ". Variance = " + FormatNumFixed(variance, 5, 2) + ". P =  " + probability +
              ". Window size = " + std::to_string(windowSize) + kCrLf;
}

void FitPoisson(std::vector<int>& positions, int eventCount, int siteCount, int windowSize, std::string& report) {
    int classes = 0;
    std::vector<int> counts = CountEventsPerWindow(positions, eventCount, siteCount, windowSize, classes);
    double lambda = 0, variance = 0, X2 = 0;
    std::vector<double> expected;
    int m = 0;
    PoissonExpectedFreq(counts, classes, lambda, expected, m, variance);
    report = FitTable(counts, expected, m, X2) + kCrLf + kCrLf;
    // The estimated lambda costs a degree of freedom just as p does in FitBinomial.
    report += "P = " + PValueText(X2, m - 2) + kCrLf + "Lambda = " + FormatNumFixed(lambda, 5, 2) +
              ". Variance = " + FormatNumFixed(variance, 5, 2) + ". Window size = " + std::to_string(windowSize) +
              kCrLf;
}

void FitNegBinomial(std::vector<int>& positions, int eventCount, int siteCount, int windowSize,
                    std::string& report) {
    int classes = 0;
    std::vector<int> counts = CountEventsPerWindow(positions, eventCount, siteCount, windowSize, classes);
    double k = 0, mean = 0, X2 = 0;
    std::vector<double> expected;
    int m = 0;
    // On a result of 1 the message replaces the whole report, and neither expected nor m is used.
    if (NegBinExpectedFreq(counts, classes, k, mean, expected, m) == 1) {
        report = std::string(kCrLf) + "!!! Variance < Mean. Inappropriate for fitting negative binomial distribution." +
                 kCrLf;
        return;
    }
    report = FitTable(counts, expected, m, X2) + kCrLf + kCrLf;
    // Both k and the mean are estimated here, so one more degree of freedom is lost than in the
    // other two fits: 6 classes leave 3.
    report += "P = " + PValueText(X2, m - 3) + kCrLf + "k = " + FormatNumFixed(k, 8, 4) + kCrLf;
}

// ---- Contingency tests ------------------------------------------------------

namespace {

// The frame shared by both tests. addCell is the one part in which they differ: it adds the terms
// of a single cell to the running chi-square and G sums.
template <typename CellTerms>
void Contingency(const Matrix& observed, int rows, int cols, ContingencyResult& r, CellTerms addCell) {
    r.expected.reset(rows, cols);
    // A negative count would turn into a huge size in assign, so it is raised to 0 first.
    r.rowTotals.assign(std::max(rows, 0), 0.0);
    r.colTotals.assign(std::max(cols, 0), 0.0);
    r.chiSquare = 0;
    r.g = 0;
    if (rows < 2 || cols < 2) {
        // ExpectedFreq has told the user; there is no table to test.
        stats::ExpectedFreq(observed, rows, cols, r.expected, r.rowTotals, r.colTotals, r.total);
        RaiseError(errnum::DivisionByZero, "ContingencyTest");
    }
    stats::ExpectedFreq(observed, rows, cols, r.expected, r.rowTotals, r.colTotals, r.total);
    // Both statistics divide by the expected frequency, so cells where it is 0, as in an empty row
    // or column, are left out.
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            if (r.expected(i, j) > 0) addCell(observed(i, j), r.expected(i, j), r.chiSquare, r.g);
    // G is twice the sum of O ln(O / E); addCell leaves the factor out.
    r.g *= 2;
    const double X2 = r.chiSquare, N = r.total;
    // Phi for a 2 x 2 table, the contingency coefficient divided by its maximum for larger square
    // ones, Cramer's V otherwise. With X2 = 20 and N = 80, a 3 x 3 table gives sqrt(0.2) / sqrt(2
    // / 3) = 0.548 and a 2 x 4 table sqrt(0.25 / 1) = 0.5.
    if (rows == 2 && cols == 2)
        r.association = std::sqrt(X2 / N);
    else if (rows == cols)
        r.association = std::sqrt(X2 / (X2 + N)) / std::sqrt((cols - 1.0) / cols);
    else
        r.association = std::sqrt((X2 / N) / (std::min(rows, cols) - 1));
    const int df = (rows - 1) * (cols - 1);
    r.pChiSquare = 1 - ChiSqd(df, r.chiSquare);
    r.pG = 1 - ChiSqd(df, r.g);
}

}  // namespace

void ContingencyTest(const Matrix& observed, int rows, int cols, ContingencyResult& result) {
    Contingency(observed, rows, cols, result, [](double O, double E, double& X2, double& g) {
        X2 += (O - E) * (O - E) / E;
        // For O = 0 the plain term would be 0 times minus infinity, a NaN that spoils the sum; the
        // shifted logarithm is finite, so the term is 0.
        g += O > 0 ? O * std::log(O / E) : O * std::log((O + 0.5) / (E + 0.5));
    });
}

void ContingencyTestYates(const Matrix& observed, int rows, int cols, ContingencyResult& result) {
    Contingency(observed, rows, cols, result, [](double O, double E, double& X2, double& g) {
        // Takes half a unit off the distance: O = 12 and E = 10 give 1.5 * 1.5 / 10 = 0.225
        // instead of 0.4.
        const double d = std::fabs(O - E) - 0.5;
        X2 += d * d / E;
        // An O above E is lowered by half and any other raised by half, so 12 against 10 becomes
        // 11.5. An empty cell becomes 0.5, which keeps its logarithm finite.
        const double corrected = O > E ? O - 0.5 : O + 0.5;
        g += corrected * std::log(corrected / E);
    });
}

// ---- Mann-Whitney U distribution --------------------------------------------

void MannWhitneyUDistribution(int m, int n, std::vector<double>& F, bool cumulative) {
    if (m < 1 || n < 1) RaiseError(errnum::SubscriptOutOfRange, "MannWhitneyUDistribution");
    const long long mn1 = static_cast<long long>(m) * n + 1;
    const int minmn = std::min(m, n), maxmn = std::max(m, n);
    // F[u + 1] belongs to U = u, for u from 0 to m * n; F[0] stays 0 and is not part of the
    // distribution.
    F.assign(mn1 + 1, 0.0);
    std::vector<double> w(minmn + mn1 / 2 + 2, 0.0);
    // With a smaller sample of one, each U from 0 to maxmn arises in exactly one way.
    for (int i = 1; i <= maxmn + 1; ++i) F[i] = 1;
    if (minmn > 1) {
        long long t = maxmn;
        // Each pass enlarges the smaller sample by one, turning the frequencies for i - 1 into
        // those for i in place. For m = n = 2 the starting 1, 1, 1 becomes 1, 1, 2, 1, 1, which
        // sums to the 6 possible arrangements.
        for (int i = 2; i <= minmn; ++i) {
            // The previous pass wrote w from index i upwards, so this entry must be cleared; those
            // below it are already 0.
            w[i] = 0;
            t += maxmn;
            long long j2 = t + 2;
            // The distribution is symmetric, so j climbs to the middle while j2 descends from t +
            // 1, and both ends receive the same sum.
            const long long half = 1 + t / 2;
            long long k = i;
            for (long long j = 1; j <= half; ++j) {
                ++k;
                --j2;
                const double s = F[j] + w[j];
                F[j] = s;
                // Must read F[j2] before the next line overwrites it, as the old frequency is
                // needed. The result is carried i places ahead, to be added when j reaches k.
                w[k] = s - F[j2];
                F[j2] = s;
            }
        }
    }
    // Without cumulative F keeps raw frequencies. With it they become P(U <= u): 1, 1, 2, 1, 1
    // turns into 1, 2, 4, 5, 6, each divided by 6. The total is saved first because the division
    // also changes F[mn1].
    if (cumulative) {
        for (long long i = 2; i <= mn1; ++i) F[i] += F[i - 1];
        const double total = F[mn1];
        for (long long i = 1; i <= mn1; ++i) F[i] /= total;
    }
}

// ---- Critical values of t ---------------------------------------------------

namespace {

// Coefficients of a fifth-degree polynomial in df, stored without their signs; TCritical applies
// them alternately, starting with plus.
struct TPolynomial {
    double a[6];
};

double TCritical(int df, const TPolynomial (&ranges)[3], double beyond) {
    if (df > 1000) return beyond;
    // The limits belong to the lower range: df = 30 uses the first row, 31 and 100 the second, 101
    // the third.
    const TPolynomial& c = ranges[df <= 30 ? 0 : df <= 100 ? 1 : 2];
    const double d = df;
    // Large terms nearly cancel, so the last digits of the coefficients matter: at df = 30 the 5
    // percent terms reach about 52, yet the result is about 2.04.
    return c.a[0] - c.a[1] * d + c.a[2] * d * d - c.a[3] * d * d * d + c.a[4] * d * d * d * d -
           c.a[5] * d * d * d * d * d;
}

constexpr TPolynomial kT05[3] = {
    {{3.724998907, 0.378372426, 0.037623128, 0.001915075, 4.83113E-05, 4.78231E-07}},
    {{2.232925012, 0.011992977, 0.000268196, 3.24943E-06, 2.03167E-08, 5.13832E-11}},
    {{2.0044918, 0.000302318, 9.71596E-07, 1.58993E-09, 1.27788E-12, 3.9969E-16}}};
constexpr TPolynomial kT01[3] = {
    {{7.087910468, 1.014102566, 0.103028634, 0.005308597, 0.000134961, 1.34308E-06}},
    {{3.164352816, 0.026174847, 0.000588895, 7.16154E-06, 4.48928E-08, 1.13763E-10}},
    {{2.668793515, 0.000632608, 2.03523E-06, 3.33246E-09, 2.67939E-12, 8.38258E-16}}};
constexpr TPolynomial kT001[3] = {
    {{15.49285328, 2.907607177, 0.303246673, 0.015858317, 0.000406987, 4.07642E-06}},
    {{4.523977331, 0.055741327, 0.001262438, 1.53964E-05, 9.66024E-08, 2.44751E-10}},
    {{3.47654398, 0.001270356, 4.09398E-06, 6.70989E-09, 5.39827E-12, 1.68959E-15}}};

}  // namespace

// The values beyond 1000 degrees of freedom are the two-sided normal limits, so these results are
// meant for comparison with |t|.
double TCrit05(int df) { return TCritical(df, kT05, 1.96); }
double TCrit01(int df) { return TCritical(df, kT01, 2.58); }
double TCrit001(int df) { return TCritical(df, kT001, 3.29); }

}  // namespace korvi::numeric

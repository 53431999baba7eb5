/*
 * Compares two samples by a pooled t-test, Welch's t-test and an F test of their variances, and
 * formats the results as a text table. Moments reduces each sample to its mean and variance, and
 * everything after that works on those two pairs and the counts. Zero divisors raise through
 * DivideOrRaise, while overflow that shows up as an infinity or NaN goes to RefuseHugeValues. The
 * report is assigned last, once all the statistics exist.
 */
#include "stats/StatProcANOVA.h"

#include <boost/math/distributions/students_t.hpp>
#include <cmath>

#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "numeric/StatDistr.h"
#include "stats/StatDescriptive.h"
#include "stats/StatsText.h"

namespace korvi::stats {

namespace {

struct SampleMoments {
    double mean, variance;
};

// The user's values are so large that their squares leave the range of a
// double: the test has no usable moments.
[[noreturn]] void RefuseHugeValues() {
    Refuse(errnum::Overflow, "TwoSampleTTestReport",
           "The values are too large for the t-test: their squares are beyond the range of a double. Please "
           "rescale the data (divide every value by a power of 10, say).");
}

SampleMoments Moments(const std::vector<double>& sample, int n) {
    if (n < 0 || static_cast<std::size_t>(n) > sample.size())
        RaiseError(errnum::SubscriptOutOfRange, "TwoSampleTTestReport");
    double S = 0, Q = 0;
    for (int i = 0; i < n; ++i) {
        S += sample[i];
        Q += sample[i] * sample[i];
    }
    const double mean = DivideOrRaise(S, n, "TwoSampleTTestReport");
    // n = 1 makes the divisor 0 and raises; n = 0 has already raised at the mean. The cast keeps n
    // * (n - 1) from overflowing an int.
    const double variance = DivideOrRaise(n * Q - S * S, static_cast<double>(n) * (n - 1), "TwoSampleTTestReport");
    // Values so large that their squares overflow have no usable moments.
    if (!std::isfinite(mean) || !std::isfinite(variance)) RefuseHugeValues();
    // Rounding can leave the variance of equal values slightly below 0, which would spoil the F
    // ratio and the square roots.
    return {mean, std::max(0.0, variance)};
}

}  // namespace

void TwoSampleTTestReport(const std::vector<double>& sample1, const std::vector<double>& sample2, int n1, int n2,
                          bool writeReport, std::string& report, const std::string& name1, const std::string& name2) {
    const SampleMoments s1 = Moments(sample1, n1), s2 = Moments(sample2, n2);
    // The larger variance goes on top, so F is at least 1, and DF1 and DF2 swap along with it. A
    // smaller variance of 0 raises here, so both variances are above 0 from this point on.
    const bool firstLarger = s1.variance > s2.variance;
    const double F = firstLarger ? DivideOrRaise(s1.variance, s2.variance, "TwoSampleTTestReport")
                                 : DivideOrRaise(s2.variance, s1.variance, "TwoSampleTTestReport");
    const int DF1 = firstLarger ? n1 - 1 : n2 - 1, DF2 = firstLarger ? n2 - 1 : n1 - 1;
    const double pF = numeric::FProb(DF1, DF2, F);

    // Each variance is weighted by its degrees of freedom. With n1 = n2 = 3 and variances 1 and 2,
    // pooled is 6 / 4 = 1.5 and SE is sqrt(1.5 * 6 / 9) = 1.
    const double pooled = ((n2 - 1) * s2.variance + (n1 - 1) * s1.variance) / (n1 + n2 - 2);
    const double SE = std::sqrt(pooled * (n1 + n2) / (static_cast<double>(n1) * n2));
    const double t = DivideOrRaise(s1.mean - s2.mean, SE, "TwoSampleTTestReport");
    const int df1 = n1 + n2 - 2;
    const double p1 = 2 * numeric::TProbOneTail(t, df1);
    // Welch's test needs its own t, with the unpooled standard error, and the
    // df as a real number.
    const double a = s1.variance / n1, b = s2.variance / n2;
    // In the same example a = 1/3 and b = 2/3, so df2 = 1 / (4/18 + 1/18) = 3.6, against 4 for the
    // pooled test.
    const double df2 = DivideOrRaise((a + b) * (a + b), b * b / (n2 - 1) + a * a / (n1 - 1), "TwoSampleTTestReport");
    // Finite variances can still overflow when a + b is squared. DivideOrRaise looks only for a
    // zero divisor, so the infinity or NaN has to be caught here, before it reaches the
    // distribution.
    if (!std::isfinite(df2)) RefuseHugeValues();
    const double tWelch = DivideOrRaise(s1.mean - s2.mean, std::sqrt(a + b), "TwoSampleTTestReport");
    // The complement computes the upper tail directly; 1 - cdf would lose the digits of a very
    // small p.
    const double p2 = 2 * boost::math::cdf(boost::math::complement(boost::math::students_t(df2), std::fabs(tWelch)));
    // By now every check has run, so a call without a report still raises the same errors.
    if (!writeReport) return;

    // The width of 39 is a label column of 15 plus two value columns of 12; change them together.
    const std::string rule = std::string(39, '=') + kCrLf;
    report = "Two-sample T-Test between variables " + name1 + " and " + name2 + kCrLf +
             "Part I. Result of two-sample t-test." + kCrLf + rule + std::string(15, ' ') + PadFixed(name1, 12, false) +
             PadFixed(name2, 12, false) + kCrLf + std::string(39, '-') + kCrLf + "N              " +
             FormatNumFixed(n1, 12, 0) + FormatNumFixed(n2, 12, 0) + kCrLf + "Mean           " +
             FormatNumFixed(s1.mean, 12, 4) + FormatNumFixed(s2.mean, 12, 4) + kCrLf + "Variance       " +
             FormatNumFixed(s1.variance, 12, 4) + FormatNumFixed(s2.variance, 12, 4) + kCrLf + "Pooled SE      " +
             FormatNumFixed(SE, 12, 4) + kCrLf + "T              " + FormatNumFixed(t, 12, 4) + kCrLf +
             "DF[1]          " + FormatNumFixed(df1, 12, 0) + kCrLf + "p[1]           " + FormatNumFixed(p1, 12, 4) +
             kCrLf + "DF[2]          " + FormatNumFixed(df2, 12, 4) + kCrLf + "p[2]           " +
             FormatNumFixed(p2, 12, 4) + kCrLf + rule + kCrLf + "Part II. Test of equality of variances." + kCrLf +
             "F = " + FixedDecimals(F, 4) + " (Ratio of the large variance over the small variance)" + kCrLf + "DF1 = " +
             std::to_string(DF1) + kCrLf + "DF2 = " + std::to_string(DF2) + kCrLf + "p = " + FixedDecimals(pF, 4) + kCrLf +
             kCrLf + "[1] Assuming equal variance." + kCrLf + "[2] Assuming unequal variance." + kCrLf;
}

}  // namespace korvi::stats

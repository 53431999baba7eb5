#include "stats/VarianceTests.h"

#include <algorithm>
#include <cmath>

#include "foundation/KoSortRank.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "numeric/StatDistr.h"
#include "stats/MathStat.h"

namespace korvi::stats {

namespace {


std::string Rule(int width) { return std::string(width, '=') + kCrLf; }

// The table of variances with the F of each against the best (smallest).
std::string VarianceTable(const std::vector<double>& variance, const std::vector<long>& df, long k, std::size_t best,
                          const std::string& label, const std::vector<double>* extra, const std::string& extraName) {
    // The smallest variance is the divisor of each F, so the F values come out at 1 or above. When
    // it is 0 or less no ratio can be formed, and both the F and ProbF headings and their cells
    // are left out together.
    const double smallest = variance.at(best);
    std::string text = PadFixed(label, 7, true);
    if (extra) text += PadFixed(extraName, 14, false);
    text += smallest > 0 ? "   Variance          F       ProbF" : "   Variance";
    text += kCrLf;
    for (long i = 0; i < k; ++i) {
        text += PadFixed(std::to_string(i + 1), 7, true);
        if (extra) text += FormatNumFixed(extra->at(i), 14, 5);
        text += FormatNumFixed(variance.at(i), 11, 5);
        if (static_cast<std::size_t>(i) == best) {
            text += "  <--Best-fit";
        } else if (smallest > 0) {
            // Variances of 2 and 5 give the second row F = 5 / 2 = 2.5. The row's own degrees of
            // freedom go first to FProb and those of the best second, matching numerator and
            // denominator.
            const double F = variance[i] / smallest;
            text += FormatNumFixed(F, 11, 3) +
                    FormatNumFixed(numeric::FProb(static_cast<int>(df.at(i)), static_cast<int>(df.at(best)), F), 12, 5);
        }
        text += kCrLf;
    }
    return text;
}

}  // namespace

void VarianceFTestReport(const std::vector<double>& vVariance, const std::vector<long>& vDf, std::string& sOut,
                         const std::string& sLabel, const std::vector<double>* vExtra, const std::string& sExtraName) {
    // A tie keeps element 0 as the best. The at() calls make a vector with fewer than two
    // variances throw instead of being read past its end.
    const std::size_t best = vVariance.at(0) > vVariance.at(1) ? 1 : 0;
    sOut += "F-test of the difference between two variances." + kCrLf + Rule(67) +
            VarianceTable(vVariance, vDf, 2, best, sLabel, vExtra, sExtraName) + std::string(67, '=') + kCrLf + kCrLf;
}

void BartlettTest(std::vector<double>& vVariance, std::vector<long>& vDf, long k, std::string& sOut,
                  const std::string& sLabel, const std::vector<double>* vExtra, const std::string& sExtraName) {
    // A sums df * ln(variance), B the reciprocals of the degrees of freedom, C df * variance, and
    // N the degrees of freedom. The input check sits in the same loop, so a refusal comes before
    // sOut is touched.
    double A = 0, B = 0, C = 0;
    long N = 0;
    for (long i = 0; i < k; ++i) {
        const double s2 = vVariance.at(i);
        const long df = vDf.at(i);
        // A tree that fits the distances exactly leaves no variance to compare.
        if (s2 <= 0 || df <= 0)
            Refuse(errnum::InvalidCall, "BartlettTest",
                   sLabel + " " + std::to_string(i + 1) + " has a variance of " + PlainNumberText(s2) + " with " +
                       std::to_string(df) +
                       " degrees of freedom: Bartlett's test of equal variances needs a variance above 0 and at "
                       "least one degree of freedom for each.");
        A += df * std::log(s2);
        B += 1.0 / df;
        C += df * s2;
        N += df;
    }
    // Variances 1 and 4 with 10 degrees of freedom each give pooled = 50 / 20 = 2.5, M = 20 ln 2.5
    // - 10 ln 4 = 4.463, correction = 1 + (0.2 - 0.05) / 3 = 1.05 and Bc = 4.25. k must be at
    // least 2, since the correction divides by k - 1.
    const double pooled = C / N;
    const double M = N * std::log(pooled) - A;
    const double correction = 1 + (B - 1.0 / N) / (3.0 * (k - 1));
    // M cannot be negative in exact arithmetic, but equal variances can leave it a rounding error
    // below 0; the floor keeps such a value out of the chi-square function.
    const double Bc = std::max(0.0, M / correction);
    const double P = 1 - numeric::ChiSqd(static_cast<int>(k - 1), Bc);

    sOut = Rule(67) + "Performing Bartlett's test of equal variance with correction:" + kCrLf + kCrLf +
           "Null hypothesis: the variances are all equal." + kCrLf + kCrLf + "Bartlett's Bc = " +
           FormatNumFixed(Bc, 7, 3) + kCrLf + "DF = " + std::to_string(k - 1) + kCrLf + "ProbF. = " +
           FormatNumFixed(P, 8, 4) + kCrLf + kCrLf;
    const std::string notRejected = "The null hypothesis of equal variance is not rejected. ";
    // The limits are tested from the highest down. Only P above 0.99 ends the report here, and
    // then the caller's vectors keep their order; the two lower limits just add advice before the
    // individual tests.
    if (P > 0.99) {
        sOut += notRejected + "There is hardly" + kCrLf + "any difference among " + sLabel +
                "s. Individual tests were not carried out." + kCrLf;
        return;
    }
    if (P > 0.95)
        sOut += notRejected + "There is hardly" + kCrLf + "any difference among " + sLabel +
                "s. You should ignore the individual tests below." + kCrLf + kCrLf;
    else if (P > 0.05)
        sOut += notRejected + "One may" + kCrLf + "ignore the rest of the tests below." + kCrLf + kCrLf;
    sOut += Rule(67) + "The tests in Part I have not adjusted for experimentwise error rate," + kCrLf +
            "and are therefore not appropriate for multiple comparisons. However," + kCrLf +
            "such tests have been done frequently in literature." + kCrLf + kCrLf +
            "The tests in Part II are based on Student-Newman-Keuls test for" + kCrLf +
            "multiple comparisons, and have been adjusted for experimentwise" + kCrLf + "error rate." + kCrLf + kCrLf;

    std::size_t best = 0;
    ArrayMin(vVariance, static_cast<std::size_t>(k), &best);
    sOut += "Part I:" + kCrLf + Rule(67) + VarianceTable(vVariance, vDf, k, best, sLabel, vExtra, sExtraName) +
            Rule(67) + kCrLf + "Part II:" + kCrLf + kCrLf;
    SNKVarianceTest(vVariance, vDf, k, sOut, sLabel);
}

void SNKVarianceTest(std::vector<double>& vVariance, std::vector<long>& vDf, long k, std::string& sOut,
                     const std::string& sLabel) {
    const std::string lower = LowerAscii(sLabel);
    // index travels with the sort, so index[r] + 1 is still the caller's number of the item at
    // rank r. The sort bounds are inclusive, hence k - 1.
    std::vector<long> index(k);
    for (long i = 0; i < k; ++i) index[i] = i;
    QuickSortKeyed2(vVariance, vDf, index, 0, k - 1);

    sOut += std::string(62, '=') + kCrLf + "Performing Student-Newman-Keuls test for multiple comparisons," + kCrLf +
            "assuming large-sample variances." + kCrLf + kCrLf +
            "The q is equivalent to the t statistic and, if you wish," + kCrLf +
            "might be declared significant at 0.05 level if q > 1.96." + kCrLf +
            "Such interpretation, however, is valid only when there is" + kCrLf + "only one comparison." + kCrLf +
            kCrLf + "Ranked sample variances:" + kCrLf + Rule(38) + PadFixed(sLabel, 8, true) + "Variance      DF" + kCrLf;
    for (long r = 0; r < k; ++r)
        sOut += FormatNumFixed(index[r] + 1, 4, 0) + FormatNumFixed(vVariance[r], 12, 5) +
                FormatNumFixed(static_cast<double>(vDf[r]), 8, 0) + (r == 0 ? " <=== Best" : "") + kCrLf;
    sOut += Rule(38) + kCrLf + "Details of the Student-Newman_Keuls test:" + kCrLf + kCrLf +
            "Prob -the probability of " + lower + " i being as good as" + kCrLf + "        the best " + lower +
            ", i.e., " + lower + " " +
            std::to_string(index[0] + 1) + kCrLf + "k    -the number of variances falling within the range" + kCrLf +
            "        between Var(i) and Var(j), including" + kCrLf + "        Var(i) and Var(j)." + kCrLf + Rule(62) +
            PadFixed(sLabel + "s", 15, true) + "Diff_Log(Var)          q   k     Prob" + kCrLf;
    // After the ascending sort j ranks above i, so d is never negative. Variances 1 and 4 with 10
    // degrees of freedom each give d = 1.386 and q = 1.386 / sqrt(0.2) = 3.10. The logarithms and
    // reciprocals need positive input, which BartlettTest has checked before it calls.
    for (long i = 0; i + 1 < k; ++i) {
        for (long j = i + 1; j < k; ++j) {
            const double d = std::log(vVariance[j]) - std::log(vVariance[i]);
            const double q = d / std::sqrt(1.0 / vDf[i] + 1.0 / vDf[j]);
            // Because the variances are ranked, the number lying within the range is the
            // difference of ranks plus one: ranks 0 and 2 span 3 variances.
            const long m = j - i + 1;
            const double P = GetqProb(static_cast<int>(m), q);
            sOut += PadFixed(std::to_string(index[i] + 1) + " vs. " + std::to_string(index[j] + 1), 15, true) +
                    FormatNumFixed(d, 13, 5) + FormatNumFixed(q, 11, 4) + FormatNumFixed(static_cast<double>(m), 4, 0);
            if (P < 0.001)
                sOut += "  < 0.001";
            else if (P > 0.5)
                sOut += "    > 0.5";
            else
                sOut += FormatNumFixed(P, 9, 4);
            sOut += kCrLf;
        }
    }
    sOut += Rule(62);
}

}  // namespace korvi::stats

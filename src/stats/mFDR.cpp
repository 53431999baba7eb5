/*
 * Judges many tests at once at a chosen false discovery rate and writes the verdicts as a text
 * table. The P values are sorted with their labels, two rising series of critical values are
 * derived, and StepUpCount finds how far down the table each series reaches. That many leading
 * rows get the mark of the method. Sorting must come first, because critical values, counts and
 * marks all go by rank.
 */
#include "stats/mFDR.h"

#include "foundation/KoSortRank.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "stats/StatsText.h"

namespace korvi::stats {

namespace {

const std::string kBH = "Benjamini and Hochberg (1995)";
const std::string kBY = "Benjamini and Yekutieli (2001)";
// The program's own mark of the second criterion: a printable character.
constexpr char kBYMark = '#';

// The largest rank (1-based) whose P is at most its critical value; 0 when
// none is.
int StepUpCount(const std::vector<double>& P, const std::vector<double>& critical, int n) {
    // The scan does not stop at the first failure: a later success also carries the ranks before
    // it. P = 0.01, 0.03, 0.035, 0.2 against 0.0125, 0.025, 0.0375, 0.05 gives 3, although 0.03
    // exceeds its own limit.
    int k = 0;
    for (int i = 0; i < n; ++i)
        if (P[i] <= critical[i]) k = i + 1;
    return k;
}

}  // namespace

void WriteFDRReport(std::vector<std::string>& ids, std::vector<double>& P, int n, std::string& report, double q) {
    if (n < 0 || static_cast<std::size_t>(n) > ids.size() || static_cast<std::size_t>(n) > P.size())
        RaiseError(errnum::SubscriptOutOfRange, "WriteFDRReport");
    const std::string heading = "Results based on the false discovery rate of " + PlainNumberText(q) + kCrLf + kCrLf;
    // Leaving here keeps an upper bound of -1 from reaching the sort.
    if (n == 0) {
        report = heading + "There are no tests to report." + kCrLf;
        return;
    }
    double H = 0;
    for (int i = 1; i <= n; ++i) H += 1.0 / i;
    QuickSortKeyed1(P, ids, 0, n - 1);
    std::vector<double> cBH(n), cBY(n);
    for (int i = 0; i < n; ++i) {
        // The product with q is formed first, so the division is not an integer one. With n = 4
        // and q = 0.05 the values are 0.0125, 0.025, 0.0375 and 0.05; H is then about 2.083, which
        // makes the first cBY 0.006.
        cBH[i] = (i + 1) * q / n;
        cBY[i] = cBH[i] / H;
    }
    const int kBHCount = StepUpCount(P, cBH, n), kBYCount = StepUpCount(P, cBY, n);

    std::string text = heading + "The critical values pBH and pBY follow " + kBH + " and " + kBY + "." + kCrLf +
                       "Nichols and Hayasaka (2003) review protocols for controlling the" + kCrLf +
                       "type I error rate in multiple comparisons." + kCrLf + std::string(53, '=') + kCrLf +
                       "TestID                     P          pBH         pBY" + kCrLf + std::string(53, '-') + kCrLf;
    text.reserve(text.size() + 55 * static_cast<std::size_t>(n) + 600);
    for (int i = 0; i < n; ++i) {
        text += PadFixed(ids[i], 15, true);
        // Each mark takes one column even when blank, so a row is 15 + 1 + 12 + 1 + 12 + 12 = 53
        // characters, the length of the rules.
        text += i < kBHCount ? '*' : ' ';
        text += FormatNumFixed(P[i], 12, 10);
        text += i < kBYCount ? kBYMark : ' ';
        text += FormatNumFixed(cBH[i], 12, 8);
        text += FormatNumFixed(cBY[i], 12, 8);
        text += kCrLf;
    }
    text += std::string(53, '=') + kCrLf + "* Significant by the criterion in " + kBH + kCrLf + kBYMark +
            " Significant by the criterion in " + kBY + kCrLf + kCrLf +
            "Benjamini, Y. and Hochberg, Y. (1995) Controlling the false discovery rate: a practical and powerful "
            "approach to multiple testing. J. R. Statist. Soc. B 57: 289-300." +
            kCrLf +
            "Benjamini, Y. and Yekutieli, D. (2001) The control of the false discovery rate in multiple testing "
            "under dependency. Ann. Statist. 29: 1165-1188." +
            kCrLf +
            "Nichols, T. and Hayasaka, S. (2003) Controlling the familywise error rate in functional neuroimaging: "
            "a comparative review. Stat. Methods Med. Res. 12: 419-446." +
            kCrLf;
    report = text;
}

}  // namespace korvi::stats

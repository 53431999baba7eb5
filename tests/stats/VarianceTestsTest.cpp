// The variance tests of the tree reports: the report layout, the verdicts of
// Bartlett's test, and the probabilities checked against R.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/StrUtil.h"
#include "stats/VarianceTests.h"
#include "support/RunErrorChecks.h"
#include "support/TempFolder.h"

namespace korvi::stats {
namespace {


// The text from the first occurrence of `start` up to the next line end, which is left off, or ""
// when there is none. The match may lie anywhere in the report, so `start` must be specific enough
// that the wanted row comes first.
std::string Line(const std::string& report, const std::string& start) {
    const auto at = report.find(start);
    if (at == std::string::npos) return "";
    return report.substr(at, report.find(kCrLf, at) - at);
}

// Runs an R script and returns the numbers it prints, one per line.
std::vector<double> RNumbers(const std::string& script) {
    test::TempFolder folder;
    // The unnamed stream is destroyed at the end of this statement, which closes the script before
    // Rscript reads it.
    std::ofstream(folder / "check.R") << script;
    const std::string command = "Rscript " + (folder / "check.R") + " > " + (folder / "out.txt");
    // ASSERT_EQ needs a function returning void, so a failing Rscript is only recorded here and
    // the caller checks how many values came back.
    EXPECT_EQ(std::system(command.c_str()), 0) << "R must be installed (r-base-core)";
    std::ifstream in(folder / "out.txt");
    std::vector<double> values;
    // Extraction splits at any white space, so several numbers on a line are read too; a token
    // that is not a number ends the list.
    for (double v; in >> v;) values.push_back(v);
    return values;
}

TEST(VarianceFTest, TwoEqualVariancesMarkTheFirstBestWithFOne) {
    std::string report = "before" + kCrLf;
    const std::vector<double> lengths{1.5, 2.25};
    // The report is appended to, so "before" has to survive. The first of two equal variances wins
    // the tie, F is 0.5 / 0.5 = 1, and with 8 degrees of freedom on both sides the upper tail at 1
    // is one half.
    VarianceFTestReport({0.5, 0.5}, {8, 8}, report, "Tree", &lengths, "Tree Length");
    const std::string rule(67, '=');
    EXPECT_EQ(report, "before" + kCrLf + "F-test of the difference between two variances." + kCrLf + rule + kCrLf +
                          "Tree      Tree Length   Variance          F       ProbF" + kCrLf +
                          "1             1.50000    0.50000  <--Best-fit" + kCrLf +
                          "2             2.25000    0.50000      1.000     0.50000" + kCrLf + rule + kCrLf + kCrLf);
}

TEST(VarianceFTest, ZeroSmallestVarianceDropsTheFColumns) {
    std::string report;
    // The smallest variance is the divisor of F, so 0 leaves no ratio to print; only the mark of
    // the best row stays.
    VarianceFTestReport({0.4, 0.0}, {3, 3}, report, "Matrix");
    EXPECT_NE(report.find("Matrix    Variance" + kCrLf + "1          0.40000" + kCrLf +
                          "2          0.00000  <--Best-fit" + kCrLf),
              std::string::npos);
}

TEST(BartlettTest, PlainlyEqualVariancesStopAfterTheVerdict) {
    std::vector<double> variance{0.30, 0.31, 0.29};
    std::vector<long> df{10, 10, 10};
    std::string report = "replaced";
    BartlettTest(variance, df, 3, report, "Tree");
    // Unlike the F-test report, this one replaces the old text: 69 characters are the rule of 67
    // and the two of the line end.
    EXPECT_EQ(report.substr(0, 69), std::string(67, '=') + kCrLf);
    EXPECT_EQ(Line(report, "DF = "), "DF = 2");
    const std::string tail = "The null hypothesis of equal variance is not rejected. There is hardly" + kCrLf +
                             "any difference among Trees. Individual tests were not carried out." + kCrLf;
    EXPECT_EQ(report.substr(report.size() - tail.size()), tail);
    EXPECT_EQ(variance, (std::vector<double>{0.30, 0.31, 0.29}));  // untouched without Part II
}

TEST(BartlettTest, DifferentVariancesAgreeWithRAndSortTheArrays) {
    std::vector<double> variance{0.9, 0.2, 0.45, 0.25};
    std::vector<long> df{7, 9, 8, 12};
    std::string report;
    const std::vector<double> lengths{3.1, 2.2, 4.3, 1.4};
    // In ascending order the trees are 2, 4, 3, 1, so ranks 0 and 3 are trees 2 and 1. The rows
    // keep the input numbers although both arrays are sorted in place.
    BartlettTest(variance, df, 4, report, "Tree", &lengths, "Tree Length");

    // R: Bartlett's statistic with correction, its chi-square tail, the F
    // tail of tree 1 against the best (tree 2), and the SNK probability of
    // the pair of ranks 0 and 3 (4 means): the Lagrange polynomial through
    // the tabulated critical values of levels 0.5 to 0.01 for k = 4, and
    // ptukey's exact value beside it.
    const auto r = RNumbers(R"(
v <- c(0.9, 0.2, 0.45, 0.25); df <- c(7, 9, 8, 12); k <- 4; N <- sum(df)
M <- N * log(sum(df * v) / N) - sum(df * log(v)); cc <- 1 + (sum(1 / df) - 1 / N) / (3 * (k - 1))
cat(M / cc, pchisq(M / cc, k - 1, lower.tail = FALSE), pf(0.9 / 0.2, 7, 9, lower.tail = FALSE), "\n")
q <- (log(0.9) - log(0.2)) / sqrt(1 / 9 + 1 / 7)
cv <- c(1.978, 2.784, 3.24, 3.633, 3.984, 4.403); a <- c(0.5, 0.2, 0.1, 0.05, 0.025, 0.01)
p <- sum(sapply(1:6, function(i) a[i] * prod((q - cv[-i]) / (cv[i] - cv[-i]))))
cat(q, p, ptukey(q, 4, Inf, lower.tail = FALSE), "\n")
)");
    // A failed script returns fewer numbers, and the indexes below would then run past the end of
    // the vector.
    ASSERT_EQ(r.size(), 6u);
    EXPECT_NEAR(r[4], r[5], 1e-4);  // the table serves the report's four decimals
    char expected[64];
    std::snprintf(expected, sizeof expected, "Bartlett's Bc = %7.3f", r[0]);
    EXPECT_EQ(Line(report, "Bartlett's Bc"), expected);
    std::snprintf(expected, sizeof expected, "ProbF. = %8.4f", r[1]);
    EXPECT_EQ(Line(report, "ProbF. = "), expected);
    std::snprintf(expected, sizeof expected, "1             3.10000    0.90000      4.500 %11.5f", r[2]);
    EXPECT_EQ(Line(report, "1             3.10000"), expected);
    EXPECT_EQ(Line(report, "2             2.20000"), "2             2.20000    0.20000  <--Best-fit");
    // The difference of logarithms is ln(0.9 / 0.2) = 1.50408; divided by sqrt(1/9 + 1/7) =
    // 0.50395 it gives a q of about 2.985, between the points 2.784 (level 0.2) and 3.24 (level
    // 0.1).
    std::snprintf(expected, sizeof expected, "2 vs. 1              1.50408 %10.4f   4 %8.4f", r[3], r[4]);
    EXPECT_EQ(Line(report, "2 vs. 1"), expected);
    EXPECT_NE(report.find("Part I:" + kCrLf), std::string::npos);
    EXPECT_NE(report.find("Part II:" + kCrLf + kCrLf + std::string(62, '=')), std::string::npos);
    EXPECT_NE(report.find("        the best tree, i.e., tree 2" + kCrLf), std::string::npos);
    EXPECT_EQ(variance, (std::vector<double>{0.2, 0.25, 0.45, 0.9}));
    EXPECT_EQ(df, (std::vector<long>{9, 12, 8, 7}));
}

// A tree that fits the distances exactly comes from the user's data.
TEST(BartlettTest, ZeroVarianceIsRefusedNamingTheTree) {
    std::vector<double> variance{0.0, 0.5};
    std::vector<long> df{3, 3};
    std::string report;
    EXPECT_REFUSAL(BartlettTest(variance, df, 2, report, "Tree"));
    // Searching backwards from position 0 can only match at the very beginning, so this tests a
    // prefix and leaves the rest of the message free.
    EXPECT_EQ(test::Raised([&] { BartlettTest(variance, df, 2, report, "Tree"); }).description.rfind(
                  "Tree 1 has a variance of 0 with 3 degrees of freedom", 0),
              0u);
}

TEST(SNKVarianceTest, TwoVariancesGiveOneRowLabelledByInputNumbers) {
    std::vector<double> variance{0.8, 0.1};
    std::vector<long> df{20, 20};
    std::string report;
    SNKVarianceTest(variance, df, 2, report);
    EXPECT_EQ(Line(report, "   2"), "   2     0.10000      20 <=== Best");
    EXPECT_EQ(Line(report, "2 vs. 1").substr(0, 15), "2 vs. 1        ");
    // q is ln 8 / sqrt(2/20) = 6.58, above 4.654, the 0.001 point of two means, so a bound is
    // printed instead of a number.
    EXPECT_EQ(Line(report, "2 vs. 1").substr(43), "  < 0.001");
    EXPECT_EQ(Line(report, "2 vs. 1").size(), 54u - 2);

    // Variances this close give q below the 0.5 point of two means.
    std::vector<double> close{0.5, 0.51};
    // Here q is ln(0.51 / 0.5) / sqrt(2/20) = 0.063, far below 0.9539. Both entries of df are 20,
    // so their order does not matter when it is passed again.
    SNKVarianceTest(close, df, 2, report);
    EXPECT_EQ(Line(report, "1 vs. 2").substr(43), "    > 0.5");
}

// The headings name the items compared, trees by default.
TEST(SNKVarianceTest, HeadingsNameTheItems) {
    std::vector<double> variance{0.8, 0.1, 0.3};
    std::vector<long> df{20, 20, 20};
    std::string trees, matrices;
    SNKVarianceTest(variance, df, 3, trees);
    EXPECT_NE(trees.find("Tree    Variance      DF\r\n"), std::string::npos);
    EXPECT_NE(trees.find("Prob -the probability of tree i being as good as\r\n        the best tree, i.e., tree 2\r\n"),
              std::string::npos);
    EXPECT_NE(trees.find("Trees          Diff_Log(Var)          q   k     Prob\r\n"), std::string::npos);
    // Fresh input for the second report: in arrays left sorted, 0.1 would stand first and the best
    // matrix would be 1, not 2.
    variance = {0.8, 0.1, 0.3};
    df = {20, 20, 20};
    std::string bartlett;
    BartlettTest(variance, df, 3, bartlett, "Matrix");
    EXPECT_NE(bartlett.find("Matrix  Variance      DF\r\n"), std::string::npos) << bartlett;
    EXPECT_NE(bartlett.find("the best matrix, i.e., matrix 2\r\n"), std::string::npos);
    EXPECT_NE(bartlett.find("Matrixs        Diff_Log(Var)"), std::string::npos);
    EXPECT_EQ(bartlett.find("Tree"), std::string::npos);
}

}  // namespace
}  // namespace korvi::stats

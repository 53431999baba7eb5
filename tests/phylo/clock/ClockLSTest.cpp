// The least-squares clock test: its statistics (against R), the report of
// one matrix, several matrices and resampled sequences, and what it refuses.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "distance/DistanceTestSupport.h"
#include "foundation/Random.h"
#include "foundation/StrUtil.h"
#include "phylo/clock/ClockLS.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"

namespace korvi::phylo::clock {
namespace {

// ((((a:1,b:1):1,c:2):1,(d:1.5,e:1.5):1.5):1,f:4): a clock tree of height 4.
const std::vector<double> kClockLike{2, 4, 4, 6, 6, 6, 6, 6, 6, 3, 8, 8, 8, 8, 8};
// Placeholder k stands for name k, so xzxz0 is a and xzxz5 is f. The two trees differ only at the
// root, where f is either set against the rest or joined as a third branch.
const char* const kRooted = "((((xzxz0,xzxz1),xzxz2),(xzxz3,xzxz4)),xzxz5);";
const char* const kUnrooted = "(((xzxz0,xzxz1),xzxz2),(xzxz3,xzxz4),xzxz5);";

// Names and their count are enough for runs on given distances; a test that starts from sequences
// adds those and their length itself.
ClockSeqData SixNames() {
    ClockSeqData d;
    d.sSeqName = {"a", "b", "c", "d", "e", "f"};
    d.lNumSeq = 6;
    return d;
}

// One matrix per column, its pairs packed down the rows as (b,a), (c,a), (c,b), (d,a) and so on.
// The first matrix sets the row count, so the list must not be empty and no matrix may be longer
// than the first.
numeric::Matrix Columns(const std::vector<std::vector<double>>& matrices) {
    numeric::Matrix m(matrices[0].size(), matrices.size());
    for (std::size_t c = 0; c < matrices.size(); ++c)
        for (std::size_t k = 0; k < matrices[c].size(); ++k) m(k, c) = matrices[c][k];
    return m;
}

TEST(ClockLS, StatisticsAgreeWithTheFormulasInR) {
    struct Case {
        double with, without;
        int N;
    };
    const Case cases[] = {{0.5, 0.2, 6}, {12.25, 0.01, 10}, {3.1, 3.1, 8}, {1e-3, 2e-4, 40}};
    std::ostringstream script;
    // R computes the eight statistics from its own statement of the formulas and prints one line
    // per case. D is the number of pairs, and k is N with the clock and 2N - 2 without. The
    // likelihood statistic reduces to D * log(r1 / r0): for the first case 15 * log(2.5), about
    // 13.74.
    script << "f <- function(...) cat(sprintf('%.17g', c(...)), '\\n')\n";
    for (const Case& c : cases)
        script << "N <- " << c.N << "; D <- N * (N - 1) / 2; r1 <- " << c.with << "; r0 <- " << c.without
               << "; a <- function(r, k) log(r / (D - k)) + (D + k) / (D - k - 2); l <- function(r) -(D / 2) * "
                  "log(r / D)\n"
                  "f(a(r1, N), a(r0, 2 * N - 2), l(r1), l(r0), 2 * (l(r0) - l(r1)), 1.138828383 * N^1.995, "
                  "1.269978537 * N^1.981, 1.521961556 * N^1.956)\n";
    std::istringstream out(distance::testing::RunProgram({"/usr/bin/Rscript", "-e", script.str()}));
    for (const Case& c : cases) {
        // The lines come back in the order of the cases, so this loop must run over them in the
        // same order as the one that wrote the script.
        std::vector<double> r(8);
        for (double& v : r) out >> v;
        ASSERT_TRUE(out) << "R gave no line for N = " << c.N;
        const ClockLSStats s = ClockStatistics(c.with, c.without, c.N);
        // The order has to match the arguments of f in the script. The optional values may be
        // dereferenced because all cases have positive residual sums and at least six OTUs: for N
        // = 6, D - k - 2 is 15 - 10 - 2 = 3 at the smallest.
        const double ours[] = {*s.aicuWith, *s.aicuWithout, *s.lnLWith, *s.lnLWithout, s.twoDeltaLnL, s.t10, s.t05, s.t01};
        for (int k = 0; k < 8; ++k) EXPECT_NEAR(ours[k], r[k], 1e-10 * std::max(1.0, std::fabs(r[k]))) << c.N << " " << k;
    }
}

TEST(ClockLS, SmallDataAndExactFitsGiveNoMeaninglessNumbers) {
    // D - k - 2 vanishes for the clock model at N = 4 and the other at N = 5.
    EXPECT_FALSE(ClockStatistics(1, 0.5, 4).aicuWith);
    // At N = 4 there are 6 pairs and the model without a clock has k = 6, so even D - k is 0.
    EXPECT_TRUE(ClockStatistics(1, 0.5, 4).aicuWithout.has_value() == false);
    // At N = 5, D = 10: the clock model has 10 - 5 - 2 = 3 left and gets a value, the other 10 - 8
    // - 2 = 0 and gets none.
    EXPECT_TRUE(ClockStatistics(1, 0.5, 5).aicuWith.has_value());
    EXPECT_FALSE(ClockStatistics(1, 0.5, 5).aicuWithout);
    // Exact fits: no logarithm of 0.
    const ClockLSStats both = ClockStatistics(0, 0, 6);
    EXPECT_EQ(both.twoDeltaLnL, 0);
    EXPECT_EQ(ClockVerdict(both), "The molecular clock hypothesis is not rejected.");
    // A perfect fit without the clock and an imperfect one with it make the ratio infinite, which
    // exceeds any threshold.
    const ClockLSStats only = ClockStatistics(0.3, 0, 6);
    EXPECT_TRUE(std::isinf(only.twoDeltaLnL));
    EXPECT_EQ(ClockVerdict(only), "The molecular clock hypothesis is rejected at the 0.01 level.");
    // Strict comparisons: a statistic equal to T(0.01) is judged against T(0.05).
    ClockLSStats at = ClockStatistics(1, 1, 10);
    // For N = 10, T(0.01) is about 137.5 and T(0.05) about 121.6, so the statistic equals the
    // first and exceeds the second.
    at.twoDeltaLnL = at.t01;
    EXPECT_EQ(ClockVerdict(at), "The molecular clock hypothesis is rejected at the 0.05 level.");
    EXPECT_NEAR(at.t01, 1.521961556 * std::pow(10, 1.956), 1e-12);
}

TEST(ClockLS, OneGivenMatrixReport) {
    std::string out;
    ASSERT_TRUE(RunClockLSMat(SixNames(), Columns({kClockLike}), kRooted, kUnrooted, false, 0, out));
    const auto lines = SplitAt(out, kCrLf);
    EXPECT_EQ(lines.at(0),
              "Testing the molecular clock hypothesis with the distance-based method (Qel, 2009), implemented in");
    EXPECT_EQ(lines.at(1), "KORVI (Qel 2013)");
    EXPECT_EQ(lines.at(2), "");
    EXPECT_EQ(lines.at(3), " Distance matrix used:");
    EXPECT_NE(out.find("Re-evaluated rooted tree: \r\n((((a:1.00000,b:1.00000):1.00000,c:2.00000):1.00000,(d:1.50000,"
                       "e:1.50000):1.50000):1.00000,f:4.00000);\r\nTree length = 15.50000"),
              std::string::npos)
        << out;
    // The distances fit the clock exactly, so the residual sum is 0 and the measures built on its
    // logarithm are printed as n/a. The 6 is the parameter count of the clock model, one per OTU.
    EXPECT_NE(out.find("Yes          0.000000         6           n/a             n/a"), std::string::npos) << out;
    EXPECT_NE(out.find("TwoDeltaLnLRSS = 0.0000\r\nThreshold TwoDeltaLnLRSS (0.10, 6) = "), std::string::npos);
    EXPECT_NE(out.find("The molecular clock hypothesis is not rejected."), std::string::npos);
    // The distances were given, not computed, so no line names a distance formula.
    EXPECT_EQ(out.find("Genetic distance"), std::string::npos);
}

TEST(ClockLS, SeveralMatricesAreCountedAndTheirMeanTested) {
    // An additive tree far from a clock: (((a:0.1,b:2):0.3,c:0.2):0.4,(d:1.5,e:0.1):0.2,f:1), a little noise.
    std::vector<double> far{2.1, 0.6, 2.5, 2.5, 4.4, 2.3, 1.1, 3.0, 0.8, 1.6, 1.5, 3.4, 1.3, 2.7, 1.3};
    // The noise keeps the residual sum of the fit without a clock above 0, so the statistic stays
    // finite. It adds 0.002 to five pairs and takes 0.001 from ten, which leaves the total
    // unchanged.
    for (std::size_t k = 0; k < far.size(); ++k) far[k] += (k % 3 == 0 ? 0.002 : -0.001);
    std::string out;
    test::ScriptedHost ui;
    test::UseHost use(ui);
    ASSERT_TRUE(RunClockLSMultMat(SixNames(), Columns({far, far, kClockLike}), kRooted, kUnrooted, true, 0, out,
                                  &ui.progress()));
    // A data set is counted once, at the strictest level it reaches: the two copies of far at 0.01
    // and not again at 0.05 or 0.10, the clock-like one as not rejected. The counts add up to the
    // three matrices.
    EXPECT_NE(out.find("Number of data sets rejecting clock at 0.01 level: 2\r\n"
                       "Number of data sets rejecting clock at 0.05 level: 0\r\n"
                       "Number of data sets rejecting clock at 0.10 level: 0\r\n"
                       "Number of data sets not rejecting the clock      : 1\r\n\r\n"
                       "Part II. Analysis of the mean distance matrix.\r\n Distance matrix used:"),
              std::string::npos)
        << out;
}

TEST(ClockLS, SequencesResampledAndRefusals) {
    ClockSeqData d = SixNames();
    d.vSeqByte = {"ACGUACGUACGUACGUACGU", "ACGUACGUACGUACGUACGA", "ACGUACGAACGUACGUACGA",
                  "ACGAACGUACGUUCGUACGU", "ACGAACGUACGUUCGUACCU", "UCGAUCGUACGAUCGUUCCA"};
    d.lNumSeq = 6;
    d.lSeqLen = 20;
    DistChoice jc;
    jc.iDisIndex = 2;
    jc.sDisName = "JC69";
    std::string out;
    ASSERT_TRUE(RunClockLS(jc, kRooted, kUnrooted, d, ClockDataKind::Nucleotide, false, 2, out));
    EXPECT_NE(out.find("Genetic distance: JC69\r\n Distance matrix used:"), std::string::npos) << out;

    test::ScriptedHost ui;
    test::UseHost use(ui);
    // The fixed seed makes the resampled sites the same on each run.
    Random random(7);
    // The 1 selects the bootstrap and the 5 is the number of resampled sets, as the report
    // confirms.
    ResampleChoice boot{1, 5};
    ASSERT_TRUE(RunClockLSResample(boot, jc, d, ClockDataKind::Nucleotide, kRooted, kUnrooted, false, 2, out,
                                   &ui.progress(), random));
    EXPECT_NE(out.find("Resampling method used: Bootstrapping 5 times.\r\nGenetic distance: JC69\r\n\r\nPart I."),
              std::string::npos)
        << out;

    // A saturated pair is named; too few OTUs and a missing tree are refused.
    ClockSeqData saturated = d;
    // This sequence differs from a at all 20 sites. JC69 takes the logarithm of 1 - 4p/3, which
    // for p = 1 is -1/3, so there is no distance.
    saturated.vSeqByte[5] = "UGCAUGCAUGCAUGCAUGCA";
    const CaughtError e = test::Raised([&] { RunClockLS(jc, kRooted, kUnrooted, saturated, ClockDataKind::Nucleotide, false, 2, out); });
    EXPECT_EQ(e.number, 5);
    EXPECT_NE(e.description.find("between f and a is undefined"), std::string::npos) << e.description;
    EXPECT_REFUSAL(RunClockLS(jc, "", kUnrooted, d, ClockDataKind::Nucleotide, false, 2, out), 5);
    ClockSeqData three = d;
    // The count alone is lowered, while the names and sequences stay at six; the refusal must
    // therefore come from lNumSeq.
    three.lNumSeq = 3;
    EXPECT_REFUSAL(RunClockLS(jc, "((xzxz0,xzxz1),xzxz2);", "(xzxz0,xzxz1,xzxz2);", three, ClockDataKind::Nucleotide,
                                false, 2, out),
                     5);
    EXPECT_REFUSAL(RunClockLSResample({1, 1}, jc, d, ClockDataKind::Nucleotide, kRooted, kUnrooted, false, 2, out,
                                        nullptr, random),
                     5);
}

}  // namespace
}  // namespace korvi::phylo::clock

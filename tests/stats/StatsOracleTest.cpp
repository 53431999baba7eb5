// The tests of means, the runs test, goodness of fit, LOWESS, the logistic
// fit, the FDR marks and the studentized-range probabilities against R on
// the same random data: one Rscript run computes every reference value.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/StrUtil.h"
#include "stats/MathStat.h"
#include "stats/MeanTests.h"
#include "stats/SeriesTests.h"
#include "stats/StatProcANOVA.h"
#include "stats/StatProcNLIN.h"
#include "stats/mFDR.h"
#include "stats/mLOWESS.h"
#include "support/TempFolder.h"

namespace korvi::stats {
namespace {

using Reference = std::map<std::string, double>;

// The data every check uses, drawn once from a fixed seed.
struct OracleData {
    std::vector<double> a, b;                   // two samples (t-tests, Mann-Whitney)
    std::vector<std::vector<double>> groups;    // four ANOVA groups
    std::vector<unsigned char> series;          // 0/1 series (runs test)
    std::vector<int> table;                     // 2 x 2 counts, row-wise
    std::vector<double> lx, ly;                 // LOWESS scatter, x ascending
    std::vector<double> gx, gy;                 // logistic growth
    std::vector<double> p;                      // P values for the FDR marks
    std::vector<double> qk, qq;                 // studentized range: k and q
};

// The order of the draws is part of the data: a draw added or moved changes those after it.
// Another standard library may turn the same seed into other normal values, which does no harm,
// since R receives the numbers themselves.
OracleData MakeData() {
    std::mt19937 engine(20261212);
    std::normal_distribution<double> normal(0, 1);
    std::uniform_real_distribution<double> uniform(0, 1);
    OracleData d;
    for (int i = 0; i < 12; ++i) d.a.push_back(10 + 2 * normal(engine));
    for (int i = 0; i < 15; ++i) d.b.push_back(11.5 + 3 * normal(engine));
    for (int g = 0; g < 4; ++g) {
        d.groups.emplace_back();
        // The groups hold 6, 8, 10 and 12 values about the means 5, 5.4, 5.8 and 6.2, so the
        // analysis runs on unequal sizes.
        for (int i = 0; i < 6 + 2 * g; ++i) d.groups.back().push_back(5 + 0.4 * g + normal(engine));
    }
    for (int i = 0; i < 61; ++i) d.series.push_back(uniform(engine) < 0.45 ? 1 : 0);
    d.table = {23, 11, 9, 27};
    double x = 0;
    for (int i = 0; i < 300; ++i) {
        // Steps of at least 0.01 keep x strictly ascending. The LOWESS test relies on this,
        // because it passes the points unsorted and compares them with R index by index.
        x += 0.01 + uniform(engine) / 10;
        d.lx.push_back(x);
        // Points 5, 42, 79 and so on are lifted by 4, which gives the robustness steps outliers to
        // weigh down.
        const double outlier = i % 37 == 5 ? 4.0 : 0.0;
        d.ly.push_back(std::sin(x / 3) + 0.3 * normal(engine) + outlier);
    }
    for (int i = 0; i < 40; ++i) {
        const double t = 0.25 * i;
        d.gx.push_back(t);
        d.gy.push_back(10 / (1 + std::exp(-0.8 * (t - 5))) + 0.3 * normal(engine));
    }
    // The first eight P values stay below 0.004 so that some pass even the stricter BY rule; the
    // FDR test requires at least one such mark.
    for (int i = 0; i < 30; ++i) d.p.push_back(i < 8 ? 0.004 * uniform(engine) : uniform(engine));
    // Eight values of k times eight levels give 64 pairs. qq holds upper-tail levels, not
    // quantiles, until the script solves for q.
    for (const int k : {2, 3, 5, 10, 21, 37, 64, 100})
        for (const double level : {0.45, 0.3, 0.15, 0.08, 0.04, 0.02, 0.008, 0.003}) {
            d.qk.push_back(k);
            d.qq.push_back(level);  // R turns the level into q, then the test asks for it back
        }
    return d;
}

std::string Vector(const std::vector<double>& v) {
    std::ostringstream out;
    // 17 significant digits bring a double back unchanged, so R computes on the very values the
    // C++ code sees.
    out.precision(17);
    out << "c(";
    for (std::size_t i = 0; i < v.size(); ++i) out << (i ? "," : "") << v[i];
    out << ")";
    return out.str();
}

// Streamed as it is, an unsigned char would print as a character and not as 0 or 1; widening to
// double lets Vector write numbers.
template <class T>
std::vector<double> AsDoubles(const std::vector<T>& v) {
    return std::vector<double>(v.begin(), v.end());
}

// Runs after the assignments that SetUpTestSuite writes ahead of it, so its free names (a, b,
// groups, series, counts and the rest) must match those. put() prints one line per value as name,
// zero-based index and number; as.numeric turns TRUE into 1, which the FDR test compares with. The
// order inside each c(...) fixes the indices that the tests ask R() for. t() makes the expected
// counts come out row by row, because R stores matrices by column. uniroot finds the q whose upper
// tail equals each level.
const char* const kStatsOracleScript = R"R(
out <- character(0)
put <- function(name, v) for (i in seq_along(v)) out <<- c(out, sprintf("%s %d %.17g", name, i - 1, as.numeric(v[i])))
put("qt", qt(0.975, 1:200))
t1 <- t.test(a, b, var.equal = TRUE); t2 <- t.test(a, b, var.equal = FALSE)
L <- summary(lm(b[1:12] ~ a))$coefficients
put("lm", c(L[1, 1], L[2, 1], L[2, 2], cor(a, b[1:12]), L[2, 3], L[2, 4]))
put("tpooled", t1$statistic); put("ppooled", t1$p.value); put("pwelch", t2$p.value); put("dfwelch", t2$parameter)
y <- unlist(groups); g <- factor(rep(seq_along(groups), sapply(groups, length)))
A <- anova(lm(y ~ g))
put("anova", c(A$Df, A$"Sum Sq", A$"Mean Sq", A$"F value"[1], A$"Pr(>F)"[1]))
W <- wilcox.test(a, b, exact = TRUE)
put("wilcox", c(W$statistic, W$p.value))
n1 <- sum(series); n2 <- length(series) - n1; R <- 1 + sum(diff(series) != 0)
E <- 2 * n1 * n2 / (n1 + n2) + 1
S <- sqrt(2 * n1 * n2 * (2 * n1 * n2 - n1 - n2) / ((n1 + n2)^2 * (n1 + n2 - 1)))
put("runs", c(E, S, (R - E) / S, pnorm(-abs((R - E) / S))))
C <- chisq.test(matrix(counts, 2, byrow = TRUE), correct = TRUE)
put("chisq", c(C$statistic, C$p.value)); put("expected", t(C$expected))
put("lowess3", lowess(lx, ly, f = 0.3, iter = 3, delta = diff(range(lx)) / 50)$y)
put("lowess0", lowess(lx, ly, f = 0.1, iter = 0, delta = 0)$y)
fit <- nls(gy ~ SSlogis(gx, Asym, xmid, scal))
cf <- coef(fit)
put("nls", c(cf["Asym"], 1 / cf["scal"], cf["xmid"], deviance(fit)))
put("bh", p.adjust(p, "BH") <= 0.05); put("by", p.adjust(p, "BY") <= 0.05)
upper <- function(q, k) ptukey(q, k, Inf, lower.tail = FALSE)
q <- mapply(function(k, level) uniroot(function(q) upper(q, k) - level, c(0.1, 12), tol = 1e-10)$root, qk, qq)
put("tukeyq", q); put("tukeyp", ptukey(q, qk, Inf, lower.tail = FALSE))
writeLines(out)
)R";

// Shares one data set and one R run among the tests. Both are static because gtest builds a new
// fixture object for each test, while SetUpTestSuite runs once before the first. The tests read
// the shared data without changing it, so their order does not matter.
class StatsOracle : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        data_ = new OracleData(MakeData());
        test::TempFolder folder;
        std::ofstream script(folder / "oracle.R");
        script << "a <- " << Vector(data_->a) << "\nb <- " << Vector(data_->b) << "\ngroups <- list(";
        for (std::size_t g = 0; g < data_->groups.size(); ++g) script << (g ? "," : "") << Vector(data_->groups[g]);
        script << ")\nseries <- " << Vector(AsDoubles(data_->series)) << "\ncounts <- " << Vector(AsDoubles(data_->table))
               << "\nlx <- " << Vector(data_->lx) << "\nly <- " << Vector(data_->ly) << "\ngx <- " << Vector(data_->gx)
               << "\ngy <- " << Vector(data_->gy) << "\np <- " << Vector(data_->p) << "\nqk <- " << Vector(data_->qk)
               << "\nqq <- " << Vector(data_->qq) << "\n"
               << kStatsOracleScript;
        // Closing flushes the script to disk; Rscript opens the file next and could otherwise read
        // a truncated one.
        script.close();
        const std::string command = "Rscript " + (folder / "oracle.R") + " > " + (folder / "out.txt") + " 2> " + (folder / "err.txt");
        // Needs Rscript on the path. A failed run shows what R wrote to its error stream.
        ASSERT_EQ(std::system(command.c_str()), 0) << test::ReadWholeFile(folder / "err.txt");
        reference_ = new Reference;
        // Each line becomes a key such as "lm 2". Blanks separate the three parts, so a name given
        // to put() must not contain one, and a value that is not a number, such as NA, ends the
        // reading there.
        std::ifstream in(folder / "out.txt");
        std::string name;
        int index = 0;
        double value = 0;
        while (in >> name >> index >> value) (*reference_)[name + " " + std::to_string(index)] = value;
        ASSERT_FALSE(reference_->empty()) << test::ReadWholeFile(folder / "out.txt");
    }
    static void TearDownTestSuite() {
        delete data_;
        delete reference_;
    }
    // Returns the reference value at a zero-based index. A key that is absent is reported and
    // yields NaN, with which EXPECT_NEAR fails as well, so a misspelt name cannot pass unnoticed.
    static double R(const std::string& name, int index = 0) {
        const auto it = reference_->find(name + " " + std::to_string(index));
        EXPECT_NE(it, reference_->end()) << name << " " << index;
        return it == reference_->end() ? NAN : it->second;
    }
    // The number after `label` on its report line.
    static double ReportValue(const std::string& report, const std::string& label) {
        const std::size_t at = report.find(label);
        EXPECT_NE(at, std::string::npos) << label;
        return std::stod(report.substr(at + label.size()));
    }

    static OracleData* data_;
    static Reference* reference_;
};

OracleData* StatsOracle::data_ = nullptr;
Reference* StatsOracle::reference_ = nullptr;

TEST_F(StatsOracle, TCriticalValuesAreQtRoundedSaveThreeStoredEntries) {
    for (int df = 1; df <= 200; ++df) {
        // Index df - 1, because the script numbers from 0: one degree of freedom is "qt 0".
        const double exact = R("qt", df - 1);
        const double stored = TCrit05Table(df);
        const double rounded = std::round(exact * 1e4) / 1e4;
        // These three stored entries differ from the rounded quantile by one unit in the fourth
        // decimal, and the test holds them to that difference. Correcting the table would make it
        // fail here.
        if (df == 4 || df == 15 || df == 95)
            EXPECT_NEAR(std::fabs(stored - rounded), 1e-4, 1e-9) << "df " << df;
        else
            EXPECT_NEAR(stored, rounded, 1e-9) << "df " << df;
    }
}

TEST_F(StatsOracle, TwoSampleReportMatchesTTestWithPooledAndWelchVariances) {
    std::string report;
    const auto& d = *data_;
    TwoSampleTTestReport(d.a, d.b, 12, 15, true, report, "a", "b");
    // The report prints four decimals, so a printed number may be off by half a unit, 0.00005; the
    // 1e-12 covers binary rounding. Index 1 marks the pooled test, index 2 the Welch test.
    EXPECT_NEAR(ReportValue(report, "T              "), R("tpooled"), 0.5e-4 + 1e-12);
    EXPECT_NEAR(ReportValue(report, "p[1]           "), R("ppooled"), 0.5e-4 + 1e-12);
    EXPECT_NEAR(ReportValue(report, "DF[2]          "), R("dfwelch"), 0.5e-4 + 1e-12);
    EXPECT_NEAR(ReportValue(report, "p[2]           "), R("pwelch"), 0.5e-4 + 1e-12);
}

TEST_F(StatsOracle, LinearRegressionMatchesLmWithHalfItsPValue) {
    // Cut to 12 values to pair with a, as b[1:12] does in the script; b is the response and a the
    // predictor.
    const std::vector<double> y(data_->b.begin(), data_->b.begin() + 12);
    double intercept = 0, slope = 0, se = 0, r = 0, t = 0, P = 0;
    LinearRegression(data_->a, y, 12, intercept, slope, se, r, t, P);
    EXPECT_NEAR(intercept, R("lm", 0), 1e-10);
    EXPECT_NEAR(slope, R("lm", 1), 1e-12);
    EXPECT_NEAR(se, R("lm", 2), 1e-12);
    EXPECT_NEAR(r, R("lm", 3), 1e-12);
    EXPECT_NEAR(t, R("lm", 4), 1e-10);
    // R's value is two-sided and LinearRegression returns one tail, hence the half.
    EXPECT_NEAR(P, R("lm", 5) / 2, 1e-12);
}

TEST_F(StatsOracle, OneWayAnovaMatchesAnovaOfLm) {
    const auto& d = *data_;
    std::vector<int> sizes;
    for (const auto& g : d.groups) sizes.push_back(static_cast<int>(g.size()));
    OneWayANOVAResult r;
    OneWayANOVA(d.groups, 4, sizes, r);
    // The script lists Df, Sum Sq and Mean Sq as pairs, between groups before within, then F and
    // P: indices 0 to 7. The degrees of freedom are 4 - 1 = 3 and 36 - 4 = 32, exact in a double
    // and so compared for equality.
    EXPECT_EQ(r.dfBetween, R("anova", 0));
    EXPECT_EQ(r.dfWithin, R("anova", 1));
    EXPECT_NEAR(r.ssBetween, R("anova", 2), 1e-9);
    EXPECT_NEAR(r.ssWithin, R("anova", 3), 1e-9);
    EXPECT_NEAR(r.msBetween, R("anova", 4), 1e-9);
    EXPECT_NEAR(r.msWithin, R("anova", 5), 1e-9);
    EXPECT_NEAR(r.F, R("anova", 6), 1e-9);
    EXPECT_NEAR(r.P, R("anova", 7), 1e-12);
}

TEST_F(StatsOracle, MannWhitneyMatchesExactWilcoxonTest) {
    const auto& d = *data_;
    double U = 0, P = 0;
    std::string report;
    MannWhitneyTest(d.a, d.b, 12, 15, "a", "b", U, P, true, report);
    const double W = R("wilcox", 0);
    // R's W counts for the first sample and 180 - W for the second; MannWhitneyTest returns the
    // larger. With W = 70, U would be 110.
    EXPECT_EQ(U, std::max(W, 12.0 * 15 - W));
    EXPECT_NEAR(P, R("wilcox", 1), 1e-12);
}

TEST_F(StatsOracle, RunsTestIsTheNormalApproximation) {
    int ones = 0, zeros = 0, runs = 0;
    double E = 0, S = 0, z = 0, P = 0;
    RunsTest(data_->series, ones, zeros, runs, E, S, z, P);
    // The script works out these references from the formulas: E = 2 n1 n2 / n + 1, then z = (runs
    // - E) / S. P is one tail, pnorm(-|z|), so doubling it in RunsTest would break the last check.
    EXPECT_NEAR(E, R("runs", 0), 1e-12);
    EXPECT_NEAR(S, R("runs", 1), 1e-12);
    EXPECT_NEAR(z, R("runs", 2), 1e-12);
    EXPECT_NEAR(P, R("runs", 3), 1e-9);
}

TEST_F(StatsOracle, YatesGoodnessOfFitOfATwoByTwoTableMatchesChisqTest) {
    std::vector<double> expected;
    // R's expected counts go in, so the comparison rests on the corrected statistic and its P
    // value alone.
    for (int i = 0; i < 4; ++i) expected.push_back(R("expected", i));
    std::string report;
    std::vector<double> x2, g;
    GoodnessOfFitYates(data_->table, expected, 4, 1, report, x2, g);
    // x2 holds one contribution per cell, and their sum is the statistic. The report rounds it to
    // two decimals, hence the tolerance of 0.005 below.
    EXPECT_NEAR(x2[0] + x2[1] + x2[2] + x2[3], R("chisq", 0), 1e-9);
    EXPECT_NEAR(ReportValue(report, "Chi-square") , R("chisq", 0), 0.005 + 1e-12);
    const std::size_t line = report.find("Chi-square");
    // The P value has no label of its own on this line: it is read from the ten characters that
    // start 10 + 26 + 7 = 43 places after the start of "Chi-square". A change of column width in
    // the report must be followed here.
    EXPECT_NEAR(std::stod(report.substr(line + 10 + 26 + 7, 10)), R("chisq", 1), 0.5e-4 + 1e-12);
}

TEST_F(StatsOracle, LowessMatchesRsLowess) {
    const auto& d = *data_;
    const int n = static_cast<int>(d.lx.size());
    struct Case {
        double F;
        int steps;
        std::optional<double> delta;
        const char* name;
    };
    // The first case leaves delta out, so the default must act like the script's 1/50 of the x
    // range, within which R interpolates instead of fitting. The second passes 0 and has every
    // point fitted.
    for (const Case& c : {Case{0.3, 3, std::nullopt, "lowess3"}, Case{0.1, 0, 0.0, "lowess0"}}) {
        std::vector<double> fitted(n), weights(n), residuals(n);
        std::string report;
        ASSERT_TRUE(LowessRobust(d.lx, d.ly, n, fitted, weights, residuals, false, false, c.F, c.steps, 4, report,
                                 c.delta));
        for (int i = 0; i < n; ++i) EXPECT_NEAR(fitted[i], R(c.name, i), 1e-10) << c.name << " point " << i;
    }
}

TEST_F(StatsOracle, LogisticFitReachesNlsWithinOneInTenThousand) {
    const auto& d = *data_;
    const int n = static_cast<int>(d.gx.size());
    std::vector<double> params{8, 0.5, 4};
    double RSS = 0;
    ASSERT_TRUE(NLINFreq(d.gx, d.gy, false, n, 3, params, kLogistic3, RSS, {}));
    // The parameters come in the script's order: upper limit, rate (1 / scal, as R reports the
    // inverse) and midpoint.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(params[i], R("nls", i), 1e-4) << "P" << i + 1;
    EXPECT_NEAR(RSS, R("nls", 3), 1e-4 * R("nls", 3));
    // The four-parameter form describes the same curves, so its least RSS is
    // the same.
    std::vector<double> four{8, 1, 0.5, 4};
    ASSERT_TRUE(NLINFreq(d.gx, d.gy, false, n, 4, four, kLogistic4, RSS, {}));
    // Just the RSS is compared, because the four parameters are not unique: a / (b + exp(-c(x -
    // d))) is the three-parameter curve with limit a / b and midpoint d - ln(b) / c, so any
    // positive b serves.
    EXPECT_NEAR(RSS, R("nls", 3), 1e-4 * R("nls", 3));
}

TEST_F(StatsOracle, FdrMarksAreTheAdjustedPValuesAtTheRate) {
    const int n = static_cast<int>(data_->p.size());
    std::vector<std::string> ids;
    for (int i = 0; i < n; ++i) ids.push_back("test" + std::to_string(i));
    // WriteFDRReport receives a copy, so the shared data stay as drawn even if it reorders its
    // argument.
    std::vector<double> P = data_->p;
    std::string report;
    WriteFDRReport(ids, P, n, report, 0.05);
    int marksBH = 0, marksBY = 0;
    for (int i = 0; i < n; ++i) {
        // Padding the id to 15 characters keeps "test1" from matching the row of "test10". Counted
        // from the row's start, the BH star stands at 15 and the BY mark at 28.
        const std::size_t row = report.find(PadFixed("test" + std::to_string(i), 15, true));
        ASSERT_NE(row, std::string::npos);
        const bool bh = report[row + 15] == '*', by = report[row + 28] == '#';
        EXPECT_EQ(bh, R("bh", i) == 1) << "test" << i;
        EXPECT_EQ(by, R("by", i) == 1) << "test" << i;
        marksBH += bh;
        marksBY += by;
    }
    // Guards the data as well as the code: if no P value passed, or both rules marked the same
    // ones, the loop above would show little.
    EXPECT_GT(marksBH, marksBY);
    EXPECT_GT(marksBY, 0);
}

// From the 0.2 level down, where the comparisons are decided, within 1e-3;
// between the nodes 0.2 and 0.5 of the table the interpolation of the levels
// strays up to 2e-3 from the exact tail.
TEST_F(StatsOracle, SnkProbabilitiesAreWithinOneThousandthOfPtukey) {
    for (std::size_t i = 0; i < data_->qk.size(); ++i) {
        const int k = static_cast<int>(data_->qk[i]);
        // R first solves for q at the wanted level, then gives the exact tail at that q for
        // infinite degrees of freedom, so a small error in the root does not enter the comparison.
        const double q = R("tukeyq", static_cast<int>(i));
        const double exact = R("tukeyp", static_cast<int>(i));
        // The levels 0.45 and 0.3 get the wider tolerance, those from 0.15 down the narrower one.
        EXPECT_NEAR(GetqProb(k, q), exact, exact <= 0.2 ? 1e-3 : 2e-3) << "k " << k << " q " << q;
    }
}

}  // namespace
}  // namespace korvi::stats

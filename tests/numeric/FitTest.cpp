// Fits of substitutions over sites, their goodness-of-fit reports and the
// invariant-site search.

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>
#include <sstream>

#include "NumericTestUtil.h"
#include "foundation/StrUtil.h"
#include "numeric/StatDistr.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"

namespace korvi::numeric {
namespace {

using testing::Lines;

// Frequency table of counts drawn by `draw` over `sites` sites.
template <typename Draw>
std::vector<int> Table(int sites, Draw draw) {
    std::vector<int> f;
    for (int i = 0; i < sites; ++i) {
        const int x = draw();
        if (x >= static_cast<int>(f.size())) f.resize(x + 1, 0);
        ++f[x];
    }
    return f;
}

TEST(ExpectedFreq, PoissonPoolsFromClassTwo) {
    std::vector<int> f{80, 15, 4, 1};
    double mean, variance;
    std::vector<double> expected;
    int pooled;
    PoissonExpectedFreq(f, 4, mean, expected, pooled, variance);
    EXPECT_DOUBLE_EQ(mean, 0.26);
    EXPECT_EQ(pooled, 3);
    EXPECT_EQ(f, (std::vector<int>{80, 15, 5, 1}));  // class 3 keeps its count
    EXPECT_NEAR(expected[0], 100 * std::exp(-0.26), 1e-12);
    EXPECT_NEAR(expected[2], 100 * (1 - std::exp(-0.26) * 1.26), 1e-4);  // the tail beyond L is dropped
    EXPECT_LT(expected[0] + expected[1] + expected[2], 100);
}

TEST(ExpectedFreq, BinomialMeanTwoOfHundred) {
    std::vector<int> f{12, 27, 29, 18, 9, 5};
    double mean, p, variance;
    std::vector<double> expected;
    int pooled;
    BinomialExpectedFreq(f, 6, mean, p, expected, pooled, &variance);
    EXPECT_DOUBLE_EQ(mean, 2);
    EXPECT_DOUBLE_EQ(p, 0.02);
    EXPECT_NEAR(expected[0], 100 * std::pow(0.98, 100), 1e-12);
    EXPECT_NEAR(expected[1], 100 * 100 * 0.02 * std::pow(0.98, 99), 1e-11);
    EXPECT_GE(pooled, 3);
    double plainMean, plainP;
    std::vector<int> g{12, 27, 29, 18, 9, 5};
    BinomialExpectedFreq(g, 6, plainMean, plainP, expected, pooled);
    EXPECT_DOUBLE_EQ(plainMean, 2);
}

TEST(ExpectedFreq, NegativeBinomialStatusAndPooling) {
    std::vector<int> under{10, 80, 10};
    double k = -1, mean = 0;
    std::vector<double> expected;
    int pooled = -1, classes = 3;
    EXPECT_EQ(NegBinExpectedFreq(under, classes, k, mean, expected, pooled), 1);
    EXPECT_EQ(k, -1);
    EXPECT_EQ(pooled, -1);
    EXPECT_TRUE(expected.empty());
    EXPECT_DOUBLE_EQ(mean, 1);

    std::vector<int> over{50, 20, 12, 8, 5, 3, 2};
    classes = 7;
    EXPECT_EQ(NegBinExpectedFreq(over, classes, k, mean, expected, pooled), 0);
    EXPECT_GT(k, 0);
    EXPECT_GE(pooled, 4);  // never pooled below class 3
    for (int i = 0; i < pooled - 1; ++i) EXPECT_NEAR(expected[i], 100 * NegBinProb(mean, k, i), 1e-9);
}

TEST(NegBinKML, NoOverdispersionGivesMomentRatio) {
    EXPECT_NEAR(NegBinKML({0.5, 2, 3.5, 2}, 4), 4 / 1.5, 1e-12);
    EXPECT_TRUE_ERROR(NegBinKML({2, 2, 2}, 3));  // no variance at all
}

TEST(NegBink, TableWithoutRootIsToldNotLoopedOn) {
    // The variance with divisor N - 1 exceeds the mean, so the moment start is
    // finite, but with divisor N it does not: the likelihood equation has no
    // root. At the exact boundary (the second table: variance 1 = mean)
    // rounding once produced a "root" near k = 115433.
    const struct {
        std::vector<int> f;
        double mean, variance;
        int sites;
    } cases[] = {{{1, 2, 0, 1}, 1.25, 19.0 / 12, 4}, {{6, 0, 6}, 1.0, 12.0 / 11, 12}};
    for (const auto& c : cases) {
        test::ScriptedHost ui;
        test::UseHost use(ui);
        ui.answerMessage(MsgResult::OK);
        EXPECT_EQ(NegBink(c.mean, c.variance, c.sites, c.f, static_cast<int>(c.f.size())), 0) << c.sites;
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].title, "Error: Iteration in NegBink");
        EXPECT_EQ(
            ui.messages[0].text.rfind("You might have done all possible pair-wise comparisons, and the resulting", 0),
            0u);
    }
}

TEST(NegBink, JustAboveTheBoundaryHasARoot) {
    // One more site, with three events, lifts the variance (divisor N) above
    // the mean: a finite k, no message. R, with the mean held at the sample
    // mean: x <- rep(0:3, c(6, 0, 6, 1)); optimize(function(k)
    // -sum(dnbinom(x, size = k, mu = mean(x), log = TRUE)), c(0.1, 1000)). NegBink
    // stops once the two sides agree to 1e-5, a few thousandths from the root.
    const std::vector<int> f{6, 0, 6, 1};
    test::ScriptedHost ui;
    test::UseHost use(ui);
    EXPECT_NEAR(NegBink(15.0 / 13, 204.0 / 156, 13, f, 4), 10.37509, 0.01);
    EXPECT_TRUE(ui.messages.empty());
}

TEST(Fits, GeneratedTablesRecoverTheirParameters) {
    std::mt19937_64 rng(7);
    constexpr int kSites = 20000;
    {
        std::poisson_distribution<int> draw(1.3);
        std::vector<int> f = Table(kSites, [&] { return draw(rng); });
        double mean, variance;
        std::vector<double> expected;
        int pooled;
        PoissonExpectedFreq(f, static_cast<int>(f.size()), mean, expected, pooled, variance);
        EXPECT_NEAR(mean, 1.3, 4 * std::sqrt(1.3 / kSites));
        EXPECT_NEAR(variance, 1.3, 0.06);
    }
    {
        const double p0 = 2.0 / kSites;
        std::binomial_distribution<int> draw(kSites, p0);
        std::vector<int> f = Table(kSites, [&] { return draw(rng); });
        double mean, p, variance;
        std::vector<double> expected;
        int pooled;
        BinomialExpectedFreq(f, static_cast<int>(f.size()), mean, p, expected, pooled, &variance);
        EXPECT_NEAR(p, p0, 4 * std::sqrt(2.0 / kSites) / kSites);
    }
    {
        // Negative binomial with k = 2 and mean 3: Poisson counts of gamma rates.
        std::gamma_distribution<double> rate(2.0, 1.5);
        std::vector<double> perSite;
        std::vector<int> f = Table(kSites, [&] {
            const int x = std::poisson_distribution<int>(rate(rng))(rng);
            perSite.push_back(x);
            return x;
        });
        int classes = static_cast<int>(f.size());
        double k, mean;
        std::vector<double> expected;
        int pooled;
        ASSERT_EQ(NegBinExpectedFreq(f, classes, k, mean, expected, pooled), 0);
        EXPECT_NEAR(mean, 3, 0.06);
        EXPECT_NEAR(k, 2, 0.15);
        EXPECT_NEAR(NegBinKML(perSite, kSites), 2, 0.15);
    }
}

TEST(FitReports, PoissonPerSite) {
    std::vector<int> positions{5, 0, 0};
    std::string report = "earlier";
    FitPoisson(positions, 3, 10, 1, report);
    EXPECT_EQ(positions, (std::vector<int>{0, 0, 5}));
    const auto lines = Lines(report);
    ASSERT_GE(lines.size(), 12u) << report;
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], std::string(45, '='));
    EXPECT_EQ(lines[2], "          observed   expected        Chi-");
    EXPECT_EQ(lines[3], "   x     frequency  frequency      square");
    EXPECT_EQ(lines[4], std::string(45, '-'));
    EXPECT_EQ(lines[5].substr(0, 18), "   0             8");
    EXPECT_EQ(lines[5].substr(18, 11), "       7.41");
    EXPECT_EQ(lines[6].substr(0, 18), "   1             1");
    EXPECT_EQ(lines[7].substr(0, 18), ">= 2             1");
    EXPECT_EQ(lines[8], std::string(45, '-'));
    EXPECT_EQ(lines[9].substr(0, 18), "Sum " + std::string(12, ' ') + "10");
    EXPECT_EQ(lines[10], "");
    EXPECT_EQ(lines[11].rfind("P = ", 0), 0u);
    EXPECT_EQ(lines[11].substr(10), " with 1 degree(s) of freedom.");
    EXPECT_EQ(lines[12], "Lambda =  0.30. Variance =  0.46. Window size = 1");
    EXPECT_EQ(report.substr(report.size() - 2), "\r\n");
}

TEST(FitReports, BlocksAndBinomialEnding) {
    std::vector<int> positions{9, 1, 0};
    std::string report;
    FitBinomial(positions, 3, 10, 3, report);
    const auto lines = Lines(report);
    EXPECT_EQ(lines[5].substr(0, 18), "   0             2");
    EXPECT_EQ(lines[6].substr(0, 18), "   1             0");
    EXPECT_EQ(lines[7].substr(0, 18), ">= 2             1");
    EXPECT_EQ(lines[9].substr(0, 18), "Sum " + std::string(13, ' ') + "3");
    EXPECT_EQ(lines[10].rfind("Testing goodness of fit: P = ", 0), 0u);
    EXPECT_EQ(lines[11], "");
    EXPECT_EQ(lines[12], "BinomMean =  0.67. Variance =  1.33. P =  0.22222. Window size = 3");
}

TEST(FitReports, FourPooledClassesAndNegativeBinomial) {
    // 40 sites: 20 without events, 8 with one, 6 with two, 4 with three, 2 with five.
    std::vector<int> positions;
    int site = 20;
    for (auto [sites, events] : {std::pair{8, 1}, {6, 2}, {4, 3}, {2, 5}})
        for (int s = 0; s < sites; ++s, ++site)
            for (int e = 0; e < events; ++e) positions.push_back(site);
    std::string report;
    FitNegBinomial(positions, static_cast<int>(positions.size()), 40, 1, report);
    // The rows run "   0", "   1", ... and the last begins ">=" with its class.
    const auto lines = Lines(report);
    std::size_t last = 5;
    while (lines.at(last + 1) != std::string(45, '-')) {
        EXPECT_EQ(lines[last], FormatNumFixed(double(last - 5), 4, 0) + lines[last].substr(4));
        ++last;
    }
    const int pooled = static_cast<int>(last - 4);
    EXPECT_EQ(lines[last].substr(0, 4), ">=" + FormatNumFixed(pooled - 1, 2, 0));
    EXPECT_NE(report.find(" with " + std::to_string(pooled - 3) + " degree(s) of freedom.\r\nk = "), std::string::npos)
        << report;

    // A variance equal to the mean leaves the shape no finite estimate, as
    // one below it: the same report, no box. Three sites with none, one and
    // two events: variance (divisor N - 1) 1 = mean. Windows of two sites
    // over 24, six with no event and six with two: variance (divisor N) 1 =
    // mean, the boundary of the likelihood equation's root.
    const std::string inappropriate =
        "\r\n!!! Variance < Mean. Inappropriate for fitting negative binomial distribution.\r\n";
    const struct {
        std::vector<int> positions;
        int sites, window;
    } boundaries[] = {{{1, 2, 2}, 3, 1}, {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 24, 2}};
    for (auto b : boundaries) {
        test::ScriptedHost ui;
        test::UseHost use(ui);
        report = "an earlier report";
        FitNegBinomial(b.positions, static_cast<int>(b.positions.size()), b.sites, b.window, report);
        EXPECT_EQ(report, inappropriate) << b.sites;
        EXPECT_TRUE(ui.messages.empty()) << b.sites;
    }

    std::vector<int> even{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    report = "an earlier report";
    FitNegBinomial(even, 10, 12, 1, report);
    EXPECT_EQ(report, inappropriate);
}

TEST(FitReports, BadPositionsAndCrowdedSites) {
    std::vector<int> outside{3, 12};
    std::string report;
    EXPECT_TRUE_ERROR(FitPoisson(outside, 2, 10, 1, report));
    // More than 30 events at one site is counted, not a crash.
    std::vector<int> crowded(35, 2);
    crowded.push_back(7);
    EXPECT_NO_THROW(FitPoisson(crowded, 36, 10, 1, report));
}

TEST(Pinv, EmptyClassZeroConvergesAtOnce) {
    std::vector<int> f{0, 10, 5, 2};
    int classes = 4;
    double pinv = -1;
    std::string out;
    EXPECT_TRUE(PinvByIteration(f, classes, pinv, 1e-5, Poisson0NegBin1KORVIDecide2::Poisson, out));
    EXPECT_EQ(pinv, 0);
    const auto lines = Lines(out);
    ASSERT_EQ(lines.size(), 8u) << out;
    EXPECT_EQ(lines[0], "Estimating the proportion of invariant sites by iteration.");
    EXPECT_EQ(lines[1], "(Poisson+I)");
    EXPECT_EQ(lines[2], " Iter       Phi      Pinv");
    EXPECT_EQ(lines[3], std::string(37, '-'));
    EXPECT_EQ(lines[4].substr(0, 5), "    0");
    EXPECT_EQ(lines[4].substr(15), "   0.00000");
    EXPECT_EQ(lines[5], std::string(37, '-'));
    EXPECT_EQ(lines[6], "P(invariant) = 0.00000");
    EXPECT_EQ(lines[7], "");
}

TEST(Pinv, BrentFindsTheBestNumberOfInvariantSites) {
    // 300 variable-rate sites plus 200 invariant ones.
    std::mt19937_64 rng(11);
    std::poisson_distribution<int> draw(1.2);
    std::vector<int> f = Table(300, [&] { return draw(rng); });
    f[0] += 200;
    const std::vector<int> original = f;
    int classes = static_cast<int>(f.size());
    double pinv = 0;
    std::string out;
    ASSERT_TRUE(PinvByIteration(f, classes, pinv, 1e-5, Poisson0NegBin1KORVIDecide2::Poisson, out)) << out;
    // The best of every whole number of invariant sites, by brute force.
    double best = 1e300;
    int bestU = 0;
    for (int u = 0; u <= original[0]; ++u) {
        std::vector<int> g = original;
        g[0] -= u;
        double N;
        const double phi = PinvFitPoisson(g, classes, N);
        if (phi < best) best = phi, bestU = u;
    }
    double N;
    std::vector<int> atEnd = f;
    EXPECT_NEAR(PinvFitPoisson(atEnd, classes, N), best, 0.02);
    // Pinv = u / (u + N), N the sites left: u over all sites.
    EXPECT_NEAR(pinv, bestU / std::accumulate(original.begin(), original.end(), 0.0), 0.01);
    EXPECT_NEAR(pinv, 200.0 / 500, 0.1);
    for (int i = 1; i < classes; ++i) EXPECT_EQ(f[i], original[i]);
    EXPECT_NE(out.find("P(invariant) = "), std::string::npos);
}

TEST(Pinv, NegBinFallsBackToPoissonWithFlag) {
    // Variance below the mean: code 1 gives the rows of code 0 with True.
    std::vector<int> f{30, 40, 30};
    std::vector<int> g = f;
    int classes = 3;
    double pinvPoisson = 0, pinvNegBin = 0;
    std::string poisson, negbin;
    PinvByIteration(f, classes, pinvPoisson, 1e-5, Poisson0NegBin1KORVIDecide2::Poisson, poisson);
    PinvByIteration(g, classes, pinvNegBin, 1e-5, Poisson0NegBin1KORVIDecide2::NegBin, negbin);
    EXPECT_EQ(pinvPoisson, pinvNegBin);
    const auto a = Lines(poisson), b = Lines(negbin);
    EXPECT_EQ(b[1], "(NegBin+I)");
    EXPECT_EQ(b[2], "If negative binomial is inapplicable, then Poisson is used.");
    EXPECT_EQ(b[3], " Iter       Phi      Pinv   Poisson");
    for (std::size_t i = 4; i < b.size() && b[i] != std::string(37, '-'); ++i) {
        EXPECT_EQ(b[i], a[i - 1] + "      True");
    }
}

TEST(Pinv, DecideHeadAndPoissonWithoutNormalApproximation) {
    // Mean above 50 and variance below it: code 0 takes the normal
    // approximation, code 2 the Poisson itself, flagged.
    std::vector<int> f(70, 0);
    f[55] = 40, f[56] = 35, f[57] = 25;
    double N0, N2;
    bool flag = false;
    const double normal = PinvFitPoisson(f, 70, N0), poisson = PinvFitDecide(f, 70, N2, flag);
    EXPECT_TRUE(flag);
    EXPECT_EQ(N0, N2);
    EXPECT_NE(normal, poisson);
    int classes = 70;
    double pinv;
    std::string out;
    PinvByIteration(f, classes, pinv, 1e-5, Poisson0NegBin1KORVIDecide2::Decide, out);
    const auto lines = Lines(out);
    EXPECT_EQ(lines[1], "If the variance of substitutions over sites is greater than");
    EXPECT_EQ(lines[2], "the mean number of substitutions over sites, the negative");
    EXPECT_EQ(lines[3], "binomial distribution is used instead of the Poisson.");
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], " Iter       Phi      Pinv   Poisson");
    EXPECT_EQ(lines[7].substr(25), "      True");
}

}  // namespace
}  // namespace korvi::numeric

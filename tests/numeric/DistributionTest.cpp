// Distribution functions, contingency tests, the Mann-Whitney distribution and
// the critical values of t on their worked examples.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numeric>

#include "numeric/StatDistr.h"
#include "NumericTestUtil.h"
#include "support/ScriptedHost.h"

namespace korvi::numeric {
namespace {

TEST(LnGamma, WorkedValuesAndRange) {
    EXPECT_NEAR(LnGamma(1), 0, 1e-11);
    EXPECT_NEAR(LnGamma(2), 0, 1e-11);
    EXPECT_NEAR(LnGamma(0.5), 0.5723649429247001, 1e-12);
    // Gamma(10) is 9! = 362880.
    EXPECT_NEAR(LnGamma(10), std::log(362880.0), 1e-12);
    // The upper limit itself is accepted; 1E8 + 1 in the loop below is not.
    EXPECT_NO_THROW(LnGamma(1E8));
    for (double alpha : {0.0, -1.5, 1E8 + 1}) {
        const CaughtError e = test::Raised([&] { LnGamma(alpha); });
        EXPECT_EQ(e.number, errnum::UserDefined);
        EXPECT_EQ(e.source, "LnGamma");
        // rfind from position 0 returns 0 just when the text starts with this prefix, so the
        // number printed after it is free to vary.
        EXPECT_EQ(e.description.rfind("Alpha <= 0 or > 1E8.\r\n Alpha = ", 0), 0u) << e.description;
    }
    EXPECT_EQ(test::Raised([] { LnGamma(-1.5); }).description, "Alpha <= 0 or > 1E8.\r\n Alpha = -1.5");
}

TEST(ChiSqd, WorkedValuesTailsAndErrors) {
    // The result is the lower tail. With 2 degrees of freedom it is 1 - exp(-x / 2), here with x =
    // 2.
    EXPECT_NEAR(ChiSqd(2, 2), 1 - std::exp(-1.0), 1e-12);
    EXPECT_NEAR(ChiSqd(1, 3.841459), 0.95, 1e-6);
    EXPECT_NEAR(ChiSqd(10, 18.307), 0.95, 1e-4);
    EXPECT_EQ(ChiSqd(4, 0), 0);
    EXPECT_EQ(ChiSqd(4, 1401), 1);
    EXPECT_NEAR(ChiSqd(4, 1400), 1, 1e-15);
    // Both far tails come out right, where the series prefactor underflows.
    EXPECT_NEAR(ChiSqd(3000, 800), 0, 1e-300);
    // A chi-square variable has its degrees of freedom as mean, so 1500 lies far below 3000 and
    // the lower tail is near 0. Returning 1 for everything above 1400, whatever the degrees of
    // freedom, would break this.
    EXPECT_NEAR(1 - ChiSqd(3000, 1500), 1, 1e-15);
    const CaughtError zeroDf = test::Raised([] { ChiSqd(0, 5); });
    EXPECT_EQ(zeroDf.source, "ChiSqd");
    EXPECT_EQ(zeroDf.description, "Input values invalid.\r\nDF =  0; Chi-Square =  5");
    // The sign takes the blank that stands before a number that is not negative, hence two spaces
    // before 3 and one before -1.
    EXPECT_EQ(test::Raised([] { ChiSqd(3, -1); }).description, "Input values invalid.\r\nDF =  3; Chi-Square = -1");
    const CaughtError gamma = test::Raised([] { IncGammaRatio(0, 1); });
    EXPECT_EQ(gamma.description, "P or Y values invalid.\r\n P =  0; Y =  1Function: IncGammaRatio");
}

TEST(NormalTailProb, WorkedValues) {
    // True asks for one tail and false for both, so at 0 they give 0.5 and 1.
    EXPECT_EQ(NormalTailProb(0, true), 0.5);
    EXPECT_EQ(NormalTailProb(0, false), 1);
    EXPECT_NEAR(NormalTailProb(1.959964, false), 0.05, 1e-7);
    EXPECT_EQ(NormalTailProb(-3, true), NormalTailProb(3, true));
    EXPECT_NEAR(NormalTailProb(3, true), 0.0013499, 1e-7);
    EXPECT_GT(NormalTailProb(12, true), 0);
    // 12 is the last point with a computed tail; beyond it the result is exactly 0.
    EXPECT_EQ(NormalTailProb(12.0001, true), 0);
}

TEST(FAndT, WorkedValues) {
    EXPECT_EQ(FProb(3, 7, 0), 1);
    // FProb is the upper tail. 4.964603 is the square of 2.228139, the t value used below with the
    // same 10 degrees of freedom, so its 0.05 is twice that one-tailed 0.025.
    EXPECT_NEAR(FProb(1, 10, 4.964603), 0.05, 1e-7);
    EXPECT_NEAR(FProb(5, 20, 2.71089), 0.05, 1e-6);
    EXPECT_EQ(TProbOneTail(0, 7), 0.5);
    EXPECT_NEAR(TProbOneTail(2.228139, 10), 0.025, 1e-7);
    EXPECT_NEAR(TProbOneTail(1, 1), 0.25, 1e-12);
    // Zero degrees of freedom give 0 here instead of an error.
    EXPECT_EQ(TProbOneTail(2.5, 0), 0);
}

TEST(BinomialCDF, WorkedValuesAndDegenerateProbabilities) {
    EXPECT_NEAR(BinomialCDF(16, 0, 0.3), std::pow(0.7, 16), 1e-15);
    EXPECT_EQ(BinomialCDF(16, 16, 0.5), 1);
    // Half of the middle term is added to 0.5: C(16, 8) / 2^16 = 12870 / 65536 = 0.19638, and half
    // of it is 0.09819.
    EXPECT_NEAR(BinomialCDF(16, 8, 0.5), 0.5981903076171875, 1e-13);
    // p = 1 is a certain outcome, not a division by zero; k < 0 is impossible.
    EXPECT_EQ(BinomialCDF(16, 15, 1.0), 0);
    EXPECT_EQ(BinomialCDF(16, 16, 1.0), 1);
    EXPECT_EQ(BinomialCDF(16, 3, 0.0), 1);
    EXPECT_EQ(BinomialCDF(16, -1, 0.5), 0);
}

TEST(IncBetaRatio, ReflectionHoldsOnBothBranches) {
    // The points lie on both sides of the distribution's mean, 2.5 / 6.5 = 0.385.
    for (double x : {0.1, 0.4, 0.6, 0.95})
        EXPECT_NEAR(IncBetaRatio(2.5, 4, x), 1 - IncBetaRatio(4, 2.5, 1 - x), 1e-14) << x;
    EXPECT_EQ(IncBetaRatio(2, 3, 0), 0);
    EXPECT_EQ(IncBetaRatio(2, 3, 1), 1);
}

TEST(NegBinProb, LargeShapesNeedNoPoissonSwitch) {
    // Gamma(x + k) alone would overflow beyond 171.
    double sum = 0;
    // With mean 3 and shape 500 the tail beyond 400 is negligible, so the terms must add up to 1.
    for (int x = 0; x < 400; ++x) sum += NegBinProb(3.0, 500.0, x);
    EXPECT_NEAR(sum, 1, 1e-12);
    // The chance of zero events is (k / (k + mean))^k, here 1 / (1 + 2).
    EXPECT_NEAR(NegBinProb(2, 1, 0), 1.0 / 3, 1e-15);
    // A shape of 0 is turned away inside LnGamma, whose name the error carries.
    EXPECT_EQ(test::Raised([] { NegBinProb(2, 0, 1); }).source, "LnGamma");
}

TEST(ContingencyTest, TwoByTwoWithAndWithoutYates) {
    const Matrix table{{10, 20}, {30, 40}};
    ContingencyResult r;
    ContingencyTest(table, 2, 2, r);
    // Row total times column total over the grand total: 30 * 40 / 100 = 12 and 70 * 60 / 100 =
    // 42.
    EXPECT_NEAR(r.expected(0, 0), 12, 1e-12);
    EXPECT_NEAR(r.expected(1, 1), 42, 1e-12);
    // All four cells are 2 away from expectation, so chi-square is 4 * (1/12 + 1/18 + 1/28 + 1/42)
    // = 0.793651. The association is sqrt(0.793651 / 100).
    EXPECT_NEAR(r.chiSquare, 0.793651, 1e-6);
    EXPECT_NEAR(r.g, 0.804349, 1e-6);
    EXPECT_NEAR(r.association, 0.089087, 1e-6);
    EXPECT_NEAR(r.pChiSquare, 1 - ChiSqd(1, r.chiSquare), 1e-15);
    // Yates' correction takes 0.5 off each deviation: 1.5 squared is 2.25, and 2.25 * 0.198413 =
    // 0.446429.
    ContingencyTestYates(table, 2, 2, r);
    EXPECT_NEAR(r.chiSquare, 0.446429, 1e-6);
    EXPECT_NEAR(r.g, 0.450687, 1e-6);
    EXPECT_NEAR(r.association, 0.066815, 1e-6);
}

TEST(ContingencyTest, RectangularAndSquareAssociation) {
    ContingencyResult r;
    // The empty cell must add nothing to G, as its logarithm has no finite value. The association
    // here is sqrt(5.714286 / 20), and the degrees of freedom are 1 * 2 = 2.
    ContingencyTest(Matrix{{5, 0, 3}, {2, 4, 6}}, 2, 3, r);
    EXPECT_EQ(r.rowTotals, (std::vector<double>{8, 12}));
    EXPECT_EQ(r.colTotals, (std::vector<double>{7, 4, 9}));
    EXPECT_EQ(r.total, 20);
    EXPECT_NEAR(r.chiSquare, 5.714286, 1e-6);
    EXPECT_NEAR(r.g, 7.087437, 1e-6);
    EXPECT_NEAR(r.association, 0.534522, 1e-6);
    EXPECT_NEAR(r.pG, 1 - ChiSqd(2, r.g), 1e-15);
    const Matrix square{{10, 2, 3}, {4, 12, 1}, {2, 3, 9}};
    ContingencyTest(square, 3, 3, r);
    // A 3 by 3 table gets the contingency coefficient divided by its largest possible value,
    // sqrt((3 - 1) / 3).
    EXPECT_NEAR(r.association, std::sqrt(r.chiSquare / (r.chiSquare + r.total)) / std::sqrt(2.0 / 3), 1e-15);
}

TEST(ContingencyTest, OneRowIsToldAndRaised) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    ui.answerMessage(MsgResult::OK);
    ContingencyResult r;
    EXPECT_EQ(test::Raised([&] { ContingencyTest(Matrix{{1, 2, 3}}, 1, 3, r); }).number, errnum::DivisionByZero);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "The input is an array, not an matrix");
}

TEST(MannWhitneyUDistribution, Frequencies) {
    std::vector<double> F;
    MannWhitneyUDistribution(3, 3, F, false);
    // F[0] stays 0 and F[u + 1] counts the orderings with U = u, so U from 0 to 9 fills F[1] to
    // F[10]. The counts add up to C(6, 3) = 20.
    EXPECT_EQ(F, (std::vector<double>{0, 1, 1, 2, 3, 3, 3, 3, 2, 1, 1}));
    MannWhitneyUDistribution(3, 3, F, true);
    EXPECT_DOUBLE_EQ(F[1], 0.05);
    // With the flag true the entries are cumulative probabilities: (1 + 1 + 2 + 3 + 3) / 20 = 0.5.
    EXPECT_DOUBLE_EQ(F[5], 0.5);
    EXPECT_DOUBLE_EQ(F[10], 1);
    MannWhitneyUDistribution(5, 5, F, false);
    // U runs from 0 to 25 here, and these two entries are its middle values 12 and 13, which
    // symmetry makes equal.
    EXPECT_EQ(F[13], 20);
    EXPECT_EQ(F[14], 20);
    EXPECT_EQ(std::accumulate(F.begin(), F.end(), 0.0), 252);
    MannWhitneyUDistribution(1, 4, F, false);
    EXPECT_EQ(F, (std::vector<double>{0, 1, 1, 1, 1, 1}));
    // Larger samples still sum to C(m + n, m).
    MannWhitneyUDistribution(7, 9, F, false);
    EXPECT_EQ(std::accumulate(F.begin(), F.end(), 0.0), 11440);
    EXPECT_EQ(test::Raised([&] { MannWhitneyUDistribution(0, 3, F, false); }).number, errnum::SubscriptOutOfRange);
}

TEST(TCrit, WorkedValues) {
    struct Case {
        double (*f)(int);
        int df;
        double value;
        double tol;
    };
    // The value rises slightly from 30 to 31 degrees of freedom, so both sides of that step are
    // pinned. Above 1000 a fixed value is returned, and the tolerance of 0 demands exactly that
    // number.
    const Case cases[] = {{TCrit05, 10, 2.2238, 1e-4},  {TCrit05, 30, 2.0388, 1e-4},  {TCrit05, 31, 2.0394, 1e-4},
                          {TCrit05, 1, 3.3824, 1e-4},   {TCrit05, 1000, 1.9620, 1e-4}, {TCrit05, 1001, 1.96, 0},
                          {TCrit01, 10, 3.1565, 1e-4},  {TCrit01, 1001, 2.58, 0},      {TCrit001, 10, 4.5454, 1e-4},
                          {TCrit001, 1001, 3.29, 0}};
    for (const Case& c : cases) EXPECT_NEAR(c.f(c.df), c.value, c.tol) << c.df;
}

}  // namespace
}  // namespace korvi::numeric

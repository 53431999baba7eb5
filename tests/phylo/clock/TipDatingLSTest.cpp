// Tip dating: ages from sampling times, the rate search, the dated tree and
// its captions, the reports.

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/LineBreak.h"
#include "foundation/Random.h"
#include "phylo/clock/DatingLS.h"
#include "phylo/clock/TipDatingLS.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"

namespace korvi::phylo::clock {
namespace {

// ((a,b),c) with a sampled 2000, b 1996, c 2000; the ancestor of a and b in
// 1990, the root in 1980, r = 0.01: d(a,b) = 0.01 (10 + 6), d(a,c) = d(b,c) + 0.04 = 0.4.
const std::vector<double> kTipExact{0.16, 0.4, 0.36};
// The number after xzxz is a leaf's index into the names, so xzxz0 is printed as a and takes the
// first date.
const char* const kTipTree = "((xzxz0,xzxz1),xzxz2);";
const std::vector<std::string> kNames{"a", "b", "c"};
const std::vector<double> kDates{2000, 1996, 2000};

// One inner vector becomes one column, with a row for each pair in the order (1,0), (2,0), (2,1).
// The first vector fixes the row count, so the list must not be empty and no later vector may be
// longer.
numeric::Matrix TipColumns(const std::vector<std::vector<double>>& matrices) {
    numeric::Matrix m(matrices[0].size(), matrices.size());
    for (std::size_t c = 0; c < matrices.size(); ++c)
        for (std::size_t k = 0; k < matrices[c].size(); ++k) m(k, c) = matrices[c][k];
    return m;
}

TEST(TipDating, AgesAreMeasuredFromTheLatestSampling) {
    TipDating t("((xzxz0,xzxz1),xzxz2);", kNames, 3, {1990.0, 2001.5, 1995.25});
    EXPECT_DOUBLE_EQ(t.dblLatestDate, 2001.5);
    EXPECT_EQ(t.dblTipAge, (std::vector<double>{11.5, 0, 6.25}));
    // Corrections in pair order (1,0), (2,0), (2,1).
    // (1,0), (2,0), (2,1) get 0.1 (11.5 + 0), 0.1 (6.25 + 11.5), 0.1 (6.25 + 0); the clock
    // tree puts the last two at their mean, 1.2.
    double ss = 0;
    // The sum of squares comes back through ss, and the return value is that sum over the squared
    // rate: 0.66125 / 0.1² = 66.125. The two residuals are 1.775 - 1.2 and 0.625 - 1.2.
    EXPECT_NEAR(t.GetTipDateRSS(0.1, {0, 0, 0}, ss), 0.66125 / 0.01, 1e-9);
    EXPECT_NEAR(ss, 2 * 0.575 * 0.575, 1e-12);
    // Equal dates hold no time difference from which a rate could be had. The next two refusals
    // are a root with three branches and a leaf index beyond the three names.
    EXPECT_REFUSAL(TipDating(kTipTree, kNames, 3, {1995, 1995, 1995}), errnum::InvalidCall);
    EXPECT_REFUSAL(TipDating("(xzxz0,xzxz1,xzxz2);", kNames, 3, kDates), errnum::InvalidCall);
    EXPECT_REFUSAL(TipDating("((xzxz0,xzxz1),xzxz5);", kNames, 3, kDates), errnum::InvalidCall);
}

TEST(TipDating, ExactDataGiveTheRateAndTheDates) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    TipDating t(kTipTree, kNames, 3, kDates);
    // The ages are 0, 4 and 0, so the corrected distances to c are 0.4 and 0.36 + 4r. They agree,
    // with a residual of zero, at r = 0.01, which lies inside the searched interval.
    const double r = t.SearchRate(1e-11, 0.02, kTipExact);
    EXPECT_NEAR(r, 0.01, 1e-8);
    std::string out;
    ASSERT_TRUE(TipDatingDistMat(t, TipColumns({kTipExact}), out));
    const std::string crlf = kCrLf;
    // The branch to b is 6 long and not 10 because b was sampled four years before a. The root's
    // own date is not printed, but it follows as 1990 - 10 = 1980.
    EXPECT_EQ(out, "Tip-Dating based on the least-square criterion and distance matrix (Qel, 2012). " + crlf + crlf +
                       crlf + "Dated tree with the divergence time shown within []: " + crlf +
                       "((a:10.00000,b:6.00000):[1990.000]10.00000,c:20.00000);" + crlf + "r = 0.010000" + crlf +
                       "RSS = 0.000000" + crlf);
    ASSERT_EQ(ui.trees.size(), 1u);
    EXPECT_EQ(ui.trees[0].treeType, 1);
}

TEST(TipDating, SeveralMatricesCaptionDatesWithDeviations) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    TipDating t(kTipTree, kNames, 3, kDates);
    // A change in d(a,b) alone leaves r at 0.01 but moves the ancestor: (0.18 + 0.04) / 2 / 0.01 =
    // 11 years before 2000, so 1989 against 1990. That gives its date a deviation above zero.
    std::vector<double> other{0.18, 0.4, 0.36};
    std::string out;
    ASSERT_TRUE(TipDatingMultDistMat(t, TipColumns({kTipExact, other}), out, nullptr));
    const std::string crlf = kCrLf;
    // Searching backwards from position 0 can match at the start alone, so this asks whether the
    // report begins with the text.
    EXPECT_EQ(out.rfind("Tip-Dating based on least-square criterion and distance matrix (Qel, 2012). " + crlf +
                            "Number of distance matrces: 2" + crlf +
                            "Dated tree with the divergence time and standard deviation shown within []: " + crlf,
                        0),
              0u)
        << out;
    EXPECT_NE(out.find("\xC2\xB1"), std::string::npos);
    EXPECT_NE(out.find("Std r = "), std::string::npos);
    // One matrix's worth of dates has no deviation.
    tree::MyNode root;
    NodeDateStats stats;
    auto child = std::make_unique<tree::MyNode>();
    child->Tip = true;
    root.AppendChild(std::move(child));
    root.Dist2Tip = 1995.2;
    stats.Add(root);
    stats.SetNodeDateCaptions(root);
    EXPECT_EQ(root.Caption, "1995.20\xC2\xB1n/a");
    // Two values 1.5√2 apart have a sample deviation, with n - 1 = 1 as divisor, of exactly 1.5.
    root.Dist2Tip = 1995.2 + 1.5 * std::sqrt(2.0);
    stats.Add(root);
    // The caption's date is read from the node and not from the collected values, whose mean would
    // be about 1996.26. The node therefore gets its first date back before the caption is made.
    root.Dist2Tip = 1995.2;
    stats.SetNodeDateCaptions(root);
    // The literal is split because a hex escape takes in the hex digits that follow it, and the 1
    // would become part of \xB1.
    EXPECT_EQ(root.Caption, "1995.20\xC2\xB1" "1.50");
}

TEST(TipDating, ResampledRunReportsTheRequestedCount) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    TipDating t(kTipTree, kNames, 3, kDates);
    ClockSeqData d;
    d.sSeqName = kNames;
    d.lNumSeq = 3;
    d.vSeqByte = {"ACGTACGTACGTACGTACGTACGTACGTACGTACGTACGT", "ACGTACGTACCTACGTACGTACGTACGAACGTACGTACGT",
                  "ACGAACGTACCTACGTTCGTACGTACGAACGTAGGTACCT"};
    d.lSeqLen = 40;
    DistChoice choice;
    choice.sDisName = "P";
    ResampleChoice resample;
    resample.iBoot1Jack2 = 1;
    resample.lNumSet = 4;
    // A fixed seed makes the four resampled sets the same on each run.
    Random random(3);
    std::string out;
    ASSERT_TRUE(TipDatingLSMult(resample, t, choice, d, ClockDataKind::Nucleotide, out, nullptr, random));
    const std::string crlf = kCrLf;
    EXPECT_EQ(out.rfind("Tip-Dating based on least-square criterion and distance matrix (Qel, 2012). " + crlf +
                            "Genetic distance: P",
                        0),
              0u)
        << out;
    EXPECT_NE(out.find(crlf + crlf + "Resampling method used: Bootstrapping 4 times." + crlf), std::string::npos) << out;
    EXPECT_NE(out.find("Std r = "), std::string::npos);
    // One data set: its report is the sequence run's.
    std::string one;
    ASSERT_TRUE(TipDatingLS(choice, t, d, ClockDataKind::Nucleotide, one));
    EXPECT_NE(one.find("Tip-Dating based on least-square criterion and distance matrix (Qel, 2012)." + crlf +
                       "Genetic distance: P"),
              std::string::npos);
    EXPECT_NE(one.find(crlf + crlf + " Distance matrix used:" + crlf), std::string::npos) << one;
}

}  // namespace
}  // namespace korvi::phylo::clock

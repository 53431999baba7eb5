// Binary characters on a tree: site patterns, the whole-data and per-site
// fits, missing values, large trees and the data the fits refuse.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "ParsedTree.h"
#include "analysis/comparative/Likelihood.h"
#include "analysis/comparative/TreePruning.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "tree/model/NHTreeRead.h"

namespace korvi::analysis::comparative {
namespace {

using Strings = std::vector<std::string>;

const char* kFourTips = "((A:0.1,B:0.2):0.05,(C:0.3,D:0.1):0.15);";
const Strings kNames{"A", "B", "C", "D"};

StateMatrix Coded(const Strings& seqs, const std::string& states = "01") {
    return CodeBinaryStates(seqs, kNames, static_cast<std::int32_t>(seqs.size()),
                            static_cast<std::int32_t>(seqs[0].size()), states);
}

struct Fits {
    BinaryFit two, one;
};

Fits FitBoth(const Strings& seqs, const std::string& newick, const Strings& names = kNames,
             const std::string& states = "01") {
    test::ScriptedHost host;
    test::UseHost use(host);
    const auto root = ParsedTree(newick);
    Fits f;
    const auto n = static_cast<std::int32_t>(seqs.size());
    const auto len = static_cast<std::int32_t>(seqs[0].size());
    FitBinaryTwoParam(seqs, names, n, len, states, *root, host.progress(), f.two);
    FitBinaryOneParam(seqs, names, n, len, states, *root, host.progress(), f.one);
    return f;
}

double WeightedSum(const BinaryFit& fit) {
    double sum = 0.0;
    for (std::int32_t k = 0; k < fit.patternCount; ++k) sum += fit.counts[k] * fit.patternLnL[k];
    return sum;
}

TEST(BinaryFits, PatternsInOrderOfFirstAppearanceAndTheirSumIsTheLikelihood) {
    // Columns: 0001, 0101, 1111, 1100 and 0001 again.
    const Fits f = FitBoth({"00110", "01110", "00100", "11101"}, kFourTips);
    for (const BinaryFit* fit : {&f.two, &f.one}) {
        EXPECT_EQ(fit->patternCount, 4);
        EXPECT_EQ(fit->counts, (std::vector<std::int32_t>{2, 1, 1, 1, 0}));
        ASSERT_EQ(fit->patternLnL.size(), 4u);
        EXPECT_NEAR(WeightedSum(*fit), fit->lnL, 1e-10);
        EXPECT_LT(fit->lnL, 0.0);
    }
    EXPECT_EQ(f.one.Alpha, f.one.Beta);
    // The one-rate model is the two-rate model with Alpha = Beta.
    EXPECT_GE(f.two.lnL, f.one.lnL - 1e-7);
}

TEST(BinaryFits, IdenticalSitesMakeOnePattern) {
    const Fits f = FitBoth({"0000", "1111", "0000", "1111"}, kFourTips);
    EXPECT_EQ(f.two.patternCount, 1);
    EXPECT_EQ(f.two.counts, (std::vector<std::int32_t>{4, 0, 0, 0}));
    EXPECT_NEAR(f.two.patternLnL[0] * 4, f.two.lnL, 1e-10);
}

TEST(BinaryFits, OneStateSymbolMakesEverythingStateZero) {
    const Fits f = FitBoth({"aaa", "aaa", "aaa", "aaa"}, kFourTips, kNames, "a");
    EXPECT_EQ(f.two.patternCount, 1);
    EXPECT_GT(f.two.lnL, -1e-5);  // nothing ever changes: the rates go to their floor
}

TEST(BinaryFits, PerSiteFitsReuseEqualColumnsAndFitConstantCharacters) {
    test::ScriptedHost host;
    test::UseHost use(host);
    const auto root = ParsedTree(kFourTips);
    // characters: 0101, all 0, 0101 again, all 1, 0011
    const StateMatrix coded = Coded({"00010", "10111", "00010", "10111"});
    std::vector<CharacterFit> fits;
    GetLnL2ParamBySite(coded, kNames, *root, host.progress(), fits);
    ASSERT_EQ(fits.size(), 5u);
    EXPECT_EQ(fits[0].Alpha, fits[2].Alpha);
    EXPECT_EQ(fits[0].Beta, fits[2].Beta);
    EXPECT_EQ(fits[0].lnL, fits[2].lnL);
    EXPECT_EQ(fits[1].Freq, (std::array<double, 2>{1.0, 0.0}));
    EXPECT_EQ(fits[3].Freq, (std::array<double, 2>{0.0, 1.0}));
    EXPECT_EQ(fits[4].Freq, (std::array<double, 2>{0.5, 0.5}));
    // A constant character is certain once its rates reach the floor; an
    // all-1 character too (its start simplex must not be flat).
    EXPECT_GT(fits[1].lnL, -1e-5);
    EXPECT_GT(fits[3].lnL, -1e-5);
    EXPECT_LT(fits[4].lnL, std::log(0.5));
    // the bar runs over the characters and goes back to 0
    EXPECT_EQ(host.progressCalls.front().b, 5);
    EXPECT_EQ(host.progressCalls.back().a, 0);
}

TEST(BinaryFits, AMissingTipCountsAsIfItWereNotThere) {
    test::ScriptedHost host;
    test::UseHost use(host);
    // The same tree length, so that both fits start from the same rates.
    const auto withD = ParsedTree("((A:0.1,B:0.2):0.05,(C:0.3,D:0):0.15);");
    const auto withoutD = ParsedTree("((A:0.1,B:0.2):0.05,C:0.45);");
    std::vector<CharacterFit> fitsWith, fitsWithout;
    GetLnL2ParamBySite(Coded({"0110", "0100", "1101", "-?-?"}), kNames, *withD, host.progress(), fitsWith);
    const Strings three{"A", "B", "C"};
    GetLnL2ParamBySite(CodeBinaryStates({"0110", "0100", "1101"}, three, 3, 4, "01"), three, *withoutD,
                       host.progress(), fitsWithout);
    for (std::size_t j = 0; j < 4; ++j) {
        EXPECT_EQ(fitsWith[j].Freq, fitsWithout[j].Freq) << j;
        EXPECT_NEAR(fitsWith[j].lnL, fitsWithout[j].lnL, 1e-10) << j;
    }
}

// A star of many tips, whose root vector is a product of thousands of
// factors: the log-likelihood is ln(f0 P0 + f1 P1) with P_i the product of
// the tips' transition probabilities from state i.
TEST(BinaryFits, AStarOfThreeThousandTipsDoesNotUnderflow) {
    const int n = 3000;
    Strings names, seqs;
    std::string newick = "(";
    for (int i = 0; i < n; ++i) {
        names.push_back("t" + std::to_string(i));
        seqs.push_back(i % 3 == 0 ? "1" : "0");
        newick += (i ? "," : "") + names.back() + ":0.2";
    }
    newick += ");";
    const Fits f = FitBoth(seqs, newick, names);
    ASSERT_TRUE(std::isfinite(f.two.lnL));
    const double ones = n / 3, zeros = n - ones;
    const Transition<2> p = TwoStateTransition(f.two.Alpha, f.two.Beta, 0.2);
    const double from0 = zeros * std::log(p[0]) + ones * std::log(p[1]);
    const double from1 = zeros * std::log(p[2]) + ones * std::log(p[3]);
    const double top = std::max(from0, from1);
    const double expected =
        top + std::log(zeros / n * std::exp(from0 - top) + ones / n * std::exp(from1 - top));
    EXPECT_NEAR(f.two.lnL, expected, 1e-9 * std::fabs(expected));
    EXPECT_LT(expected, -745.0);  // far below what a plain product could hold
}

TEST(BinaryFits, DataAndTreesTheFitsRefuse) {
    struct Case {
        Strings seqs;
        const char* newick;
        const char* description;
        bool refusal = false;  // raised as a refusal of the data where it is found
    };
    const std::vector<Case> cases = {
        {{"01", "01", "10", "11"}, "((A:0.1,B:0.2):0.05,(C:0.3,E:0.1):0.15);", "Tree tip E is not among the sequences."},
        {{"01", "01", "10", "11"}, "((A:0.1,B:0.2):0.05,(C:0.3,A:0.1):0.15);", "Tree tip A appears more than once in the tree."},
        {{"01", "01", "10", "11"}, "((A:0,B:0):0,(C:0,D:0):0);", "The tree has no branch lengths: its total length is 0."},
        {{"01", "01", "10", "11"}, "((A:0.1,B:-0.2):0.05,(C:0.3,D:0.1):0.15);",
         "The tree has a branch of negative or undefined length."},
        {{"01", "02", "10", "11"}, kFourTips,
         "Sequence B has \"2\" at site 2, which is neither of the states \"0\" and \"1\".", true},
        {{"01", "11", "10", "11"}, "((A:0,B:0):0.05,(C:0.3,D:0.1):0.15);",
         "Site 1 has likelihood 0 on this tree: tips joined by branches of length 0 differ in state.", true},
    };
    for (const Case& c : cases) {
        test::ScriptedHost host;
        test::UseHost use(host);
        const auto root = ParsedTree(c.newick);
        BinaryFit fit;
        const CaughtError e = test::Raised(
            [&] { FitBinaryTwoParam(c.seqs, kNames, 4, 2, "01", *root, host.progress(), fit); });
        EXPECT_EQ(e.description, c.description) << c.newick;
        if (c.refusal) { EXPECT_TRUE(e.refusal) << c.description; }
    }
    // Two sequences of one name cannot both be tips.
    test::ScriptedHost host;
    test::UseHost use(host);
    const auto root = ParsedTree(kFourTips);
    BinaryFit fit;
    EXPECT_EQ(test::Raised([&] {
                  FitBinaryOneParam({"0", "1", "0", "1"}, {"A", "B", "A", "D"}, 4, 1, "01", *root, host.progress(), fit);
              }).description,
              "The name A is given to more than one of the sequences.");
}

}  // namespace
}  // namespace korvi::analysis::comparative

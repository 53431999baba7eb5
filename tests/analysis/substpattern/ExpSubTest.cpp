// The expected single-step substitution pattern of a genetic code: equal
// weights, an s/v bias, and weights adjusted by the sequences' codons.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "analysis/substpattern/CAADis.h"
#include "analysis/substpattern/ExpSub.h"
#include "analysis/substpattern/SubstPatternTestSupport.h"
#include "foundation/RaiseError.h"
#include "sequence/SequenceTestSupport.h"
#include "support/RunErrorChecks.h"

namespace korvi::analysis::substpattern {
namespace {

using sequence::testing::Has;
using testing::Buffer;
using testing::Lines;

TEST(ExpSub, StandardCodeEqualWeights) {
    const auto b = Buffer({"AUG"});
    const ExpSubResult r = GetExpSubPatter(b, {0, false, true, 1});
    EXPECT_EQ(r.n, 196);
    EXPECT_EQ(r.F[0][0], 27);
    EXPECT_EQ(r.F[1][0], 30);
    EXPECT_EQ(r.F[2][0], 1);
    EXPECT_EQ(r.F[0][1], 56);
    EXPECT_EQ(r.F[1][1], 58);
    EXPECT_EQ(r.F[2][1], 24);
    EXPECT_TRUE(Has(r.text, " s                27        30         1        58     0.2959" + kCrLf));
    EXPECT_TRUE(Has(r.text, " v                56        58        24       138     0.7041" + kCrLf));
    EXPECT_TRUE(Has(r.text, "Sum               83        88        25       196" + kCrLf));
    // The single third-position transition, Ile-Met: its own D, no spread.
    analysis::substpattern::CAADis g;
    g.Initialize(true, 0, 0);
    const auto lines = Lines(r.text);
    const auto s = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind(" s", 0) == 0; });
    ASSERT_NE(s, lines.end());
    EXPECT_EQ((s + 1)->substr(30, 10), FormatNumFixed(g.GetDist('I', 'M'), 10, 2));
    EXPECT_EQ((s + 2)->substr(30, 10), "      0.00");
    EXPECT_TRUE(Has(r.text, "Fig 1."));
    EXPECT_TRUE(Has(r.text, "genetic code."));
    double total = std::accumulate(r.proportion.begin(), r.proportion.end(), 0.0);
    EXPECT_NEAR(total, 1.0, 1e-12);
}

// An s/v bias of 2 counts every transition pair twice: 58 transition pairs
// weigh 116 against 138 transversions, and the caption says so.
TEST(ExpSub, SvBiasWeighsTransitions) {
    const ExpSubResult r = GetExpSubPatter(Buffer({"AUG"}), {0, false, false, 2});
    EXPECT_EQ(r.F[0][0], 54);
    EXPECT_EQ(r.F[2][0], 2);
    EXPECT_EQ(r.F[0][1], 56);
    EXPECT_TRUE(Has(r.text, " s                54        60         2       116     0.4567" + kCrLf)) << r.text;
    EXPECT_TRUE(Has(r.text, " v                56        58        24       138     0.5433" + kCrLf));
    EXPECT_TRUE(Has(r.text, "Sum              110       118        26       254" + kCrLf));
    std::string joined = r.text;
    for (std::size_t at; (at = joined.find(kCrLf)) != std::string::npos;) joined.replace(at, 2, " ");
    // Both tables say so.
    const std::string said = "with transitions weighted 2 times as much as transversions (s/v bias)";
    EXPECT_NE(joined.find(said), joined.rfind(said)) << r.text;
    EXPECT_NEAR(std::accumulate(r.proportion.begin(), r.proportion.end(), 0.0), 1.0, 1e-12);
    const ExpSubResult even = GetExpSubPatter(Buffer({"AUG"}), {0, false, false, 1});
    EXPECT_NE(r.proportion, even.proportion);
    EXPECT_EQ(test::Raised([] { GetExpSubPatter(Buffer({"AUG"}), {0, false, false, 0}); }).number, errnum::InvalidCall);
}

TEST(ExpSub, AdjustedWeightsLeaveTheBufferAlone) {
    const auto b = Buffer({"AUGUUUNNN", "AUGCUUAAA"});
    const sequence::SeqBuffer before = b;
    const ExpSubResult r = GetExpSubPatter(b, {1, true, false, 1});
    EXPECT_EQ(b, before);
    EXPECT_FALSE(Has(r.text, "Fig 1."));
    EXPECT_TRUE(Has(r.text, "adjusted by observed frequencies of 2 sequences."));
    // Codons AUG x2, UUU, CUU: UUU-CUU and every pair with AUG carry weight.
    double weight = 0;
    for (const auto& p : r.F) weight += p[0] + p[1];
    EXPECT_GT(weight, 0);
    EXPECT_EQ(test::Raised([&] { GetExpSubPatter(b, {5, false, false, 1}); }).number, errnum::InvalidCall);
}

}  // namespace
}  // namespace korvi::analysis::substpattern

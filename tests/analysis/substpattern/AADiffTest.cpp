// The amino-acid substitution pattern of chosen pairs and pooled, on a small
// hand-made alignment.

#include <gtest/gtest.h>

#include <numeric>

#include "analysis/substpattern/AADiff.h"
#include "analysis/substpattern/SubstPatternTestSupport.h"
#include "foundation/RaiseError.h"
#include "sequence/SequenceTestSupport.h"
#include "support/RunErrorChecks.h"

namespace korvi::analysis::substpattern {
namespace {

using sequence::testing::Has;
using testing::Buffer;

TEST(AADiff, CountsExpectedAndPropensity) {
    const auto b = Buffer({"LIAAGG-X", "ILAAGGAA", "LIAAGGAA"}, "AA");
    const AADiffResult r = AADiffReport(b, {{0, 1}, {0, 2}}, false, true);
    // Leu/Ile twice in one direction and the other.
    EXPECT_EQ(r.PooledCount[10][9], 2);
    EXPECT_TRUE(Has(r.text, "Leu - Ile         2         5     0.139      81.8" + kCrLf)) << r.text;
    // Sites with "-" or "X" count neither way.
    EXPECT_EQ(r.PooledCount[0][0], 4);
    const double expected = std::accumulate(r.ExpSub.begin(), r.ExpSub.end(), 0.0);
    EXPECT_NEAR(expected, 2.0, 1e-12);
    for (int m = 0; m < 190; ++m) {
        if (r.ExpSub[m] > 0 && r.ObsSub[m] < r.ExpSub[m]) { EXPECT_LT(r.ISP[m], 0); }
        if (r.SumFreq[m] == 0) { EXPECT_EQ(r.ISP[m], 0); }
    }
    EXPECT_TRUE(Has(r.text, "Detailed output for each sequence pair" + kCrLf + kCrLf + "s1..s2"));
    EXPECT_TRUE(Has(r.text, "Matrix output"));
    const AADiffResult pooled = AADiffReport(b, {{0, 2}}, true, false);
    EXPECT_FALSE(Has(pooled.text, "Detailed output"));
    EXPECT_FALSE(Has(pooled.text, "Matrix output"));
    EXPECT_TRUE(Has(pooled.text, "Arg - Ala         0      0.00     2.915   0.00000"));
    // Nothing conserved in pairs of two amino acids: nothing to expect.
    EXPECT_EQ(test::Raised([] { AADiffReport(Buffer({"AL", "LA"}, "AA"), {{0, 1}}, true, false); }).number,
              errnum::DivisionByZero);
}

}  // namespace
}  // namespace korvi::analysis::substpattern

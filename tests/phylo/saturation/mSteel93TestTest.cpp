// The Steel test of saturation: a quartet of identical sequences, random
// quartets of four distinct ones, and the counts of the quartet test.

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "foundation/Host.h"
#include "foundation/Random.h"
#include "foundation/StrUtil.h"
#include "phylo/saturation/SaturationTestSupport.h"
#include "phylo/saturation/mSteel93Test.h"
#include "support/RunErrorChecks.h"

namespace korvi::phylo {
namespace {

using testing::CountingBar;

TEST(Steel93Test, OneQuartetOfIdenticalSequences) {
    // Each sequence holds every base twice in eight sites, hence the four frequencies of 0.2500
    // checked below. The last name has 31 characters, so it shows how the 25-wide name column
    // treats a longer one.
    const std::vector<std::string> seqs(4, "ACGUACGU"), names = {"a", "b", "c", "a name longer than twenty-five"};
    CountingBar bar;
    std::string out;
    Steel93Test(seqs, names, 4, 8, SteelData::Nucleotide, 0, out, true, true, true, true, bar);
    EXPECT_EQ(out.rfind("Test the presence of phylogenetic signal by the method of Steel et al. (1993)\r\nwith "
                        "modifications.\r\n\r\nDescriptive output:\r\n",
                        0),
              0u);
    // U counts as T.
    EXPECT_NE(out.find("0     " + PadFixed("a", 25, true) + "    0.2500    0.2500    0.2500    0.2500\r\n"),
              std::string::npos);
    EXPECT_NE(out.find("0,1,2,3                    0     9999.00    1.0000\r\n"), std::string::npos);
    EXPECT_NE(out.find(PadFixed("0,1,2,3", 22, true) + "     0       1         0    0.3333    0.0000\r\n" +
                       std::string(35, ' ') + "2         0    0.3333    0.0000\r\n"),
              std::string::npos);
    // Only the first 25 characters of the long name are printed, ending at "twenty".
    EXPECT_NE(out.find("a name longer than twenty    0.0000              0\r\n"), std::string::npos);
    EXPECT_TRUE(out.ends_with(std::string(56, '=') + "\r\nNum_Insignif conditional on c > 15.\r\n"));

    // With all four output switches off, only the heading remains. EXPECT_EQ on the whole string
    // also shows that the report replaces the text of the earlier call instead of being added to
    // it.
    Steel93Test(seqs, names, 4, 8, SteelData::Nucleotide, 0, out, false, false, false, false, bar);
    EXPECT_EQ(out, "Test the presence of phylogenetic signal by the method of Steel et al. (1993)\r\nwith "
                   "modifications.\r\n\r\n");
    EXPECT_TRUE(test::RaisesRunError([&] { Steel93Test({"A", "A", "A"}, {"a", "b", "c"}, 3, 1, SteelData::Nucleotide, 0, out,
                                              true, true, true, true, bar); }, test::ErrorKind::Refusal, 5));
}

TEST(Steel93Test, RandomQuartetsHoldFourDistinctSequences) {
    std::vector<std::string> seqs, names;
    for (int i = 0; i < 5; ++i) {
        // Sequences 0 and 4 are both runs of A, so two sequences have the same content and only
        // their index tells them apart.
        seqs.push_back(std::string(20, "ACGT"[i % 4]) + "ZZ--");  // characters off every table are missing
        names.push_back("s" + std::to_string(i));
    }
    CountingBar bar;
    std::string out;
    Steel93Test(seqs, names, 5, 24, SteelData::AminoAcid, 300, out, false, true, false, false, bar);
    std::istringstream in(out);
    int rows = 0;
    for (std::string line; std::getline(in, line);) {
        int a, b, c, d;
        char comma;
        std::istringstream q(line);
        // Only rows that open with four integers separated by single characters count as quartets.
        // Headings and rules fail the extraction and are skipped.
        if (!(q >> a >> comma >> b >> comma >> c >> comma >> d)) continue;
        ++rows;
        EXPECT_TRUE(a != b && a != c && a != d && b != c && b != d && c != d) << line;
    }
    // Five sequences form only five different quartets, so 300 rows mean that quartets are drawn
    // with repeats.
    EXPECT_EQ(rows, 300);
}

TEST(QuartetTest, CountsOfSixteenAndFiftyOne) {
    // c = 16 with the counts as expected gives Prob 1; the normal tail starts at c = 51.
    std::array<double, 3> prob{};
    double X2 = 0, Prob = 0;
    // Each pattern is expected 16/3 = 5.333 times. The squared differences sum to 0.4444 + 0.1111
    // + 0.1111 = 0.6667, and 0.6667 / 5.333 = 0.125. With two degrees of freedom the chi-square
    // tail is exp(-X2 / 2), about 0.939.
    QuartetTest({1.0 / 3, 1.0 / 3, 1.0 / 3}, {6, 5, 5}, 16, prob, X2, Prob);
    EXPECT_NEAR(X2, 1.0 / 8, 1e-12);
    EXPECT_NEAR(Prob, std::exp(-X2 / 2), 1e-9);
    prob = {};
    X2 = 0;
    // The expected count is 51 * 0.5 = 25.5 with variance 0.5 * 25.5 = 12.75, so 51 lies about
    // 7.14 standard deviations above it. prob[0] is the upper normal tail from there.
    QuartetTest({0.5, 0.25, 0.25}, {51, 0, 0}, 51, prob, X2, Prob);
    EXPECT_NEAR(prob[0], 0.5 * std::erfc((51 - 25.5) / std::sqrt(0.5 * 25.5) / std::sqrt(2.0)), 1e-12);
    // A pattern unrelated sequences cannot show rejects the null model.
    prob = {};
    X2 = 0;
    QuartetTest({1.0, 0.0, 0.0}, {3, 2, 0}, 5, prob, X2, Prob);
    EXPECT_EQ(Prob, 0.0);
}

}  // namespace
}  // namespace korvi::phylo

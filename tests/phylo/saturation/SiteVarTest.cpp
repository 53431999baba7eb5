// The site variability: amino-acid sites keep their positions, nucleotide
// sites follow the inclusion chosen.

#include <gtest/gtest.h>

#include "foundation/Host.h"
#include "foundation/Random.h"
#include "phylo/saturation/SiteVar.h"
#include "sequence/GenCode.h"
#include "support/QuietProgress.h"
#include "support/RunErrorChecks.h"

namespace korvi::phylo {
namespace {

using QuietBar = test::QuietProgress;

TEST(SiteVar, AminoAcidSitesKeepTheirPositions) {
    QuietBar bar;
    SiteVarOptions options;
    options.lMinNumResolved = 3;
    const ChartShowRequest chart = SiteVarChart({"MA-K", "MC-K", "MD-R", "ME-K"}, 4, 4, true, options, bar);
    EXPECT_EQ(chart.x, (std::vector<double>{1, 2, 4}));
    EXPECT_EQ(chart.xName, "Site Numbering");
    EXPECT_EQ(chart.yName, "Entropy");
    ASSERT_EQ(chart.series.size(), 1u);
    EXPECT_NEAR(chart.series[0][1], 2.0, 1e-12);
    options.lMinNumResolved = 5;
    EXPECT_TRUE(test::RaisesRunError([&] { SiteVarChart({"MA", "MC", "MD", "ME"}, 4, 2, true, options, bar); }, test::ErrorKind::Refusal, 5));
}

// Nucleotide sites by the inclusion chosen; "at least N resolved" counts A,
// C, G and U at a site, whatever the gaps.
TEST(SiteVar, NucleotideSitesFollowTheInclusionChosen) {
    QuietBar bar;
    const std::vector<std::string> seqs{"ACGU-U", "ACG--U", "AC-U-U", "ACGUAN"};
    struct Case {
        std::uint8_t inclusion;
        std::int32_t minResolved;
        std::size_t sites;
    };
    for (const Case& c : {Case{1, 4, 2}, Case{2, 4, 3}, Case{3, 3, 5}, Case{3, 4, 2}, Case{3, 1, 6}}) {
        SiteVarOptions options;
        options.FullyResolved1Gapless2MinResolved3 = c.inclusion;
        options.lMinNumResolved = c.minResolved;
        const ChartShowRequest chart = SiteVarChart(seqs, 4, 6, false, options, bar);
        EXPECT_EQ(chart.x.size(), c.sites) << int(c.inclusion) << " " << c.minResolved;
    }
}

}  // namespace
}  // namespace korvi::phylo

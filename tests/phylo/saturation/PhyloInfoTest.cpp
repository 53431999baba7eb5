#include <gtest/gtest.h>

#include "foundation/Host.h"
#include "foundation/Random.h"
#include "phylo/saturation/PhyloInfo.h"
#include "phylo/saturation/SiteVar.h"
#include "sequence/GenCode.h"
#include "support/RunErrorChecks.h"

namespace korvi::phylo {
namespace {

struct QuietBar : ProgressSink {
    void setRange(double, double) override {}
    void setValue(double) override {}
};

PhyloInfoOptions Options(std::int16_t bootOrJack, short model, const char* name, std::int32_t sets = 10) {
    PhyloInfoOptions o;
    o.iBoot1Jack2 = bootOrJack;
    o.lNumResample = sets;
    o.dist.iModel = model;
    o.dist.sModel = name;
    o.dist.dblKsKaWeight = 0.5;
    return o;
}

TEST(PhyloInfo, ReplicatesThatAgreeCarryAllTheInformation) {
    // Every site shows one of two patterns in the same proportion: resampled
    // distances differ from set to set only by a common factor.
    std::vector<std::string> seqs(5);
    for (int j = 0; j < 60; ++j)
        for (int i = 0; i < 5; ++i) seqs[i] += (j % 2 == 0) ? "ACGUU"[i] : 'A';
    QuietBar bar;
    Random::global().seed(11);
    const std::string report = DoPhyloInfo(Options(2, 2, "JC69"), seqs, 5, 60, 0, bar);
    EXPECT_EQ(report.rfind("Measure phylogenetic information of 5 aligned sequences of 60 sites, based on the JC69 "
                           "distance.\r\n\r\nThe sequences are jackknifed 10 times. \r\n\r\nPhylogenetic information: ",
                           0),
              0u);
    const std::size_t at = report.find("Phylogenetic information: ") + 26;
    EXPECT_NEAR(std::stod(report.substr(at, 12)), 100.0, 1e-3);
    EXPECT_NE(report.find("Details of analysis (that you could ignore): \r\n"), std::string::npos);
}

TEST(PhyloInfo, CodonsAndAminoAcidsRun) {
    Random::global().seed(5);
    QuietBar bar;
    std::string codeName;
    sequence::GetGenCode(1, sequence::tGenCode(), codeName);
    std::vector<std::string> codons = {"AUGAAACCCGGGUUUAAACCCGGGUUU", "AUGAAGCCAGGGUUCAAGCCAGGGUUC",
                                       "AUGAGACCUGGAUUUAGACCUGGAUUU", "AUGCGACCUGCAUUACGACCUGCAUUA"};
    for (short model = 0; model < 3; ++model) {
        const std::string report = DoPhyloInfo(Options(1, model, "Li93", 5), codons, 4, 27, 2, bar);
        EXPECT_NE(report.find("Phylogenetic information: "), std::string::npos) << model;
    }
    const std::vector<std::string> aa = {"MKVLAWQERT", "MKILAWQDRT", "MRVLSWHERS", "MKVIAFQEKT"};
    EXPECT_NE(DoPhyloInfo(Options(1, 2, "GrishinD", 4), aa, 4, 10, 1, bar).find("GrishinD distance."),
              std::string::npos);
}

TEST(PhyloInfo, RefusesWhatItCannotMeasure) {
    QuietBar bar;
    // Every pair differs at every site: JC69 is undefined in every replicate.
    const std::vector<std::string> apart = {"AAAA", "CCCC", "GGGG"};
    const CaughtError e = test::Raised([&] { DoPhyloInfo(Options(1, 2, "JC69"), apart, 3, 4, 0, bar); });
    EXPECT_EQ(e.number, 5);
    EXPECT_NE(e.description.find("could not be computed for 10 of the 10"), std::string::npos) << e.description;
    EXPECT_TRUE(test::RaisesRunError([&] { DoPhyloInfo(Options(1, 2, "JC69"), {"AC", "AC"}, 2, 2, 0, bar); }, test::ErrorKind::Refusal, 5));
    EXPECT_TRUE(test::RaisesRunError([&] { DoPhyloInfo(Options(1, 2, "JC69"), {"AC", "AC", "A"}, 3, 2, 0, bar); }, test::ErrorKind::Refusal, 5));
}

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

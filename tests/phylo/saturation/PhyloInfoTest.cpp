#include <gtest/gtest.h>

#include "foundation/Host.h"
#include "foundation/Random.h"
#include "phylo/saturation/PhyloInfo.h"
#include "sequence/GenCode.h"
#include "support/QuietProgress.h"
#include "support/RunErrorChecks.h"

namespace korvi::phylo {
namespace {

using QuietBar = test::QuietProgress;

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

}  // namespace
}  // namespace korvi::phylo

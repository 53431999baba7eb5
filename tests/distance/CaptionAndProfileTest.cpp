// Method captions and references, property tables and profiles, and the
// property distances on their worked examples.

#include <gtest/gtest.h>

#include "distance/mAAProperty.h"
#include "distance/mGenDistCaption.h"
#include "distance/mGenDistProp.h"
#include "support/RunErrorChecks.h"

namespace korvi::distance {
namespace {

struct Caption {
    std::string method, ref;
};
// Both strings start empty, so what the tests read is what the call wrote for that model, kind and
// weight.
Caption Text(std::int32_t model, std::int32_t kind, double weight) {
    Caption c;
    GetDistMethodText(model, kind, weight, c.method, c.ref, true);
    return c;
}

const std::string kOwn = "KORVI team. 2013. KORVI: a workbench for molecular sequence analysis and molecular evolution.\r\n";

TEST(Caption, TextsByKindModelAndWeight) {
    EXPECT_EQ(Text(2, 0, 0).method, "(Jukes and Cantor 1969).");
    EXPECT_EQ(Text(5, 0, 0).method, "(Felsenstein 2004, pp. 200-201)");  // no full stop without alpha, as TN93
    EXPECT_EQ(Text(5, 0, 0.5).method, "(Felsenstein 2004, pp. 200-201), and the shape parameter alpha equal to 0.5.");
    // The alpha clause is added only for a weight above 0; both 0 and -1 leave the bare citation.
    EXPECT_EQ(Text(6, 0, 0).method, "(Tamura and Nei 1993)");
    EXPECT_EQ(Text(6, 0, -1).method, "(Tamura and Nei 1993)");
    EXPECT_EQ(Text(6, 0, 1.25).method, "(Tamura and Nei 1993), and the shape parameter alpha equal to 1.25.");
    // The same model number means another method under another kind, and the weight changes its
    // meaning too: for kind 2 it is the Ka/Ks weight, not alpha.
    EXPECT_EQ(Text(2, 2, 0.5).method, "(Li 1993; Pamilo and Bianchi 1993), with  Ka/Ks weight = 0.5.");
    // rfind with position 0 can match only at the start, so this checks how the text begins
    // without fixing the rest.
    EXPECT_EQ(Text(3, 1, 0).method.rfind("(Lockhart et al. 1994), with indel-containing sites were included", 0), 0u);
    EXPECT_EQ(Text(3, 0, 0).method, "(Kimura 1980).");
    EXPECT_EQ(Text(4, 2, 0).method.rfind("(Lake 1994), with, indel-containing", 0), 0u);
    // Every entry ends its line; the own reference comes last.
    const Caption gtr = Text(7, 0, 0);
    EXPECT_EQ(gtr.method, "(Lanave et al. 1984; Felsenstein 2004, pp. 204-205).");
    EXPECT_EQ(gtr.ref.rfind("Lanave, C.", 0), 0u);
    EXPECT_NE(gtr.ref.find("\r\nFelsenstein, J. 2004."), std::string::npos);
    EXPECT_EQ(gtr.ref.substr(gtr.ref.size() - kOwn.size()), kOwn);
    // Models without an entry keep what the caller passed.
    for (auto [model, kind] : {std::pair{0, 0}, {1, 0}, {14, 0}, {0, 1}, {1, 1}, {7, 1}, {5, 2}}) {
        std::string method = "kept", ref;
        GetDistMethodText(model, kind, 0.5, method, ref, true);
        EXPECT_EQ(method, "kept");
        EXPECT_EQ(ref, kOwn);
    }
}

TEST(AAProperty, IndexTableAndProfile) {
    EXPECT_EQ(GetAAPropIndex("HelixIndex"), 14);
    EXPECT_EQ(GetAAPropIndex("TurnIndex"), 16);
    EXPECT_EQ(GetAAPropIndex("Volume"), 2);
    EXPECT_EQ(GetAAPropIndex("Hydro"), 8);
    EXPECT_EQ(GetAAPropIndex("IsoPoint"), 9);
    // An unknown name gives 0, which no listed property uses. VolPolReq is among them because it
    // names a combined model, which GetPairAAMultiPropDist takes by name.
    for (const char* other : {"volumeG74", "", "VolPolReq"}) EXPECT_EQ(GetAAPropIndex(other), 0);
    const auto volume = GetAAPropTable(2);
    EXPECT_EQ(volume[14], 32.5);
    EXPECT_EQ(volume[20], 55);
    EXPECT_EQ(volume[21], 84);
    EXPECT_EQ(GetAAPropTable(8)[20], -3.5);
    EXPECT_EQ(GetAAPropTable(8)[21], -3.5);
    // One past 16, the highest index looked up above, has to raise an error.
    EXPECT_TRUE_ERROR(GetAAPropTable(17));
    numeric::Matrix profile(6, 1, -1.0);
    std::vector<std::int32_t> sites;
    GetAAPropProfile({"AC-X*c"}, 6, 1, 2, profile, sites);
    // Only A and C have values. The gap, X, the star and the lower-case c read -1, yet their sites
    // are still listed, counted from 1.
    const std::vector<double> expected{31, 55, -1, -1, -1, -1};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(profile(k, 0), expected[k]);
    EXPECT_EQ(sites, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
}

TEST(AAPropDist, WorkedExamplesAndFlatProfiles) {
    double d = 0;
    GetPairAAPropDist("ARND", "NDAR", d, 4, 2);
    // One minus the correlation of the two profiles. The volumes 31, 124, 56, 54 against 56, 54,
    // 31, 124 have mean 66.25, products summing to -692.25 and squares to 4832.75, so the distance
    // is 1 + 0.1432.
    EXPECT_NEAR(d, 1.1432, 1e-4);
    GetPairAAPropDist("ARND", "NDAR", d, 4, 7);
    EXPECT_NEAR(d, 1.3011, 1e-4);
    GetPairAAMultiPropDist("ARND", "NDAR", d, 4, "VolPolReq");
    EXPECT_NEAR(d, 1.2222, 1e-4);
    // Identical sequences 0, mirrored profiles 2, a flat profile 1 in the pair
    // and in the all-pairs routine alike.
    GetPairAAPropDist("ARNDCQ", "ARNDCQ", d, 6, 8);
    EXPECT_NEAR(d, 0, 1e-12);
    // A row of equal values has no spread, so its correlation would be 0/0; both pairs with the
    // first sequence take 1, and the last two sequences, being the same, give 0.
    const auto packed = AAPropDistMatrix({"AAAAA", "ARNDC", "ARNDC"}, 3, 5, 11);
    EXPECT_EQ(packed, (std::vector<double>{1, 1, 0}));
    GetPairAAPropDist("AAAAA", "ARNDC", d, 5, 11);
    EXPECT_EQ(d, 1);
    // B and Z take the means of their pairs under a combined model.
    double withB = 0, withD = 0;
    GetPairAAMultiPropDist("BRAE", "NRAE", withB, 4, "CVP");
    GetPairAAMultiPropDist("XRAE", "NRAE", withD, 4, "CVP");
    // If B were passed over like X, both calls would compare the same three residues and agree.
    EXPECT_NE(withB, withD);
    EXPECT_TRUE_ERROR(GetPairAAMultiPropDist("ARND", "NDAR", d, 4, "Other"));
}

}  // namespace
}  // namespace korvi::distance

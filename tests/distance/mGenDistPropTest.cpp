// The property distances of amino-acid sequences on their worked examples
// and on flat profiles.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "distance/mGenDistProp.h"
#include "support/RunErrorChecks.h"

namespace korvi::distance {
namespace {

TEST(AAPropDist, WorkedExamplesAndFlatProfiles) {
    double d = 0;
    GetPairAAPropDist("ARND", "NDAR", d, 4, 2);
    EXPECT_NEAR(d, 1.1432, 1e-4);
    GetPairAAPropDist("ARND", "NDAR", d, 4, 7);
    EXPECT_NEAR(d, 1.3011, 1e-4);
    GetPairAAMultiPropDist("ARND", "NDAR", d, 4, "VolPolReq");
    EXPECT_NEAR(d, 1.2222, 1e-4);
    // Identical sequences 0, mirrored profiles 2, a flat profile 1 in the pair
    // and in the all-pairs routine alike.
    GetPairAAPropDist("ARNDCQ", "ARNDCQ", d, 6, 8);
    EXPECT_NEAR(d, 0, 1e-12);
    const auto packed = AAPropDistMatrix({"AAAAA", "ARNDC", "ARNDC"}, 3, 5, 11);
    EXPECT_EQ(packed, (std::vector<double>{1, 1, 0}));
    GetPairAAPropDist("AAAAA", "ARNDC", d, 5, 11);
    EXPECT_EQ(d, 1);
    // B and Z take the means of their pairs under a combined model.
    double withB = 0, withD = 0;
    GetPairAAMultiPropDist("BRAE", "NRAE", withB, 4, "CVP");
    GetPairAAMultiPropDist("XRAE", "NRAE", withD, 4, "CVP");
    EXPECT_NE(withB, withD);
    EXPECT_TRUE_ERROR(GetPairAAMultiPropDist("ARND", "NDAR", d, 4, "Other"));
}

}  // namespace
}  // namespace korvi::distance

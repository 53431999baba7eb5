// The amino-acid property table and a sequence's property profile.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "distance/mAAProperty.h"
#include "support/RunErrorChecks.h"

namespace korvi::distance {
namespace {

// Indexes are paired with tables here: Volume resolves to 2, so the profile call with property 2
// must give the same figures as that table's residues.
TEST(AAProperty, IndexTableAndProfile) {
    EXPECT_EQ(GetAAPropIndex("HelixIndex"), 14);
    EXPECT_EQ(GetAAPropIndex("TurnIndex"), 16);
    EXPECT_EQ(GetAAPropIndex("Volume"), 2);
    EXPECT_EQ(GetAAPropIndex("Hydro"), 8);
    EXPECT_EQ(GetAAPropIndex("IsoPoint"), 9);
    // A name the lookup does not know gives 0 rather than an error, so callers must test for 0
    // themselves.
    for (const char* other : {"volumeG74", "", "VolPolReq"}) EXPECT_EQ(GetAAPropIndex(other), 0);
    const auto volume = GetAAPropTable(2);
    EXPECT_EQ(volume[14], 32.5);
    EXPECT_EQ(volume[20], 55);
    EXPECT_EQ(volume[21], 84);
    EXPECT_EQ(GetAAPropTable(8)[20], -3.5);
    EXPECT_EQ(GetAAPropTable(8)[21], -3.5);
    EXPECT_TRUE_ERROR(GetAAPropTable(17));
    // Cells start at -1. Afterwards only A and C hold values; the gap, X, asterisk and lower-case
    // c read -1, yet sites lists all six positions.
    numeric::Matrix profile(6, 1, -1.0);
    std::vector<std::int32_t> sites;
    GetAAPropProfile({"AC-X*c"}, 6, 1, 2, profile, sites);
    const std::vector<double> expected{31, 55, -1, -1, -1, -1};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(profile(k, 0), expected[k]);
    EXPECT_EQ(sites, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
}

}  // namespace
}  // namespace korvi::distance

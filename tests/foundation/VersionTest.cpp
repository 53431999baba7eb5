/*
 * Checks that version text comes out as three plain numbers.
 */
#include <gtest/gtest.h>

#include "foundation/Version.h"

namespace korvi {
namespace {

TEST(Version, LabelHasPlainNumbers) {
    EXPECT_EQ(VersionLabel("1.0.1"), "Version 1.0.1");
    EXPECT_EQ(VersionLabel("01.00.010"), "Version 1.0.10");
    EXPECT_EQ(VersionLabel("2"), "Version 2.0.0");
    // A part that is no number counts as 0, and a fourth part is dropped.
    EXPECT_EQ(VersionNumbers("1.x.3.4"), "1.0.3");
}

TEST(Version, ThisBuildIsOnePointZeroPointOne) { EXPECT_EQ(VersionNumbers(kKorviVersion), "1.0.1"); }

}  // namespace
}  // namespace korvi

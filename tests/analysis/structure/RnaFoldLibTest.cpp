// The folding library's entry points: a length past the text, a temperature
// that is no number or a sequence too long is reported as a failure, never a
// crash; the suboptimal structures fill the buffer they are given.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/structure/RnaFoldLib.h"

namespace korvi::analysis::structure {
namespace {

TEST(RnaFoldLib, EntryPointsReportFailureInsteadOfCrashing) {
    std::string structure;
    double energy = 0;
    EXPECT_EQ(fold1(0, 0, 1, "GGGAAACCC", 9, 37, structure, energy), 1);
    EXPECT_EQ(structure.size(), 9u);
    EXPECT_EQ(fold1(0, 0, 1, "GGGAAACCC", 12, 37, structure, energy), 0);  // longer than the text
    EXPECT_EQ(fold1(0, 0, 1, "GGGAAACCC", 9, std::nan(""), structure, energy), 0);
    EXPECT_EQ(fold1(0, 0, 0, std::string(kMaxFoldLength + 1, 'G'), kMaxFoldLength + 1, 37, structure, energy), 0);
    EXPECT_EQ(EnergyOfStruct("GGGAAACCC", 37, "((((.))))", energy), 0);
    std::int32_t count = 0;
    std::vector<double> energies;
    std::string buffer;
    ASSERT_EQ(getSubOpt("GGGGAAACCCCAUAGGGAAACCCUA", structure, 50, 25, 37, 128, count, energies, buffer), 1);
    ASSERT_GE(count, 1);
    EXPECT_EQ(buffer.size(), static_cast<std::size_t>(count) * 25);
    EXPECT_EQ(buffer.substr(0, 25), structure);
    EXPECT_EQ(energies.size(), 128u);
}

}  // namespace
}  // namespace korvi::analysis::structure

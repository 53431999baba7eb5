// The pace that scales the tests' few bounds in time: a machine slower than
// the reference lengthens them in proportion, and no machine shortens them.

#include <gtest/gtest.h>

#include "support/MachinePace.h"

namespace korvi::test {
namespace {

TEST(MachinePace, ScalesASlowerMachineAndNeverReadsBelowOne) {
    struct Case {
        double seconds;
        double pace;
    };
    const double reference = 0.045;
    for (const Case& c : {Case{0.001, 1}, Case{0.02, 1}, Case{reference, 1}, Case{0.09, 2}, Case{0.1575, 3.5}})
        EXPECT_DOUBLE_EQ(PaceOf(c.seconds, reference), c.pace) << c.seconds << " s against " << reference << " s";
    EXPECT_GE(MachinePace(), 1.0);
}

}  // namespace
}  // namespace korvi::test

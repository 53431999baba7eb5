// Brent's minimiser: a parabolic step lands on the vertex.

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>
#include <sstream>

#include "numeric/BrentMinimize.h"

namespace korvi::numeric {
namespace {

// The step of the invariant-site search. f(t) = (t - 3)^2 through t = 0, 1, 2:
// the parabola is f itself, and the step from x = 0 (w = 1, v = 2) lands on
// its minimum.
TEST(BrentMinimize, ParabolicStepLandsOnTheVertex) {
    const auto f = [](double t) { return (t - 3) * (t - 3); };
    const ParabolicStep step = ParabolaThrough(0, f(0), 1, f(1), 2, f(2));
    ASSERT_GT(step.q, 0);
    EXPECT_DOUBLE_EQ(0 + step.p / step.q, 3.0);
}

}  // namespace
}  // namespace korvi::numeric

// The function evaluator chosen by number: the log gamma for 0, 0 for any
// other, and the error where gamma is not positive.

#include <gtest/gtest.h>

#include <cmath>

#include "numeric/clsFunc.h"
#include "support/RunErrorChecks.h"

namespace korvi::numeric {
namespace {

TEST(clsFunc, LogGammaOnly) {
    const clsFunc f;
    EXPECT_NEAR(f.FUNC(1, 0), 0, 1e-11);
    EXPECT_NEAR(f.FUNC(2, 0), 0, 1e-11);
    EXPECT_NEAR(f.FUNC(0.5, 0), 0.5723649429247001, 1e-12);
    EXPECT_EQ(f.FUNC(3.7, 1), 0);
    EXPECT_TRUE_ERROR(f.FUNC(-0.5, 0));
}

}  // namespace
}  // namespace korvi::numeric

#pragma once
// Small helpers of the saturation tests.

#include "foundation/Host.h"

namespace korvi::phylo::testing {

// A progress bar that keeps the top of the range it was given.
struct CountingBar : ProgressSink {
    void setRange(double, double maximum) override { max = maximum; }
    void setValue(double) override {}
    double max = 0;
};

}  // namespace korvi::phylo::testing

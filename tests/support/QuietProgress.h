#pragma once
// A progress bar that shows nothing and never asks to stop, for the calls
// that take one.

#include "foundation/Host.h"

namespace korvi::test {

struct QuietProgress : ProgressSink {
    void setRange(double, double) override {}
    void setValue(double) override {}
};

}  // namespace korvi::test

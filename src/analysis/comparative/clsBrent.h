#pragma once
// The test function of the one-dimensional minimisers: x^2 - x, whose
// minimum -0.25 lies at x = 0.5.

namespace korvi::analysis::comparative {

class clsBrent {
public:
    double ReturnValue(double x) const { return x * x - x; }
};

}  // namespace korvi::analysis::comparative

#pragma once
// The classic test objective of a downhill-simplex minimiser: 0.6 - J0(r)
// with r the squared distance of the point from (0.5, 0.6, 0.7), smallest
// (about -0.4) at that point; and the rational approximation of the Bessel
// function J0 it is built on (within about 5e-9 of J0).

#include <cstdint>
#include <vector>

namespace korvi::analysis::comparative {

class clsAmoebaF {
public:
    // The point's coordinates are x[1], x[2], x[3] (x[0] is not read); the
    // number of dimensions is not used.
    double AMOEB(const std::vector<double>& x, std::int32_t dimensions) const;
    double BESSJ0(double x) const;
};

}  // namespace korvi::analysis::comparative

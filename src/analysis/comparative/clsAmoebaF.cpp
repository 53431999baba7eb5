/*
 * Computes a three-variable objective for a minimiser by reducing the point to one number, which
 * AMOEB passes to BESSJ0; neither method keeps state between calls.
 */
#include "analysis/comparative/clsAmoebaF.h"

#include <cmath>

#include "foundation/RaiseError.h"

namespace korvi::analysis::comparative {

double clsAmoebaF::AMOEB(const std::vector<double>& x, std::int32_t /*dimensions*/) const {
    // Index 0 is unused, so three coordinates need at least four elements.
    if (x.size() < 4) RaiseError(errnum::SubscriptOutOfRange, "AMOEB");
    const double r = (x[1] - 0.5) * (x[1] - 0.5) + (x[2] - 0.6) * (x[2] - 0.6) + (x[3] - 0.7) * (x[3] - 0.7);
    return 0.6 - BESSJ0(r);
}

double clsAmoebaF::BESSJ0(double x) const {
    const double a = std::fabs(x);
    // The switch between the two forms is taken in single precision, as the
    // coefficients were fitted.
    if (static_cast<float>(a) < 8.0f) {
        const double y = x * x;
        const double num =
            57568490574.0 +
            y * (-13362590354.0 + y * (651619640.7 + y * (-11214424.18 + y * (77392.33017 + y * (-184.9052456)))));
        const double den =
            57568490411.0 + y * (1029532985.0 + y * (9494680.718 + y * (59272.64853 + y * (267.8532712 + y))));
        return num / den;
    }
    // Here a is about 8 or more, so z is at most about 1 and the polynomials in its square stay
    // near their constant terms. An argument of 0, which would divide by zero here, has already
    // returned through the first form.
    const double z = 8.0 / a;
    const double y = z * z;
    const double t = a - 0.785398164;
    const double p =
        1.0 + y * (-0.001098628627 + y * (0.00002734510407 + y * (-0.000002073370639 + y * 0.0000002093887211)));
    const double q = -0.01562499995 +
                     y * (0.0001430488765 + y * (-0.000006911147651 + y * (0.0000007621095161 - y * 0.0000000934945152)));
    return std::sqrt(0.636619772 / a) * (std::cos(t) * p - z * std::sin(t) * q);
}

}  // namespace korvi::analysis::comparative

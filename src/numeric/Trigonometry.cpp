/*
 * Computes the inverse cosine from the arctangent, as pi/2 - atan(x / sqrt(1 - x * x)), with pi/2
 * obtained as 2 atan(1).
 */
#include "numeric/Trigonometry.h"

#include <cmath>

#include "foundation/RaiseError.h"

namespace korvi::numeric {

double ArcCos(double x) {
    const double radicand = 1.0 - x * x;
    // NaN fails each comparison, so it needs its own test.
    if (radicand < 0.0 || std::isnan(x)) RaiseError(errnum::InvalidCall, "ArcCos");
    if (radicand == 0.0) RaiseError(errnum::DivisionByZero, "ArcCos");
    return std::atan(-x / std::sqrt(radicand)) + 2.0 * std::atan(1.0);
}

}  // namespace korvi::numeric

/*
 * Computes base-10 and base-2 logarithms by change of base, dividing a checked natural logarithm
 * by ln 10 or ln 2.
 */
#include "numeric/MathOnly.h"

#include <cmath>

#include "foundation/RaiseError.h"

namespace korvi::numeric {

namespace {
double checkedLog(double x, const char* source) {
    // The negated test rejects NaN as well.
    if (!(x > 0.0)) RaiseError(errnum::InvalidCall, source);
    return std::log(x);
}
}  // namespace

double Log10(double x) { return checkedLog(x, "Log10") / std::log(10.0); }

double Log2(double x) { return checkedLog(x, "Log2") / std::log(2.0); }

}  // namespace korvi::numeric

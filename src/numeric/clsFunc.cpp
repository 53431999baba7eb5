#include "numeric/clsFunc.h"

#include <cmath>

#include "foundation/RaiseError.h"

namespace korvi::numeric {

double clsFunc::FUNC(double x, short FuncID) const {
    if (FuncID != 0) return 0;
    // The shifted series takes the logarithm of x(x+1)(x+2)(x+3)(x+4) and of
    // x + 5: it fails wherever either is not positive.
    const double product = x * (x + 1) * (x + 2) * (x + 3) * (x + 4);
    if (!(product > 0) || !(x + 5 > 0)) RaiseError(errnum::InvalidCall, "clsFunc");
    return std::lgamma(x);
}

}  // namespace korvi::numeric

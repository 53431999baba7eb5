#include "calc/CalcMath.h"

#include <cmath>
#include <limits>

#include "foundation/RaiseError.h"

namespace korvi::calc {

double Checked(double value) {
    if (std::isnan(value)) RaiseError(errnum::InvalidCall, "cCalc");
    if (std::isinf(value)) RaiseError(errnum::Overflow, "cCalc");
    return value;
}

std::int32_t ToInt32(double value) {
    const double rounded = std::nearbyint(Checked(value));
    if (rounded < std::numeric_limits<std::int32_t>::min() || rounded > std::numeric_limits<std::int32_t>::max())
        RaiseError(errnum::Overflow, "cCalc");
    return static_cast<std::int32_t>(rounded);
}

double Power(double a, double b) {
    if (a == 0 && b < 0) RaiseError(errnum::DivisionByZero, "cCalc");
    return Checked(std::pow(a, b));
}

double Factorial(double value) {
    const double n = std::nearbyint(Checked(value));
    if (n > std::numeric_limits<std::int16_t>::max() || n < std::numeric_limits<std::int16_t>::min())
        RaiseError(errnum::Overflow, "cCalc");
    std::int32_t product = 1;
    for (int i = 2; i <= static_cast<int>(n); ++i)
        if (__builtin_mul_overflow(product, i, &product)) RaiseError(errnum::Overflow, "cCalc");
    return product;
}

double Divide(double numerator, double denominator) {
    if (denominator == 0) RaiseError(errnum::DivisionByZero, "cCalc");
    return Checked(numerator / denominator);
}

double Ln(double x) {
    if (!(x > 0)) RaiseError(errnum::InvalidCall, "cCalc");
    return Checked(std::log(x));
}

double SquareRoot(double x) {
    if (x < 0) RaiseError(errnum::InvalidCall, "cCalc");
    return Checked(std::sqrt(x));
}

double Sign(double x) { return x > 0 ? 1 : x < 0 ? -1 : 0; }

}  // namespace korvi::calc

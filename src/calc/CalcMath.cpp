/*
 * Wraps the floating-point operations that can fail, so that cCalc gets either a finite number or
 * a refusal naming the fault. The functions test the inputs whose fault deserves its own message
 * first, and pass computed results through Checked, which catches what is left. Nothing here keeps
 * state, so the order of calls does not matter.
 */
#include "calc/CalcMath.h"

#include <cmath>
#include <limits>

#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"

namespace korvi::calc {

namespace {

// Every fault of the arithmetic comes from what the user typed on the line,
// so each is refused with what failed in it, never shown as an unexpected
// error.
[[noreturn]] void RefuseArithmetic(int number, const std::string& sentence) { Refuse(number, "cCalc", sentence); }

}  // namespace

double Checked(double value) {
    if (std::isnan(value))
        RefuseArithmetic(errnum::InvalidCall,
                         "A step of the line has no numeric result (infinity minus infinity, say); check the "
                         "values the line's operators and functions are given.");
    if (std::isinf(value))
        RefuseArithmetic(errnum::Overflow,
                         "A result of the line is beyond the range of a double (about 1.8E+308).");
    return value;
}

// The range is tested after rounding and before the cast, because casting a double outside the
// 32-bit range is undefined. 2147483647.4 rounds to 2147483647 and passes; 2147483647.5 is a tie
// that goes to the even 2147483648 and is refused.
std::int32_t ToInt32(double value) {
    const double rounded = std::nearbyint(Checked(value));
    if (rounded < std::numeric_limits<std::int32_t>::min() || rounded > std::numeric_limits<std::int32_t>::max())
        RefuseArithmetic(errnum::Overflow, "The whole-number operators take values from -2147483648 to 2147483647; " +
                                               PlainNumberText(value) + " is beyond them.");
    return static_cast<std::int32_t>(rounded);
}

// Both tests must come before std::pow: it would give infinity for 0^-1, which Checked would
// report as an overflow, and NaN for (-8)^0.5, which would get the general message.
double Power(double a, double b) {
    if (a == 0 && b < 0)
        RefuseArithmetic(errnum::DivisionByZero,
                         "0 raised to the negative power " + PlainNumberText(b) + " divides by zero.");
    if (a < 0 && b != std::trunc(b))
        RefuseArithmetic(errnum::InvalidCall, "The negative number " + PlainNumberText(a) +
                                                  " has no real power " + PlainNumberText(b) + ".");
    return Checked(std::pow(a, b));
}

double Factorial(double value) {
    const double n = std::nearbyint(Checked(value));
    // Factorials are 32-bit whole numbers: 13! is beyond them.
    if (n > 12 || n < std::numeric_limits<std::int16_t>::min())
        RefuseArithmetic(errnum::Overflow, "The factorial of " + PlainNumberText(value) +
                                               " is beyond the calculator's whole numbers, which take factorials of "
                                               "-32768 to 12.");
    // The loop starts at 2, so 1, 0 and negative values leave the product at 1. For 3.5, n is 4
    // and the product runs 2, 6, 24. The largest case, 12!, is 479001600 and fits.
    std::int32_t product = 1;
    for (int i = 2; i <= static_cast<int>(n); ++i) product *= i;
    return product;
}

double Divide(double numerator, double denominator) {
    // Tested first so that 0/0 is also named a division by zero; the quotient itself would be NaN.
    if (denominator == 0)
        RefuseArithmetic(errnum::DivisionByZero,
                         "A built-in function of the line divides by zero at the value it is given.");
    return Checked(numerator / denominator);
}

double Ln(double x) {
    // Written as a negation so that NaN is refused here as well; x <= 0 would be false for it.
    if (!(x > 0))
        RefuseArithmetic(errnum::InvalidCall,
                         "The logarithm of " + PlainNumberText(x) + " is undefined: it takes numbers above 0.");
    return Checked(std::log(x));
}

double SquareRoot(double x) {
    // NaN passes this test, but its root is NaN again and Checked refuses it.
    if (x < 0)
        RefuseArithmetic(errnum::InvalidCall,
                         "The square root of " + PlainNumberText(x) + " is undefined: it takes numbers of 0 or more.");
    return Checked(std::sqrt(x));
}

double Sign(double x) { return x > 0 ? 1 : x < 0 ? -1 : 0; }

}  // namespace korvi::calc

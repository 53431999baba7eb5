#pragma once
// The calculator's arithmetic in double precision, with the faults that the
// floating-point unit would pass over silently turned into refusals of the
// line, each saying what failed: a result beyond the range of a double is an
// overflow (6), a result that is no number is an invalid call (5), a division
// by zero inside a built-in function is error 11.

#include <cstdint>

namespace korvi::calc {

// The value itself, or the refusal of an infinite or undefined result.
double Checked(double value);

// Rounded to the nearest 32-bit integer, halves to the even one (6.5 gives 6,
// 7.5 gives 8); a value outside the 32-bit range is an overflow.
std::int32_t ToInt32(double value);

// a to the power b; 0 to a negative power is a division by zero, a negative
// base with a fractional power an invalid call.
double Power(double a, double b);

// 1 x 2 x ... x n for n = the value rounded (1 below 1), in 32-bit integers:
// 13! and beyond, and values below -32768, overflow.
double Factorial(double value);

// Quotient, natural logarithm and square root of the built-in functions.
double Divide(double numerator, double denominator);
double Ln(double x);
double SquareRoot(double x);
// -1, 0 or 1.
double Sign(double x);

}  // namespace korvi::calc

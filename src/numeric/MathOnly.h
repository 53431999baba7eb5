#pragma once
// Logarithms to bases 10 and 2. Zero or a negative argument raises the
// arithmetic run-time error (5, invalid argument) instead of returning NaN.

namespace korvi::numeric {

double Log10(double x);
double Log2(double x);

}  // namespace korvi::numeric

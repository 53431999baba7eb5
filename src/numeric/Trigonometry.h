#pragma once
// Inverse trigonometric functions.

namespace korvi::numeric {

// The inverse cosine in (0, pi) for -1 < x < 1. x = -1 or 1 raises the
// division-by-zero error (11), |x| > 1 the invalid-argument error (5).
double ArcCos(double x);

}  // namespace korvi::numeric

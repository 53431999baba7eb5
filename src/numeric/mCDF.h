#pragma once
// Inverse distribution functions.

namespace korvi::numeric {

// The F value with df1 and df2 degrees of freedom whose upper-tail
// probability is p (0 < p < 1). Degrees of freedom below 1 or p outside
// (0, 1) raise error 1 from "InverseCDF".
double InverseCDF(double p, int df1, int df2);

}  // namespace korvi::numeric

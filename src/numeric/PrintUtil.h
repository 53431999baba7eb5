#pragma once
// Moments of a sample for the descriptive reports.

#include <vector>

namespace korvi::numeric {

// Mean and sample standard deviation of x[0..n-1], and for n > 3 with a
// non-zero variance the bias-corrected skewness and excess kurtosis (true);
// otherwise skewness and kurtosis are 0 (false). n < 2 raises the division
// error.
bool DescriptiveMoments(const std::vector<double>& x, int n, double& mean, double& sd, double& skewness,
                        double& kurtosis);

}  // namespace korvi::numeric

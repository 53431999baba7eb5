/*
 * Finds the mean in one pass and the power sums of the deviations from it in a second, then scales
 * those sums into standard deviation, skewness and kurtosis.
 */
#include "numeric/PrintUtil.h"

#include <cmath>

#include "foundation/RaiseError.h"
#include "stats/StatDescriptive.h"

namespace korvi::numeric {

bool DescriptiveMoments(const std::vector<double>& x, int n, double& mean, double& sd, double& skewness,
                        double& kurtosis) {
    if (n > static_cast<int>(x.size())) RaiseError(errnum::SubscriptOutOfRange, "DescriptiveMoments");
    double sum = 0;
    for (int i = 0; i < n; ++i) sum += x[i];
    mean = stats::DivideOrRaise(sum, n, "DescriptiveMoments");
    double s2 = 0, s3 = 0, s4 = 0;
    for (int i = 0; i < n; ++i) {
        const double d = x[i] - mean;
        s2 += d * d;
        s3 += d * d * d;
        s4 += d * d * d * d;
    }
    const double variance = stats::DivideOrRaise(s2, n - 1.0, "DescriptiveMoments");
    sd = std::sqrt(variance);
    skewness = 0;
    kurtosis = 0;
    // n = 3 would make the factor N - 3 below zero, and a constant sample would divide by a zero
    // sd.
    if (n <= 3 || variance == 0) return false;
    // In doubles: the products overflow 32 bits from n = 46341 on.
    const double N = n;
    // For {1, 2, 3, 4} s3 is 0, so the skewness is 0; s4 = 10.25 gives a kurtosis of 12.3 - 13.5 =
    // -1.2.
    skewness = N / ((N - 1) * (N - 2)) * s3 / (sd * sd * sd);
    kurtosis = N * (N + 1) / ((N - 1) * (N - 2) * (N - 3)) * s4 / (variance * variance) -
               3 * (N - 1) * (N - 1) / ((N - 2) * (N - 3));
    return true;
}

}  // namespace korvi::numeric

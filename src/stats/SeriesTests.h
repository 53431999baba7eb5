#pragma once
// Smoothing of profiles along a sequence and the Wald-Wolfowitz runs test.
// No state; failures reach the caller as run-time errors.

#include <cmath>
#include <limits>
#include <vector>

#include "foundation/RaiseError.h"

namespace korvi::stats {

// y[i] = the sum of the W values of the window i - W/2 .. i + W - 1 - W/2
// (centred for odd W, one more back than forward for even W) divided by W.
// Outside the series a position adds x[0] or x[n-1] with pad, nothing
// without it (so the unpadded ends lean towards 0). y is re-created with n
// values. W = 0 raises the division error.
void MovingAverage(const std::vector<double>& x, std::vector<double>& y, double n, double W, bool pad);

// values[i] and sites[i] (i = 0..n-W) become the means of the runs of W
// values from i; a site mean is rounded to the nearest whole number, halves
// to the even one, and must fit the site type (16 bits for short; else the
// overflow error). Both arrays are then shortened to n - W + 1 values.
// W < 1 or W > n raises error 9.
template <typename Site>
void SlidingMeanPair(std::vector<double>& values, std::vector<Site>& sites, int n, int W) {
    if (W < 1 || W > n || static_cast<std::size_t>(n) > values.size() || static_cast<std::size_t>(n) > sites.size())
        RaiseError(errnum::SubscriptOutOfRange, "SlidingMeanPair");
    for (int i = 0; i + W <= n; ++i) {
        double sum = 0, siteSum = 0;
        for (int j = i; j < i + W; ++j) {
            sum += values[j];
            siteSum += sites[j];
        }
        const double site = std::nearbyint(siteSum / W);
        if (site > std::numeric_limits<Site>::max() || site < std::numeric_limits<Site>::min())
            RaiseError(errnum::Overflow, "SlidingMeanPair");
        values[i] = sum / W;
        sites[i] = static_cast<Site>(site);
    }
    values.resize(n - W + 1);
    sites.resize(n - W + 1);
}

// The normal approximation of the runs test for n1 ones, n2 zeros and R runs:
// the expected number of runs, its standard deviation, z = (R - E) / S and
// the one-tailed P of |z|. A series of one kind of value (S = 0) raises the
// division error.
void RunsTestZ(int n1, int n2, int R, double& expected, double& sd, double& z, double& P);

// Counts the ones, zeros and runs of the 0/1 series and tests them with
// RunsTestZ.
void RunsTest(const std::vector<unsigned char>& series, int& ones, int& zeros, int& runs, double& expected,
              double& sd, double& z, double& P);

}  // namespace korvi::stats

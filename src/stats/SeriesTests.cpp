/*
 * Smooths a numeric series and tests a two-valued one for randomness by its number of runs. The
 * runs test first counts ones, zeros and runs, then passes them to RunsTestZ, which can also be
 * called directly with known counts.
 */
#include "stats/SeriesTests.h"

#include <cmath>

#include "foundation/RaiseError.h"
#include "numeric/StatDistr.h"
#include "stats/StatDescriptive.h"

namespace korvi::stats {

void MovingAverage(const std::vector<double>& x, std::vector<double>& y, double n, double W, bool pad) {
    const long count = std::lround(n), width = std::lround(W);
    if (count < 0 || static_cast<std::size_t>(count) > x.size()) RaiseError(errnum::SubscriptOutOfRange, "MovingAverage");
    if (width == 0) RaiseError(errnum::DivisionByZero, "MovingAverage");
    std::vector<double> result(count);
    // An even width reaches one further back than ahead: width 4 covers i - 2 to i + 1.
    const long h = width / 2;
    for (long i = 0; i < count; ++i) {
        double sum = 0;
        for (long j = i - h; j <= i + width - 1 - h; ++j) {
            if (j < 0) {
                if (pad) sum += x[0];
            } else if (j >= count) {
                if (pad) sum += x[count - 1];
            } else {
                sum += x[j];
            }
        }
        // Divides by the full width even where the window overhangs: 2, 4, 6 with width 3 starts
        // at 8/3 padded, 2 unpadded.
        result[i] = sum / width;
    }
    y = std::move(result);
}

void RunsTestZ(int n1, int n2, int R, double& expected, double& sd, double& z, double& P) {
    const double d = 2.0 * n1 * n2, N = static_cast<double>(n1) + n2;
    const double E = DivideOrRaise(d, N, "RunsTestZ") + 1;
    const double S = std::sqrt(DivideOrRaise(d * (d - N), N * N * (N - 1), "RunsTestZ"));
    const double zz = DivideOrRaise(R - E, S, "RunsTestZ");
    expected = E;
    sd = S;
    z = zz;
    P = numeric::NormalTailProb(zz, true);
}

void RunsTest(const std::vector<unsigned char>& series, int& ones, int& zeros, int& runs, double& expected,
              double& sd, double& z, double& P) {
    const int N = static_cast<int>(series.size());
    int r = N > 0 ? 1 : 0, o = 0;
    for (int i = 0; i < N; ++i) {
        // Elements must be 0 or 1, as their sum is the count of ones.
        o += series[i];
        if (i > 0 && series[i] != series[i - 1]) ++r;
    }
    ones = o;
    zeros = N - o;
    runs = r;
    RunsTestZ(ones, zeros, runs, expected, sd, z, P);
}

}  // namespace korvi::stats

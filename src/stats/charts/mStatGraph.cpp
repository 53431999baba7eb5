/*
 * Computes order statistics of groups stored back to back in one array. BoxPlotStats cuts out each
 * group by its count, hands a copy to BoxStatsOfGroup, which sorts it and reads the values off by
 * position, and then spreads the results over nine parallel arrays.
 */
#include "stats/charts/mStatGraph.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/KoSortRank.h"
#include "foundation/RaiseError.h"

namespace korvi::stats::charts {

namespace {

// The median of a[first .. first + count - 1] of a sorted array.
double MedianOf(const std::vector<double>& a, std::size_t first, std::size_t count) {
    // Needs a count of at least 1. Four values from index 0 give h = 2, the mean of a[1] and a[2].
    const std::size_t h = count / 2;
    return count % 2 == 1 ? a[first + h] : (a[first + h - 1] + a[first + h]) / 2;
}

}  // namespace

BoxStats BoxStatsOfGroup(std::vector<double> a) {
    // NaN compares false with everything, so it has to go before the sort for the order to mean
    // anything.
    a.erase(std::remove_if(a.begin(), a.end(), [](double v) { return std::isnan(v); }), a.end());
    const std::size_t n = a.size();
    if (n == 0) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan, nan, nan, nan, nan, nan, nan, nan};
    }
    QuickSortKeyed(a, 0, static_cast<long>(n) - 1);
    BoxStats s;
    s.minimum = a.front();
    s.maximum = a.back();
    s.median = MedianOf(a, 0, n);
    const std::size_t h = n / 2;
    if (h == 0) {
        s.lowerQuartile = s.upperQuartile = a[0];
    } else {
        // With five values h is 2: the lower half is a[0..1], the upper a[3..4], and a[2] belongs
        // to neither.
        s.lowerQuartile = MedianOf(a, 0, h);
        s.upperQuartile = MedianOf(a, n - h, h);
    }
    // Sixty values give j = 1 and k = 5, so low2 is a[1], high2 a[58], low9 a[5] and high9 a[54].
    // In small groups both offsets are 0 and these values equal the extremes.
    const auto j = static_cast<std::size_t>(std::floor(static_cast<double>(n) * 0.02));
    const auto k = static_cast<std::size_t>(std::floor(static_cast<double>(n) * 0.09));
    s.low2 = a[j];
    s.high2 = a[n - j - 1];
    s.low9 = a[k];
    s.high9 = a[n - k - 1];
    return s;
}

void BoxPlotStats(const std::vector<double>& dataArray, int numX, const std::vector<std::int32_t>& numCase,
                  std::vector<double>& median, std::vector<double>& lowerQuartile, std::vector<double>& upperQuartile,
                  std::vector<double>& low2, std::vector<double>& high2, std::vector<double>& low9,
                  std::vector<double>& high9, std::vector<double>& minimum, std::vector<double>& maximum) {
    if (numX < 0) RaiseError(errnum::InvalidCall, "BoxPlotStats");
    if (static_cast<std::size_t>(numX) > numCase.size()) RaiseError(errnum::SubscriptOutOfRange, "BoxPlotStats");
    std::vector<BoxStats> stats;
    std::size_t position = 0;
    for (int g = 0; g < numX; ++g) {
        if (numCase[g] < 0) RaiseError(errnum::InvalidCall, "BoxPlotStats");
        const auto n = static_cast<std::size_t>(numCase[g]);
        // Checked before the iterators are formed, since a range past the end of the array would
        // be undefined.
        if (position + n > dataArray.size()) RaiseError(errnum::SubscriptOutOfRange, "BoxPlotStats");
        stats.push_back(BoxStatsOfGroup(std::vector<double>(dataArray.begin() + position,
                                                            dataArray.begin() + position + n)));
        position += n;
    }
    // The arrays are filled after all groups have passed the checks, so a bad count leaves the
    // caller's arrays as they were.
    auto fill = [&](std::vector<double>& out, double BoxStats::*field) {
        out.resize(static_cast<std::size_t>(numX));
        for (int g = 0; g < numX; ++g) out[g] = stats[g].*field;
    };
    fill(median, &BoxStats::median);
    fill(lowerQuartile, &BoxStats::lowerQuartile);
    fill(upperQuartile, &BoxStats::upperQuartile);
    fill(low2, &BoxStats::low2);
    fill(high2, &BoxStats::high2);
    fill(low9, &BoxStats::low9);
    fill(high9, &BoxStats::high9);
    fill(minimum, &BoxStats::minimum);
    fill(maximum, &BoxStats::maximum);
}

}  // namespace korvi::stats::charts

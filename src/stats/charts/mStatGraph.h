#pragma once
// Box-and-whisker statistics of groups of observations: the median, the
// quartiles as medians of the lower and upper halves (the median itself left
// out of both halves when the count is odd), the 2 % and 9 % values at both
// ends and the extremes.

#include <cstdint>
#include <vector>

namespace korvi::stats::charts {

struct BoxStats {
    double median = 0, lowerQuartile = 0, upperQuartile = 0;
    double low2 = 0, high2 = 0, low9 = 0, high9 = 0;
    double minimum = 0, maximum = 0;
};

// The statistics of one group. A single observation gives it for all nine
// values; an empty group gives NaN for all nine. NaN observations are left out.
BoxStats BoxStatsOfGroup(std::vector<double> values);

// The groups lie one after the other in dataArray: numCase[0] observations of
// group 0, then numCase[1] of group 1, ... The nine result arrays are resized
// to numX. Counts beyond the data raise error 9, a negative count error 5.
void BoxPlotStats(const std::vector<double>& dataArray, int numX, const std::vector<std::int32_t>& numCase,
                  std::vector<double>& median, std::vector<double>& lowerQuartile, std::vector<double>& upperQuartile,
                  std::vector<double>& low2, std::vector<double>& high2, std::vector<double>& low9,
                  std::vector<double>& high9, std::vector<double>& minimum, std::vector<double>& maximum);

}  // namespace korvi::stats::charts

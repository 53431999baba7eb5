/*
 * Converts a chart request into the argument set of a graph call. It first fixes a point count
 * that the X values and every series can supply, then copies that many points, and finally decides
 * whether the labels name series or points.
 */
#include "stats/charts/ChartRequest.h"

#include <algorithm>

#include "stats/charts/GraphModel.h"
#include "foundation/HostRequests.h"

namespace korvi::stats::charts {

GraphCall GraphCallOfChartRequest(const ChartShowRequest& request) {
    GraphCall call;
    // At least one column is kept even without series, so z has a valid shape with zero rows.
    call.numDV = std::max<int>(1, static_cast<int>(request.series.size()));
    // Five X values with series of 4 and 6 values give 4 points; the surplus is dropped.
    std::size_t count = request.x.empty() && !request.series.empty() ? request.series[0].size() : request.x.size();
    for (const auto& s : request.series) count = std::min(count, s.size());
    if (request.series.empty()) count = 0;
    call.count = static_cast<long>(count);
    call.x.resize(count);
    for (std::size_t i = 0; i < count; ++i) call.x[i] = request.x.empty() ? static_cast<double>(i + 1) : request.x[i];
    call.z.reset(count, static_cast<std::size_t>(call.numDV));
    for (std::size_t j = 0; j < request.series.size(); ++j)
        for (std::size_t i = 0; i < count; ++i) call.z(i, j) = request.series[j][i];
    call.xName = request.xName;
    call.zName = request.yName;
    call.title = request.title;
    call.graphType = request.graphType >= kFirstGraphType && request.graphType <= kLastGraphType ? request.graphType
                                                                                                  : graphtype::Lines;
    // Three series of ten points with three labels get a legend; with three points the same labels
    // go to the points.
    if (!request.seriesNames.empty()) {
        call.legend = request.seriesNames;
    } else if (request.labels.size() == request.series.size() && request.labels.size() != count &&
               request.series.size() > 1) {
        call.legend = request.labels;
    }
    if (!call.legend && request.labels.size() >= count && !request.labels.empty()) call.dataLabels = request.labels;
    call.xAllowNegative = request.xAllowNegative;
    call.zAllowNegative = request.yAllowNegative;
    return call;
}

}  // namespace korvi::stats::charts

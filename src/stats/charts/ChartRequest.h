#pragma once
// Turns a chart request of plain code (the Host's ChartShowRequest) into the
// arguments of the graph window's DrawGraph.

#include <optional>
#include <string>
#include <vector>

#include "foundation/Host.h"
#include "numeric/Matrix.h"

namespace korvi::stats::charts {

struct GraphCall {
    std::vector<double> x;
    numeric::Matrix z;  // (point, series)
    long count = 0;
    int numDV = 1;
    std::string xName, zName, title;
    int graphType = 6;
    std::optional<std::vector<std::string>> legend;
    std::optional<std::vector<std::string>> dataLabels;
    bool xAllowNegative = false, zAllowNegative = false;
};

// The points are those that the X values and every series have (X values
// 1, 2, ... when none are given); a type outside 1..22 draws lines. Labels
// are data labels when there is one per point; a request without series
// names whose labels hold one text per series (and not one per point) names
// the series with them.
GraphCall GraphCallOfChartRequest(const ChartShowRequest& request);

}  // namespace korvi::stats::charts

#pragma once
// Draws a kept graph into the plotting library: one function that maps each
// of the 22 graph types and its style onto plottables, axes and items. The
// graph window calls it for the screen and for every picture; the benchmark
// calls it directly.

#include <functional>
#include <vector>

#include "stats/charts/GraphModel.h"

class QCustomPlot;
class QCPAbstractPlottable;
class QCPLayerable;

namespace korvi::stats::charts {

// The plottables of the series (index = series), for the point report, and
// the painted layers that the next drawing must remove.
struct PlottedGraph {
    std::vector<QCPAbstractPlottable*> series;
    std::vector<QCPLayerable*> ownLayers;
};

// Clears the plot and draws the data with the settings. boxGroups, when not
// empty, are the groups of a box plot (one box each) in place of the series.
PlottedGraph PlotGraph(QCustomPlot& plot, const GraphData& data, const GraphSettings& settings,
                       const std::vector<std::vector<double>>& boxGroups,
                       const std::vector<QCPLayerable*>& previousLayers);

}  // namespace korvi::stats::charts

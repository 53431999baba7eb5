#include <gtest/gtest.h>

#include "stats/charts/ChartRequest.h"
#include "foundation/HostRequests.h"

namespace korvi::stats::charts {
namespace {

TEST(ChartRequest, SeriesLabelsAndPointsBecomeTheGraphCall) {
    ChartShowRequest r;
    r.graphType = 9;
    r.x = {1, 2, 3, 4};
    r.series = {{1, 2, 3, 4}, {5, 6, 7}};  // the shorter series decides the points
    r.labels = {"Y", "PredY"};             // one text per series: the legend
    const GraphCall call = GraphCallOfChartRequest(r);
    EXPECT_EQ(call.count, 3);
    EXPECT_EQ(call.numDV, 2);
    EXPECT_EQ(call.z(2, 1), 7);
    ASSERT_TRUE(call.legend);
    EXPECT_EQ(*call.legend, r.labels);
    EXPECT_FALSE(call.dataLabels);

    ChartShowRequest points;
    points.series = {{3, 4}};
    points.labels = {"a", "b"};  // one text per point: data labels
    points.graphType = 0;
    const GraphCall p = GraphCallOfChartRequest(points);
    EXPECT_EQ(p.x, (std::vector<double>{1, 2}));  // no X values: 1, 2, ...
    EXPECT_EQ(p.graphType, 6);
    ASSERT_TRUE(p.dataLabels);
    EXPECT_FALSE(p.legend);

    ChartShowRequest empty;
    EXPECT_EQ(GraphCallOfChartRequest(empty).count, 0);
    EXPECT_EQ(GraphCallOfChartRequest(empty).numDV, 1);
}

}  // namespace
}  // namespace korvi::stats::charts

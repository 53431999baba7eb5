// The 3-D scatter's projection: the box stays inside the unit square, and
// higher values are drawn higher.

#include <gtest/gtest.h>

#include <cmath>

#include "stats/charts/Scatter3D.h"

namespace korvi::stats::charts {
namespace {

TEST(Scatter3D, ProjectionKeepsTheBoxInsideTheUnitSquare) {
    const Range3D r = RangeOfPoints({0, 10}, {-5, 5}, {1, 1});
    EXPECT_EQ(r.minZ, 0.5);
    EXPECT_EQ(r.maxZ, 1.5);
    const Projection3D p(r);
    for (const Point2D& c : p.BoxCorners()) {
        EXPECT_LE(std::fabs(c.x), 1.0);
        EXPECT_LE(std::fabs(c.y), 1.0);
    }
    // Higher values are drawn higher.
    EXPECT_GT(p.Project(5, 5, 1).y, p.Project(5, -5, 1).y);
}

}  // namespace
}  // namespace korvi::stats::charts

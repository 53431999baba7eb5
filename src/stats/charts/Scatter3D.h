#pragma once
// The projection of the three-dimensional scatter: points inside the box of
// the axis ranges are turned by an azimuth and an elevation and projected
// orthographically onto the drawing plane, so the window needs nothing of
// OpenGL to draw them.

#include <array>
#include <vector>

namespace korvi::stats::charts {

struct Range3D {
    double minX = 0, maxX = 1, minY = 0, maxY = 1, minZ = 0, maxZ = 1;
};

struct Point2D {
    double x = 0, y = 0;  // in [-1, 1] for points inside the box, y up
    double depth = 0;     // larger is farther from the viewer
};

class Projection3D {
public:
    Projection3D(const Range3D& range, double azimuthDegrees = 35, double elevationDegrees = 25);
    // Y is the vertical axis of the picture (the value), X and Z span the floor.
    Point2D Project(double x, double y, double z) const;
    // The eight corners of the box in the order (x, y, z) bits 0..7.
    std::array<Point2D, 8> BoxCorners() const;
    const Range3D& range() const { return range_; }

private:
    static double Normalised(double v, double lo, double hi);
    Range3D range_;
    double cosA_, sinA_, cosE_, sinE_;
};

// Axis ranges that hold the finite coordinates (0..1 where there is none,
// a unit around a single value).
Range3D RangeOfPoints(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& z);

}  // namespace korvi::stats::charts

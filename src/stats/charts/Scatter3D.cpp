/*
 * Maps data points to a flat picture in two stages: each coordinate is scaled to [-1, 1] within
 * its axis range, then the result is rotated and shrunk. The sines and cosines are worked out once
 * in the constructor, so Project costs a few multiplications per point. RangeOfPoints supplies
 * ranges of non-zero width for the finite data.
 */
#include "stats/charts/Scatter3D.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace korvi::stats::charts {

Projection3D::Projection3D(const Range3D& range, double azimuthDegrees, double elevationDegrees) : range_(range) {
    const double a = azimuthDegrees * std::numbers::pi / 180;
    const double e = elevationDegrees * std::numbers::pi / 180;
    cosA_ = std::cos(a), sinA_ = std::sin(a), cosE_ = std::cos(e), sinE_ = std::sin(e);
}

// With a range of 10 to 20, the value 15 gives 0 and 20 gives 1. An empty or reversed range gives
// 0, which avoids the division by zero.
double Projection3D::Normalised(double v, double lo, double hi) {
    return hi > lo ? 2 * (v - lo) / (hi - lo) - 1 : 0;
}

Point2D Projection3D::Project(double x, double y, double z) const {
    const double nx = Normalised(x, range_.minX, range_.maxX);
    const double ny = Normalised(y, range_.minY, range_.maxY);
    const double nz = Normalised(z, range_.minZ, range_.maxZ);
    // Turn about the vertical axis, then tilt towards the viewer. The box's
    // diagonal is sqrt(3), so dividing by it keeps every corner in [-1, 1].
    const double rx = nx * cosA_ - nz * sinA_;
    const double rz = nx * sinA_ + nz * cosA_;
    // The tilt mixes height with the turned depth; depth itself is left unscaled.
    const double py = ny * cosE_ - rz * sinE_;
    const double depth = ny * sinE_ + rz * cosE_;
    const double scale = 1 / std::sqrt(3.0);
    return {rx * scale, py * scale, depth};
}

std::array<Point2D, 8> Projection3D::BoxCorners() const {
    std::array<Point2D, 8> corners;
    // Bit 0 picks X, bit 1 Y and bit 2 Z: corner 5 is (maxX, minY, maxZ).
    for (int c = 0; c < 8; ++c)
        corners[c] = Project(c & 1 ? range_.maxX : range_.minX, c & 2 ? range_.maxY : range_.minY,
                             c & 4 ? range_.maxZ : range_.minZ);
    return corners;
}

namespace {
void Span(const std::vector<double>& v, double& lo, double& hi) {
    lo = std::numeric_limits<double>::infinity();
    hi = -lo;
    for (double a : v)
        if (std::isfinite(a)) lo = std::min(lo, a), hi = std::max(hi, a);
    // The limits are still crossed here when no finite value was met.
    if (lo > hi) lo = 0, hi = 1;
    if (lo == hi) lo -= 0.5, hi += 0.5;
}
}  // namespace

Range3D RangeOfPoints(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& z) {
    Range3D r;
    Span(x, r.minX, r.maxX);
    Span(y, r.minY, r.maxY);
    Span(z, r.minZ, r.maxZ);
    return r;
}

}  // namespace korvi::stats::charts

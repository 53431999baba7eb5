/*
 * Paints a three-dimensional point cloud as flat QPainter drawing. SetPicture stores the data and
 * schedules a repaint; the paint event then hands the widget's own rectangle to PaintTo, which
 * reads the stored picture without changing it. PaintTo projects each point to plane coordinates,
 * scales them to the rectangle and draws the box and labels first, so the data lies on top.
 */
#include "stats/charts/ui/Scatter3DView.h"

#include <QPainter>
#include <cmath>

#include "foundation/StrUtil.h"
#include "foundation/ui/QtText.h"

namespace korvi::stats::charts {

// The double modulo keeps the index in 0 to 13 for negative numbers too, since % keeps the sign in
// C++: -1 gives -1, then 13, the last colour.
QColor SeriesColor(int n) {
    static const QColor palette[14] = {QColor(0, 0, 0),       QColor(0, 0, 192),     QColor(192, 0, 0),
                                       QColor(0, 144, 0),     QColor(192, 96, 0),    QColor(128, 0, 160),
                                       QColor(0, 144, 160),   QColor(160, 144, 0),   QColor(96, 96, 96),
                                       QColor(64, 128, 255),  QColor(255, 64, 96),   QColor(96, 208, 64),
                                       QColor(224, 128, 192), QColor(128, 80, 32)};
    return palette[((n % 14) + 14) % 14];
}

Scatter3DView::Scatter3DView(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void Scatter3DView::SetPicture(Scatter3DPicture picture) {
    picture_ = std::move(picture);
    update();
}

void Scatter3DView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintTo(painter, rect());
}

void Scatter3DView::PaintTo(QPainter& painter, const QRect& area) const {
    painter.save();
    painter.fillRect(area, Qt::white);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const Projection3D projection(picture_.range);
    const double half = std::min(area.width(), area.height()) * 0.42;
    const QPointF centre = QRectF(area).center();
    // Screen y grows downwards, so the projected y is subtracted. In a 400 by 300 area one
    // projected unit is 300 * 0.42 = 126 pixels.
    auto toScreen = [&](const Point2D& p) { return QPointF(centre.x() + p.x * half, centre.y() - p.y * half); };
    const auto corners = projection.BoxCorners();

    // The box: every edge joins two corners that differ in one coordinate.
    painter.setPen(QPen(QColor(150, 150, 150), 1));
    // Bits 1, 2 and 4 of a corner's index stand for x, y and z at their maximum. Going only from a
    // clear bit to a set one draws each of the 12 edges once: corner 5 joins only 7.
    for (int a = 0; a < 8; ++a)
        for (int bit : {1, 2, 4})
            if (!(a & bit)) painter.drawLine(toScreen(corners[a]), toScreen(corners[a | bit]));
    painter.setPen(Qt::black);
    const Range3D& r = picture_.range;
    auto label = [&](const Point2D& at, const std::string& text) {
        painter.drawText(toScreen(at) + QPointF(4, 12), toQString(text));
    };
    label(corners[1], picture_.xTitle + " " + PlainNumberText(r.maxX));
    label(corners[2], picture_.yTitle + " " + PlainNumberText(r.maxY));
    label(corners[4], picture_.zTitle + " " + PlainNumberText(r.maxZ));
    label(corners[0], PlainNumberText(r.minX) + ", " + PlainNumberText(r.minY) + ", " + PlainNumberText(r.minZ));

    const bool sticks = picture_.style == 1 || picture_.style == 3;
    const bool lines = picture_.style == 2 || picture_.style == 3;
    const double width = picture_.thickLines ? 2 : 1;
    for (std::size_t s = 0; s < picture_.series.size(); ++s) {
        const Scatter3DSeries& series = picture_.series[s];
        // Counting from 1 gives the first series blue; black comes up only at the 14th.
        const QColor color = SeriesColor(static_cast<int>(s) + 1);
        painter.setPen(QPen(color, width));
        painter.setBrush(color);
        QPointF previous;
        bool hasPrevious = false;
        // Columns of unequal length are cut to the shortest, so no index runs past an end.
        const std::size_t n = std::min({series.x.size(), series.y.size(), series.z.size()});
        for (std::size_t i = 0; i < n; ++i) {
            if (!std::isfinite(series.x[i]) || !std::isfinite(series.y[i]) || !std::isfinite(series.z[i])) {
                // A point with a missing value also breaks the line, so its neighbours are not
                // joined across the gap.
                hasPrevious = false;
                continue;
            }
            const QPointF p = toScreen(projection.Project(series.x[i], series.y[i], series.z[i]));
            // The stick keeps x and z and drops to the minimum y, the floor of the box.
            if (sticks) painter.drawLine(p, toScreen(projection.Project(series.x[i], r.minY, series.z[i])));
            if (lines && hasPrevious) painter.drawLine(previous, p);
            painter.drawEllipse(p, 2.5, 2.5);
            previous = p;
            hasPrevious = true;
        }
        if (picture_.legend) {
            const QPointF at(area.left() + 10, area.top() + 16 + 16 * static_cast<double>(s));
            painter.drawEllipse(at, 3, 3);
            painter.setPen(Qt::black);
            painter.drawText(at + QPointF(8, 4), toQString(series.name));
        }
    }
    painter.restore();
}

}  // namespace korvi::stats::charts

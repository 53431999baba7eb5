#pragma once
// The three-dimensional scatter of the graph window, drawn with QPainter
// through the plain projection: the box of the axis ranges, the axis titles
// and the points of each series, with sticks to the floor and lines between
// points as the style asks.

#include <QWidget>
#include <string>
#include <vector>

#include "stats/charts/Scatter3D.h"

namespace korvi::stats::charts {

struct Scatter3DSeries {
    std::string name;
    std::vector<double> x, y, z;
};

struct Scatter3DPicture {
    std::vector<Scatter3DSeries> series;
    Range3D range;
    std::string xTitle, yTitle, zTitle;
    int style = 0;  // 0 symbols, 1 sticks and symbols, 2 symbols and lines, 3 all three
    bool legend = false;
    bool thickLines = true;
};

class Scatter3DView : public QWidget {
    Q_OBJECT
public:
    explicit Scatter3DView(QWidget* parent = nullptr);
    void SetPicture(Scatter3DPicture picture);
    const Scatter3DPicture& picture() const { return picture_; }
    // Draws the scatter into any painter, filling the rectangle.
    void PaintTo(QPainter& painter, const QRect& area) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Scatter3DPicture picture_;
};

// The colour of series number n (taken modulo 14), shared by every graph.
QColor SeriesColor(int n);

}  // namespace korvi::stats::charts

#pragma once
// The chart window "Chart Tool": a simpler chart beside the graph window, with
// six chart types, a logarithmic value axis on request, legend, line width,
// axis limits, ticks and titles, zoom and scrolling, and a copy that puts the
// picture and the data on the clipboard. It is drawn by the same graph layer
// as the graph window.

#include <QDialog>
#include <string>
#include <vector>

#include "stats/charts/GraphModel.h"

class QCustomPlot;
class QScrollBar;
class QCPLayerable;

namespace korvi::stats::charts {

// Chart type codes of the chart window.
namespace charttype {
inline constexpr int Bar3D = 0, Bar2D = 1, Line3D = 2, Line2D = 3, Pie2D = 14, XY2D = 16;
}

class frmChart : public QDialog {
    Q_OBJECT
public:
    explicit frmChart(QWidget* parent = nullptr);
    ~frmChart() override;

    // The data the chart shows: series over common X values.
    void SetChartData(const std::vector<double>& x, const std::vector<std::vector<double>>& series,
                      const std::vector<std::string>& names, const std::string& xTitle, const std::string& yTitle);

    int chartType() const { return chartType_; }
    const GraphSettings& settings() const { return settings_; }
    QCustomPlot* plot() const { return MSChart1_; }
    double verticalZoom() const { return vZoom_; }

    void SetChartType(int code);
    void ToggleLogY();
    void SetLineWidth(int width);
    void SetAxisLimit(bool xAxis, bool minimum);
    void SetTicks(bool xAxis);
    void SetAxisTitle(bool xAxis);
    void CopyChart();
    void PrintChart();
    void ZoomHorizontally();
    void ZoomVertically();
    void NormalView();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    void Render();
    void LayoutChart();
    QImage ChartImage() const;

    GraphData data_;
    GraphSettings settings_;
    int chartType_ = charttype::Bar2D;
    int lineWidth_ = 0;
    double vZoom_ = 1.2, hZoom_ = 1.5;
    std::vector<QCPLayerable*> ownLayers_;
    QWidget* area_ = nullptr;
    QCustomPlot* MSChart1_ = nullptr;
    QScrollBar* HScroll1_ = nullptr;
    QScrollBar* VScroll1_ = nullptr;
};

}  // namespace korvi::stats::charts

#pragma once
// The graph window "Graph Tool": the one shared chart of the program. An
// analysis hands it series over common X positions (DrawGraph, Graph2To3,
// GraphY1Y2X) or points in three dimensions (Draw3DScatter); the window keeps
// the data, computes the axes through the graph layer and draws them with
// the plotting library in one of the 22 graph types. Its menus change the
// axes, statistics lines and labels, save, copy and print the picture; the
// spinners of the lower panel enlarge the graph and the scroll bars move it.

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "numeric/Matrix.h"
#include "stats/charts/GraphModel.h"
#include "stats/charts/ui/Scatter3DView.h"

class QCustomPlot;
class QComboBox;
class QCheckBox;
class QLabel;
class QSpinBox;
class QScrollBar;
class QAction;
class QMenu;
class QToolButton;
class QCPAbstractPlottable;
class QCPLayerable;
class QCPPainter;

namespace korvi {
class QtHost;
}

namespace korvi::stats::charts {

// Picture kinds the window writes.
enum class PictureKind { Png, Bmp, Svg, Pdf, Emf };

class frmGraphics : public QDialog {
    Q_OBJECT
public:
    explicit frmGraphics(QWidget* parent = nullptr);
    ~frmGraphics() override;

    // Draws numDV series over xCount points and shows the window (modally
    // unless modal showing was switched off for tests).
    void DrawGraph(const std::vector<double>& XArray, const numeric::Matrix& ZMatrix, long XCount, int NumDV,
                   const std::string& XName, const std::string& ZName, int GraphType,
                   const std::vector<std::string>* InLegend, bool XAllowNeg, bool ZAllowNeg,
                   const std::vector<std::string>* DataLabel = nullptr, int ShowModel01 = 1);
    void Graph2To3(const std::vector<double>& XArray, const std::vector<double>& ZArray, long XCount,
                   const std::string& XName, const std::string& ZName, int GraphType, bool XAllowNeg, bool ZAllowNeg,
                   const std::vector<std::string>* DataLabel = nullptr, int ShowModel01 = 1);
    void GraphY1Y2X(const std::vector<double>& XArray, const std::vector<double>& Y1Array,
                    const std::vector<double>& Y2Array, long XCount, const std::string& XName,
                    const std::string& Y1Name, const std::string& Y2Name, const std::string& Y1Y2Name, int GraphType,
                    bool XAllowNeg, bool ZAllowNeg, const std::vector<std::string>* DataLabel = nullptr);
    // Points by three coordinates, (point, series) matrices, in the caller's ranges.
    void Draw3DScatter(const numeric::Matrix& XMat, const numeric::Matrix& ZMat, const numeric::Matrix& YMat,
                       long Npts, int nSets, const std::string& XName, const std::string& ZName,
                       const std::string& YName, double MinX, double MaxX, double MinZ, double MaxZ, double MinY,
                       double MaxY, int GraphType, const std::vector<std::string>* InLegend,
                       const std::vector<std::string>* DataLabel, int ShowModel01);
    // The box-plot statistics of the groups, drawn as one box per group.
    void DrawBoxPlot(const std::vector<double>& DataArray, int NumX, const std::vector<std::int32_t>& NumCase,
                     int ShowModel01 = 1);

    // Tests draw without showing the window.
    void setShowsWindow(bool shows) { showsWindow_ = shows; }

    const GraphData& data() const { return data_; }
    const GraphSettings& settings() const { return settings_; }
    QCustomPlot* plot() const { return Graph1_; }
    double horizontalZoom() const { return hZoom_; }
    double verticalZoom() const { return vZoom_; }

    // The picture as the window shows it, at the graph's size.
    QImage PictureImage() const;
    // The picture as a file of the kind holds it.
    std::string PictureBytes(PictureKind kind) const;
    // Replaces the file with the picture, whole or not at all
    // (ReplaceFileContent): a file that cannot be written raises the
    // platform's error naming it.
    void SavePicture(const std::string& path, PictureKind kind) const;
    // The table of "Copy data to EXCEL".
    std::string DataTable() const;

    // The commands, by their menu items (public so that the menus, the
    // Host's chart viewer and tests reach the same code).
    void SetStatisticsLines(int bits);
    void SetAxisLimit(bool xAxis, bool minimum);
    void SetLabelDigits(bool xAxis);
    void SetAxisTitle(bool xAxis);
    void ExpandGraph(bool horizontal, bool enlarge);
    void FitViewPort();
    void ReportPoint(int series, long point);
    void TruncateDataLabels();
    void ResetGraphView();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    void BuildPanel();
    void ApplyGraphType(int graphType);
    void FillGraphStyles(int graphType);
    void ApplyLegend();
    void ApplySeriesNames(int numDV, const std::vector<std::string>* inLegend);
    void ApplyDataLabels(const std::vector<std::string>* labels, long points);
    std::optional<int> AskThreeDFallback(int graphType, long points, long series);
    void StartDrawing();
    void ShowGraph(bool modal);
    void Render();
    void RenderPlot();
    void Render3D();
    void LayoutGraphFrame();
    void SaveCommand(PictureKind kind, const std::string& title, const std::string& extensions);
    void CopyPicture(bool metafile);
    void CopyDataTable();
    void PrintGraph();
    void PaintPicture(QCPPainter& painter, const QSize& size) const;
    QSize PictureSize() const;
    QAction* AddItem(QMenu* menu, const char* name, const char* caption, std::function<void()> handler);

    GraphData data_;
    GraphSettings settings_;
    // The scatter's own data: its depth coordinates and per-series points.
    bool threeD_ = false;
    Scatter3DPicture scatter_;
    std::vector<std::vector<double>> boxGroups_;
    bool boxPlot_ = false;

    double hZoom_ = 1, vZoom_ = 1;
    double hScrollScale_ = 1, vScrollScale_ = 1;
    bool showsWindow_ = true;
    bool drawing_ = false;  // a drawing is under way: handlers apply settings without drawing
    std::vector<QCPLayerable*> ownLayers_;
    std::vector<QCPAbstractPlottable*> seriesPlottables_;

    QWidget* viewport_ = nullptr;
    QWidget* frGraph_ = nullptr;
    QCustomPlot* Graph1_ = nullptr;
    Scatter3DView* graph3D_ = nullptr;
    QScrollBar* HScroll1_ = nullptr;
    QScrollBar* VScroll1_ = nullptr;
    QWidget* frChange_ = nullptr;
    QComboBox* cboGraphType_ = nullptr;
    QComboBox* cboGraphStyle_ = nullptr;
    QCheckBox* chkLegend_ = nullptr;
    QCheckBox* chkThickLine_ = nullptr;
    QLabel* lblBarWidth_ = nullptr;
    QSpinBox* udBarWidth_ = nullptr;
    QAction* nextDataLabel_ = nullptr;
    QAction* EditAddDataLabel_ = nullptr;
    QAction* EditShortenDataLabel_ = nullptr;
};

// The one shared graph window of the program, made at first use.
frmGraphics& GraphWindow();
// Lets the Host's chart requests of plain code open the graph window.
void RegisterGraphWindow(QtHost& host);

}  // namespace korvi::stats::charts

// A scatter of 10^6 points drawn into a 1,600 x 1,000 picture through the
// graph layer, every point kept (no sampling), and the same points through
// the graph window's own road (sampled to its drawing limit). Prints the
// milliseconds of each; run with QT_QPA_PLATFORM=offscreen. The target is
// under 500 ms for the first.

#include <qcustomplot.h>

#include <QApplication>
#include <QImage>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

#include "foundation/LargeMemory.h"
#include "stats/charts/GraphModel.h"
#include "stats/charts/ui/GraphPlotting.h"
#include "stats/charts/ui/frmGraphics.h"

using namespace korvi::stats::charts;

namespace {

double Milliseconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char* argv[]) {
    korvi::KeepLargeBlocksForReuse();  // as the program does at start-up
    QApplication app(argc, argv);
    const long n = 1'000'000;
    std::mt19937 random(1);
    std::normal_distribution<double> normal;
    std::vector<double> x(n);
    korvi::numeric::Matrix z(n, 1);
    for (long i = 0; i < n; ++i) x[i] = normal(random), z(i, 0) = 0.5 * x[i] + normal(random);

    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        // The first picture also pays for Qt's one-time font set-up.
        const GraphData data = KeepGraphData(x, z, n, 1, "X", "Y", nullptr, nullptr, n);
        GraphSettings settings;
        settings.graphType = graphtype::TwoDScatter;
        const AxisRange xr = SetXAxisRange(data.x, n, 6, true);
        const AxisRange yr = SetValueAxisRange(data.z, n, 1, 6, true, 3);
        settings.xMin = xr.minimum, settings.xMax = xr.maximum, settings.yMin = yr.minimum, settings.yMax = yr.maximum;
        QCustomPlot plot;
        plot.resize(1600, 1000);
        PlotGraph(plot, data, settings, {}, {});
        QImage image(1600, 1000, QImage::Format_RGB32);
        image.fill(Qt::white);
        QCPPainter painter(&image);
        plot.toPainter(&painter, 1600, 1000);
        painter.end();
        std::printf("scatter of %ld points, all kept, 1600 x 1000%s: %.0f ms\n", n, run == 0 ? " (first)" : "",
                    Milliseconds(start));
    }
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        frmGraphics window;
        window.setShowsWindow(false);
        window.resize(1600, 1100);
        window.Graph2To3(x, z.data() ? std::vector<double>(z.data(), z.data() + n) : std::vector<double>{}, n, "X",
                         "Y", graphtype::TwoDScatter, true, true);
        const QImage image = window.PictureImage();
        std::printf("scatter of %ld points through the graph window (sampled to %ld): %.0f ms\n", n,
                    window.data().points(), Milliseconds(start));
    }
    return 0;
}

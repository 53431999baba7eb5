// Shows the graph window with a line graph, a box plot or a 3-D scatter until
// it is closed, for tools/screenshot-graph.sh (argument: line, box or scatter).

#include <QApplication>
#include <cmath>
#include <string>

#include "stats/charts/ui/frmGraphics.h"

using namespace korvi::stats::charts;

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const std::string kind = argc > 1 ? argv[1] : "line";
    frmGraphics window;
    window.resize(900, 680);
    if (kind == "box") {
        std::vector<double> data;
        std::vector<std::int32_t> counts;
        for (int g = 0; g < 5; ++g) {
            counts.push_back(40 + 10 * g);
            for (int i = 0; i < counts.back(); ++i) data.push_back(g + std::sin(i * 1.7 + g) * (1 + g * 0.3) + (i % 13 == 0 ? 4 : 0));
        }
        window.DrawBoxPlot(data, 5, counts, 1);
    } else if (kind == "scatter") {
        korvi::numeric::Matrix x(120, 2), y(120, 2), z(120, 2);
        for (int e = 0; e < 120; ++e)
            for (int s = 0; s < 2; ++s) {
                const double t = e / 12.0 + s * 3;
                x(e, s) = std::cos(t) * (3 + s), z(e, s) = std::sin(t) * (3 + s), y(e, s) = e / 20.0 + s;
            }
        const std::vector<std::string> legend{"Helix A", "Helix B"};
        window.Draw3DScatter(x, z, y, 120, 2, "X", "Depth", "Height", -4, 4, -4, 4, 0, 7, 21, &legend, nullptr, 1);
    } else {
        std::vector<double> xs;
        korvi::numeric::Matrix z(120, 3);
        for (int i = 0; i < 120; ++i) {
            xs.push_back(i + 1);
            for (int j = 0; j < 3; ++j) z(i, j) = std::sin(i / (8.0 + 3 * j)) * (1.5 - 0.3 * j) + 0.01 * i;
        }
        const std::vector<std::string> legend{"seq1", "seq2", "seq3"};
        window.DrawGraph(xs, z, 120, 3, "Sequence Numbering", "HydrophobicityKyte82", 6, &legend, false, true);
    }
    return 0;
}

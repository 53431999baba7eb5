// Milliseconds to fold, lay out and draw a 1,500-nt structure in the RNA plot
// window, and the layout and the drawing alone. No program on Debian draws
// these plots, so there is no peer; the targets are the whole under 2 s and
// the layout with the drawing under 50 ms.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <random>
#include <string>

#include "QtBenchmarks.h"
#include "analysis/structure/RNAPlotLayout.h"
#include "analysis/structure/RnaFold.h"
#include "analysis/structure/RnaLayout.h"
#include "analysis/structure/ui/RNAPlot.h"

namespace {

using namespace korvi::analysis::structure;

std::string RandomRNA(int length) {
    std::mt19937 rng(1500);
    std::string s;
    for (int k = 0; k < length; ++k) s += "ACGU"[rng() % 4];
    return s;
}

const std::string& Sequence() {
    static const std::string seq = RandomRNA(1500);
    return seq;
}

void FoldLayoutDrawInWindow(benchmark::State& state) {
    for (auto _ : state) {
        RNAPlot::PlotRNA({Sequence()}, {"random1500"}, 1);
        benchmark::DoNotOptimize(RNAPlot::Instance()->pictureImage().bits());
    }
    RNAPlot::Instance()->close();
}
BENCHMARK(FoldLayoutDrawInWindow)->Unit(benchmark::kMillisecond)->Iterations(1);

void LayoutAndDraw(benchmark::State& state) {
    const std::string structure = FoldMFE(Sequence(), {false, false, true}, 37).structure;
    for (auto _ : state) {
        const auto points = LayoutRnaStructure(structure);
        RNAPlotLayout layout;
        layout.lNumBase = static_cast<std::int32_t>(structure.size());
        for (std::size_t k = 0; k < structure.size(); ++k) {
            layout.sngX.push_back(static_cast<float>(points->x[k] + 1e4));
            layout.sngY.push_back(static_cast<float>(points->y[k] + 1e4));
        }
        QImage image(689, 441, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        for (const PlotMark& m : RNAPlotMarks(Sequence(), layout, {0.05f, 0.05f}, 8, 12, {})) {
            if (m.isLetter)
                painter.drawText(QPointF(m.x1, m.y1 + 10), QString(QChar(m.letter)));
            else
                painter.drawLine(QPointF(m.x1, m.y1), QPointF(m.x2, m.y2));
        }
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(LayoutAndDraw)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return korvi::bench::RunQtBenchmarks(argc, argv); }

// A continuous-character file of 3,000 species whose first name is 2,000,000
// letters long (2 MB) through what the likelihood window does before its
// program runs: the text read, the mode found, the window shown with the names
// in its outgroup list, and the data set prepared. Names padded to the longest
// would take 6 GB here; the figures to watch are the seconds per pass (target:
// under one) and peak_growth_MB, how far the process's peak memory rose over
// its peak before the first pass (target: under 100).
//
//     build/bench/bench_contml_long_name

#include <QApplication>
#include <QTextEdit>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

#include "QtBenchmarks.h"
#include "analysis/comparative/CntMLInput.h"
#include "analysis/comparative/ui/frmCntML.h"

namespace {

using namespace korvi::analysis::comparative;

// The process's peak resident memory so far, in bytes.
double PeakBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024;
}

std::string LongNameFile() {
    std::string text = "3000 1\n" + std::string(2'000'000, 'X') + " 1.0\n";
    for (int i = 0; i < 2999; ++i) text += "s" + std::to_string(i) + " " + std::to_string(i) + ".5\n";
    return text;
}

void BM_LongNameThroughThePreparation(benchmark::State& state) {
    const std::string file = LongNameFile();
    const double before = PeakBytes();
    for (auto _ : state) {
        std::string text = file;
        CntMLData data;
        std::string message;
        if (!ReadCntMLText(text, data, message, "long-name.txt")) state.SkipWithError(message.c_str());
        const bool genes = DetectGeneFrequencies(data);
        {
            QTextEdit display;
            frmCntML window(data, false, &display);
            window.show();  // the first activation lists the names
            QApplication::processEvents();
        }
        ReadSpeciesNames(data, genes ? 0 : 1);
        ContMLParam param;
        param.iContChar = genes ? 0 : 1;
        PrepareCntMLData(data, param);
        benchmark::DoNotOptimize(data.matrix);
    }
    state.counters["file_MB"] = static_cast<double>(file.size()) / (1 << 20);
    state.counters["peak_growth_MB"] = (PeakBytes() - before) / (1 << 20);
}
BENCHMARK(BM_LongNameThroughThePreparation)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return korvi::bench::RunQtBenchmarks(argc, argv); }

#pragma once
// The main of a benchmark that needs widgets: an offscreen application
// around Google Benchmark's own run.

#include <QApplication>

#include <benchmark/benchmark.h>

namespace korvi::bench {

inline int RunQtBenchmarks(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace korvi::bench

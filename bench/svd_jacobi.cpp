// The singular value decomposition and the Jacobi eigen-decomposition against
// LAPACK (dgesvd, dsyev) on the same matrices; after the table the ratio of
// each of ours to LAPACK's time is printed.

#include <benchmark/benchmark.h>
#include <lapacke.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "numeric/KoNumRec.h"

using korvi::numeric::Matrix;

namespace {

Matrix RandomMatrix(int n, bool symmetric) {
    std::mt19937_64 rng(1234 + n);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Matrix m(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) m(i, j) = u(rng);
    if (symmetric)
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < i; ++j) m(j, i) = m(i, j);
    return m;
}

void BM_SVDecompose(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Matrix original = RandomMatrix(n, false);
    Matrix U(n, n), VT(n, n);
    for (auto _ : state) {
        Matrix X = original;
        benchmark::DoNotOptimize(korvi::numeric::SVDecompose(X, n, n, U, VT, 1e-10, 60));
    }
}

void BM_dgesvd(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Matrix original = RandomMatrix(n, false);
    Matrix U(n, n), VT(n, n);
    std::vector<double> s(n), superb(n);
    for (auto _ : state) {
        Matrix X = original;
        benchmark::DoNotOptimize(LAPACKE_dgesvd(LAPACK_ROW_MAJOR, 'A', 'A', n, n, X.data(), n, s.data(), U.data(),
                                                n, VT.data(), n, superb.data()));
    }
}

void BM_JacobiEigen(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Matrix original = RandomMatrix(n, true);
    Matrix V;
    for (auto _ : state) {
        Matrix A = original;
        korvi::numeric::JacobiEigen(A, n, V, 1e-8);
        benchmark::DoNotOptimize(A.data());
    }
}

void BM_dsyev(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Matrix original = RandomMatrix(n, true);
    std::vector<double> w(n);
    for (auto _ : state) {
        Matrix A = original;
        benchmark::DoNotOptimize(LAPACKE_dsyev(LAPACK_ROW_MAJOR, 'V', 'L', n, A.data(), n, w.data()));
    }
}

BENCHMARK(BM_SVDecompose)->Arg(3)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_dgesvd)->Arg(3)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JacobiEigen)->Arg(3)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_dsyev)->Arg(3)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

// Keeps the time per iteration of every run for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration) times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatio of our time to LAPACK's on the same matrix:\n");
    for (const char* size : {"3", "20", "200"}) {
        const auto ratio = [&](const std::string& ours, const std::string& theirs) {
            const auto a = reporter.times.find(ours + "/" + size), b = reporter.times.find(theirs + "/" + size);
            if (a == reporter.times.end() || b == reporter.times.end() || b->second <= 0) return;
            std::printf("  %-16s %4sx%-4s %10.2f\n", ours.c_str() + 3, size, size, a->second / b->second);
        };
        ratio("BM_SVDecompose", "BM_dgesvd");
        ratio("BM_JacobiEigen", "BM_dsyev");
    }
    benchmark::Shutdown();
    return 0;
}

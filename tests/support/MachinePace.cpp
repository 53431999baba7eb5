#include "support/MachinePace.h"

#include <algorithm>
#include <cstdint>
#include <ctime>

namespace korvi::test {

namespace {

// Processor time of the workload on the machine the bounds were set on (8
// cores of an x86-64 server: 0.041 s, the least of many tries at a load of
// 15), with a little to spare so that that machine's own noise reads as 1.
// This file is compiled alike in every build of the tests (optimised, no
// sanitizer: tests/CMakeLists.txt), so that the reference holds for the code
// that is timed; how much slower a build's own code runs is kBuildSlowness's.
constexpr double kReferenceSeconds = 0.045;

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Integer and floating-point steps that depend on each other, as the
// program's loops do; the result is used so that none is left out.
std::uint64_t Workload() {
    std::uint64_t x = 88172645463325252ull;
    std::uint64_t sum = 0;
    double y = 1.0;
    for (int i = 0; i < 20'000'000; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        sum += x % 1009;
        y = y * 1.0000001 + 1e-9;
    }
    return sum + static_cast<std::uint64_t>(y);
}

double Measure(int attempts) {
    double best = 1e9;
    volatile std::uint64_t kept = 0;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const double start = ThreadCpuSeconds();
        kept = kept + Workload();
        best = std::min(best, ThreadCpuSeconds() - start);
    }
    return PaceOf(best, kReferenceSeconds);
}

}  // namespace

double PaceOf(double seconds, double referenceSeconds) { return std::max(1.0, seconds / referenceSeconds); }

double MachinePace() {
    static const double pace = Measure(5);
    return pace;
}

double PaceNow() { return Measure(3); }

}  // namespace korvi::test

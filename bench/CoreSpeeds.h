#pragma once
// How fast each core runs arithmetic just now. A core of a virtual machine
// may share its physical core with another guest's work, and then runs
// vector arithmetic at about half speed however idle this machine looks:
// a benchmark that compares one thread with many should say how many of
// its cores were at full speed when it ran.

#include <immintrin.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace korvi::bench {

// Seconds for a fixed amount of independent fused multiply-adds, which keep
// a core's vector units full: the time doubles when a sibling shares them.
[[gnu::target("avx2,fma")]] inline double VectorUnitSeconds() {
    __m256d acc[12];
    for (int i = 0; i < 12; ++i) acc[i] = _mm256_set1_pd(1.0 + i * 1e-9);
    const __m256d factor = _mm256_set1_pd(0.9999999), term = _mm256_set1_pd(1e-9);
    const auto start = std::chrono::steady_clock::now();
    for (long k = 0; k < 10'000'000; ++k)
        for (int i = 0; i < 12; ++i) acc[i] = _mm256_fmadd_pd(acc[i], factor, term);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Read back, so that the loop is not dropped.
    double sum = 0.0;
    for (int i = 0; i < 12; ++i) sum += _mm256_cvtsd_f64(acc[i]);
    return sum > 0.0 ? seconds : -seconds;
}

// Each of `cores` timed in turn (this thread is moved there and back).
class CoreSpeeds {
public:
    explicit CoreSpeeds(std::vector<int> cores) : cores_(std::move(cores)) {}

    // How many of the cores run at full speed now, "k/n": within a fifth of
    // the fastest time any core has shown this object. "-" where the
    // processor lacks the probe's instructions.
    std::string fullSpeed() {
        if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) return "-";
        cpu_set_t before;
        sched_getaffinity(0, sizeof before, &before);
        std::vector<double> seconds;
        for (const int core : cores_) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(core, &one);
            sched_setaffinity(0, sizeof one, &one);
            seconds.push_back(VectorUnitSeconds());
        }
        sched_setaffinity(0, sizeof before, &before);
        best_ = std::min(best_, *std::min_element(seconds.begin(), seconds.end()));
        const auto full = std::count_if(seconds.begin(), seconds.end(), [&](double s) { return s <= best_ * 1.2; });
        return std::to_string(full) + "/" + std::to_string(seconds.size());
    }

private:
    std::vector<int> cores_;
    double best_ = 1e300;
};

}  // namespace korvi::bench

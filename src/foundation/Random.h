#pragma once
// The program's one random generator. Every routine that draws random numbers
// uses it, so a test (or a user) can make a run repeatable with one seed.

#include <cstdint>
#include <random>

namespace korvi {

class Random {
public:
    // The shared generator, seeded from the clock at first use.
    static Random& global();
    // A generator of its own, for work split over threads where each part
    // must draw the same numbers whatever the thread that runs it.
    explicit Random(std::uint64_t seedValue) : engine_(seedValue) {}

    void seed(std::uint64_t value) { engine_.seed(value); }

    // Uniform in [0, 1).
    double uniform();
    // Uniform whole number in [lo, hi], both included.
    std::int64_t between(std::int64_t lo, std::int64_t hi);

    std::mt19937_64& engine() { return engine_; }

private:
    Random();
    std::mt19937_64 engine_;
};

}  // namespace korvi

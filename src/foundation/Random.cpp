/*
 * Draws uniform numbers from a 64-bit Mersenne Twister; the distributions are built per call, so
 * the engine alone carries state.
 */
#include "foundation/Random.h"

#include <chrono>

namespace korvi {

Random::Random()
    : engine_(static_cast<std::uint64_t>(
          std::chrono::high_resolution_clock::now().time_since_epoch().count())) {}

Random& Random::global() {
    static Random instance;
    return instance;
}

double Random::uniform() {
    return std::uniform_real_distribution<double>(0.0, 1.0)(engine_);
}

// lo must not exceed hi, as the distribution requires.
std::int64_t Random::between(std::int64_t lo, std::int64_t hi) {
    return std::uniform_int_distribution<std::int64_t>(lo, hi)(engine_);
}

}  // namespace korvi

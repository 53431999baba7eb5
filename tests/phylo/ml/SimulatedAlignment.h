#pragma once
// Sequences evolved down a random tree from a seed, the same on every
// machine and standard library (raw 64-bit draws only), so that a search's
// results on them can be kept as records.

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace korvi::test {

class SeededDraws {
public:
    explicit SeededDraws(std::uint64_t seed) : engine_(seed) {}
    // In [0, 1).
    double Uniform() { return static_cast<double>(engine_() >> 11) * 0x1p-53; }
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Uniform() * static_cast<double>(n)); }
    char Base() { return "ACGT"[Below(4)]; }

private:
    std::mt19937_64 engine_;
};

// `taxa` sequences of `sites` bases: a random tree grown by splitting a
// random tip in two, each new branch of length drawn from [shortest,
// longest) substitutions per site under Jukes and Cantor's model. Short
// branches beside long ones make a tree whose search tries many close moves.
inline std::vector<std::string> SimulatedAlignment(std::int32_t taxa, std::int32_t sites, std::uint64_t seed,
                                                   double shortest = 0.01, double longest = 0.12) {
    SeededDraws draw(seed);
    auto evolve = [&](const std::string& from) {
        const double length = shortest + (longest - shortest) * draw.Uniform();
        const double changed = 1.0 - std::exp(-4.0 / 3.0 * length);
        std::string to = from;
        for (char& base : to)
            if (draw.Uniform() < changed) base = draw.Base();
        return to;
    };
    std::vector<std::string> tips(1, std::string(static_cast<std::size_t>(sites), 'A'));
    for (char& base : tips[0]) base = draw.Base();
    while (static_cast<std::int32_t>(tips.size()) < taxa) {
        const std::size_t split = draw.Below(tips.size());
        const std::string parent = tips[split];
        tips[split] = evolve(parent);
        tips.push_back(evolve(parent));
    }
    return tips;
}

}  // namespace korvi::test

#pragma once
// Data for the tests of the parsimony search: sequences evolved on random
// trees, and the program's generator seeded for one test.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "foundation/Random.h"

namespace korvi::tree::testing {

// Sequences that evolve on a random tree: a lineage chosen at random splits
// in two until there are `taxa`, and on each new branch every site changes to
// a random nucleotide with probability `change`.
inline std::vector<std::string> EvolvedSequences(int taxa, int sites, unsigned seed, double change) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> base(0, 3);
    static const char kBases[] = "ACGT";
    const auto evolve = [&](std::string seq) {
        for (char& c : seq)
            if (unit(rng) < change) c = kBases[base(rng)];
        return seq;
    };
    std::string root(static_cast<std::size_t>(sites), 'A');
    for (char& c : root) c = kBases[base(rng)];
    std::vector<std::string> lineages{root};
    while (static_cast<int>(lineages.size()) < taxa) {
        const std::size_t k = std::uniform_int_distribution<std::size_t>(0, lineages.size() - 1)(rng);
        const std::string parent = lineages[k];
        lineages[k] = evolve(parent);
        lineages.push_back(evolve(parent));
    }
    return lineages;
}

// The shared generator seeded for one test and given back as it was.
class SeededGlobalRandom {
public:
    explicit SeededGlobalRandom(std::uint64_t seed) : saved_(Random::global().engine()) { Random::global().seed(seed); }
    ~SeededGlobalRandom() { Random::global().engine() = saved_; }
    SeededGlobalRandom(const SeededGlobalRandom&) = delete;
    SeededGlobalRandom& operator=(const SeededGlobalRandom&) = delete;

private:
    std::mt19937_64 saved_;
};

}  // namespace korvi::tree::testing

// The parsimony search beyond its lengths: the ratchet of every addition
// order runs exactly as many rounds as its stopping rule says, on data where
// rounds keep finding shorter trees. A round dropped or added changes the
// trees a search reports and every random number drawn after it, yet the
// best length seldom shows it.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Random.h"
#include "tree/build/FitchParsimony.h"

namespace korvi::tree {
namespace {

// Sequences that evolve on a random tree with many changes on every branch
// (a lineage chosen at random splits in two until there are `taxa`), so that
// the first climb leaves the ratchet room to find shorter trees.
std::vector<std::string> EvolvedWithManyChanges(int taxa, int sites, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> base(0, 3);
    static const char kBases[] = "ACGT";
    const auto evolve = [&](std::string seq) {
        for (char& c : seq)
            if (unit(rng) < 0.4) c = kBases[base(rng)];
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

private:
    std::mt19937_64 saved_;
};

TEST(ParsimonySearchRounds, EachRatchetStopsAfterItsIdleRoundsFollowingTheLastGain) {
    // Rounds in a row without a shorter tree before an addition order ends:
    // the rounds asked for, or as many as the taxa if more, but never more
    // than 60 for that reason; ten times as many in all at most.
    struct Case {
        int taxa, sites;
        std::int32_t roundsAsked, patience;
    };
    const std::vector<Case> cases{{30, 150, 45, 45}, {40, 150, 20, 40}, {90, 150, 20, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.taxa) + " taxa");
        const std::vector<std::string> rows = EvolvedWithManyChanges(c.taxa, c.sites, 7000u + static_cast<unsigned>(c.taxa));
        std::vector<std::string> names;
        for (int i = 0; i < c.taxa; ++i) names.push_back("t" + std::to_string(i));
        const FitchSites data(std::vector<std::string_view>(rows.begin(), rows.end()), c.sites);
        ParsimonySearchOptions options;
        options.jumble = true;
        options.jumbles = 3;
        options.ratchetRounds = c.roundsAsked;
        const SeededGlobalRandom seeded(17);
        const ParsimonySearchResult result = SearchParsimony(data, names, options);

        ASSERT_EQ(result.ratchet.size(), 3u);
        int gained = 0;
        for (const RatchetRounds& r : result.ratchet) {
            gained += r.lastGain >= 0;
            if (r.run != 10 * c.patience) {
                EXPECT_EQ(r.run, r.lastGain + 1 + c.patience) << "last gain in round " << r.lastGain;
            }
        }
        // Without a gain the rounds after one go unchecked.
        EXPECT_GT(gained, 0);
    }
}

}  // namespace
}  // namespace korvi::tree

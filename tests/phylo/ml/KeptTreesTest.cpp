// The kept set of a tree search under many offers: random trees of six
// tips meet each of their 105 topologies again and again, at random
// likelihoods, so topologies are kept, bettered, dropped and offered anew.

#include "phylo/ml/KeptTrees.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <utility>

namespace korvi::phylo {
namespace {

// A tree of every tip, each added on a branch drawn at random.
void RandomTree(LikelihoodTree& tree, std::mt19937& rng) {
    tree.StartTriple(0, 1, 2, 0.1);
    for (std::int32_t tip = 3; tip < tree.numTaxa(); ++tip) {
        const auto branches = tree.Branches();
        tree.InsertTip(tip, branches[rng() % branches.size()]);
    }
}

// Trees of six sequences, whose 105 topologies are met again and again.
struct SixTips {
    const SitePatterns data = CompressSites({"ACGTAC", "ACGTTC", "AGGTAC", "TCGTAC", "ACCTAG", "ACGAAC"});
    const F84Model model{EmpiricalFrequencies(data), 2.0};
    LikelihoodTree tree{data, model};
};

TEST(KeptTrees, ManyOffersKeepTheBestTopologiesIndexedOnce) {
    SixTips six;
    LikelihoodTree& tree = six.tree;
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> likelihood(-1000.0, -900.0);
    constexpr std::size_t room = 5;

    KeptTrees kept(room);
    std::map<std::string, double> best;  // each topology's best offer
    for (int offer = 0; offer < 3000; ++offer) {
        RandomTree(tree, rng);
        const double lnL = likelihood(rng);
        kept.Offer(tree, lnL);
        double& topology = best.try_emplace(tree.TopologyKey(), lnL).first->second;
        topology = std::max(topology, lnL);
        ASSERT_TRUE(kept.Consistent()) << "after offer " << offer;
    }
    ASSERT_EQ(best.size(), 105u);

    std::vector<std::pair<double, std::string>> ranked;
    for (const auto& [key, lnL] : best) ranked.emplace_back(lnL, key);
    std::sort(ranked.begin(), ranked.end());
    const auto shapes = kept.Shapes();
    ASSERT_EQ(shapes.size(), room);
    for (std::size_t k = 0; k < room; ++k) {
        tree.Load(shapes[k]);
        EXPECT_EQ(tree.TopologyKey(), ranked[ranked.size() - room + k].second) << "kept tree " << k;
    }
}

// A search on several threads filters its offers before they reach the kept
// set, each thread by a set of its own that saw only some earlier offers: an
// offer such a set refuses, the kept set refuses too, and a refusal lasts.
// Likelihoods are whole numbers here, so that ties with the worst are met.
TEST(KeptTrees, WhatASetOfSomeEarlierOffersRefusesTheWholeSetRefuses) {
    SixTips six;
    LikelihoodTree& tree = six.tree;
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> likelihood(-1000, -900);
    constexpr std::size_t room = 6;

    KeptTrees kept(room), some(room);
    std::optional<double> highestRefused;
    for (int offer = 0; offer < 3000; ++offer) {
        RandomTree(tree, rng);
        const double lnL = likelihood(rng);
        ASSERT_TRUE(!some.Refuses(lnL) || kept.Refuses(lnL)) << "offer " << offer << " at " << lnL;
        ASSERT_TRUE(!highestRefused || kept.Refuses(*highestRefused)) << "offer " << offer;
        if (kept.Refuses(lnL)) highestRefused = std::max(lnL, highestRefused.value_or(lnL));
        kept.Offer(tree, lnL);
        if (rng() % 3 == 0) some.Offer(KeptTrees::Met(tree, lnL));
    }
    EXPECT_TRUE(highestRefused);
}

}  // namespace
}  // namespace korvi::phylo

// The tree search keeping several trees: with more trees met than there is
// room for, the worst give way and the ones returned stay sound.

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "phylo/ml/F84Tree.h"
#include "phylo/ml/MLSearch.h"

namespace korvi::phylo {
namespace {

// Sequences that drift apart along a ladder, with enough noise that many
// rearrangements come close to the best tree.
std::vector<std::string> LadderSequences(std::int32_t taxa, std::int32_t sites) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> base(0, 3), site(0, sites - 1);
    std::string current;
    for (std::int32_t j = 0; j < sites; ++j) current += "ACGT"[base(rng)];
    std::vector<std::string> seqs;
    for (std::int32_t t = 0; t < taxa; ++t) {
        for (int k = 0; k < sites / 12; ++k) current[static_cast<std::size_t>(site(rng))] = "ACGT"[base(rng)];
        std::string tip = current;
        for (int k = 0; k < sites / 8; ++k) tip[static_cast<std::size_t>(site(rng))] = "ACGT"[base(rng)];
        seqs.push_back(tip);
    }
    return seqs;
}

TEST(MLSearch, KeptTreesAreDistinctRankedAndNoWorseThanOne) {
    const SitePatterns data = CompressSites(LadderSequences(10, 150));
    const F84Model model(EmpiricalFrequencies(data), 2.0);
    SearchOptions options;
    options.global = true;
    options.crossLocal = 2;

    LikelihoodTree single(data, model);
    const double bestOfOne = SearchTrees(single, options).front().lnL;

    options.keep = 3;
    LikelihoodTree tree(data, model);
    const auto found = SearchTrees(tree, options);
    ASSERT_EQ(found.size(), 3u);
    std::set<std::string> shapes;
    for (std::size_t k = 0; k < found.size(); ++k) {
        if (k > 0) { EXPECT_LE(found[k].lnL, found[k - 1].lnL); }
        tree.Load(found[k].shape);
        shapes.insert(tree.TopologyKey());
    }
    EXPECT_EQ(shapes.size(), found.size());
    EXPECT_GE(found.front().lnL, bestOfOne - 1e-6);
}

}  // namespace
}  // namespace korvi::phylo

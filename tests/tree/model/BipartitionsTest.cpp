// Splits kept as 64-bit masks against the same splits kept as sets of tip
// names, at taxon counts that end a word, fall one short of it or spill one
// over it, and at a random count of several words.

#include "tree/model/Bipartitions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>

#include "support/RandomTrees.h"
#include "tree/model/TreeTestUtil.h"

namespace korvi::tree {
namespace {

using test::TipSet;

// Random trees, rooted on two or three children; then the first written
// another way and the first with its last tip traded for a random one, so
// that equal splits meet in another order and near ones differ by a tip
// of the last word.
std::vector<test::RandomTree> TreesOver(const std::vector<std::string>& names, std::mt19937& rng,
                                        std::vector<std::string>& newick) {
    std::vector<test::RandomTree> trees;
    for (int k = 0; k < 8; ++k) trees.emplace_back(names, 2 + k % 2, rng);
    for (const test::RandomTree& tree : trees) newick.push_back(tree.Newick());
    trees.push_back(trees.front());
    newick.push_back(trees.back().Newick(&rng));
    trees.push_back(trees.front());
    trees.back().SwapTips(names.back(), names[rng() % (names.size() - 1)]);
    newick.push_back(trees.back().Newick());
    return trees;
}

std::set<TipSet> PlainSplits(const test::RandomTree& tree, const std::vector<std::string>& names, bool rooted) {
    if (!rooted) return tree.Splits(names.front());
    std::set<TipSet> clusters = tree.Clusters();
    std::erase_if(clusters, [&names](const TipSet& c) { return c.size() < 2 || c.size() + 1 > names.size(); });
    return clusters;
}

std::set<TipSet> MaskedSplits(const SplitCollection& splits, std::int32_t tree, const std::vector<std::string>& names) {
    std::set<TipSet> out;
    for (const std::int32_t id : splits.SplitsOfTree(tree)) {
        TipSet tips;
        for (const std::int32_t taxon : splits.TaxaOf(id)) tips.insert(names[static_cast<std::size_t>(taxon)]);
        out.insert(tips);
    }
    return out;
}

TEST(SplitCollection, MaskedSplitsEqualSetsOfNamesAtTaxonCountsAcrossWords) {
    std::mt19937 rng(20261216);
    const std::int32_t randomCount = std::uniform_int_distribution<std::int32_t>(130, 300)(rng);
    for (const std::int32_t n : {63, 64, 65, 127, 128, 129, randomCount})
        for (const bool rooted : {false, true}) {
            SCOPED_TRACE(std::to_string(n) + (rooted ? " taxa, rooted" : " taxa, unrooted"));
            const std::vector<std::string> names = test::TipNames(n);
            std::vector<std::string> newick;
            const std::vector<test::RandomTree> trees = TreesOver(names, rng, newick);
            SplitCollection splits(names, rooted);
            std::vector<std::set<TipSet>> plain;
            for (std::size_t t = 0; t < trees.size(); ++t) {
                splits.AddTree(*testing::Read(newick[t]), static_cast<std::int32_t>(t + 1));
                plain.push_back(PlainSplits(trees[t], names, rooted));
                EXPECT_EQ(MaskedSplits(splits, static_cast<std::int32_t>(t), names), plain[t]) << "tree " << t + 1;
            }
            EXPECT_EQ(plain[0], plain[8]);
            EXPECT_NE(plain[0], plain[9]);
            const std::vector<std::int32_t> distances = splits.RFDistances();
            const std::size_t count = trees.size();
            for (std::size_t a = 0; a < count; ++a)
                for (std::size_t b = 0; b < count; ++b) {
                    std::vector<TipSet> differ;
                    std::set_symmetric_difference(plain[a].begin(), plain[a].end(), plain[b].begin(), plain[b].end(),
                                                  std::back_inserter(differ));
                    EXPECT_EQ(distances[a * count + b], static_cast<std::int32_t>(differ.size())) << a << " " << b;
                }
            for (std::int32_t id = 0; id < splits.SplitCount(); ++id) {
                TipSet tips;
                for (const std::int32_t taxon : splits.TaxaOf(id)) tips.insert(names[static_cast<std::size_t>(taxon)]);
                EXPECT_EQ(splits.Frequency(id), std::count_if(plain.begin(), plain.end(),
                                                              [&tips](const auto& p) { return p.count(tips) > 0; }));
            }
        }
}

}  // namespace
}  // namespace korvi::tree

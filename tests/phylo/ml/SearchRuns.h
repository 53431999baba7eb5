#pragma once
// A likelihood search run for the tests: its trees as text and to the bit,
// and every trial it made, in order.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "phylo/ml/F84Tree.h"
#include "phylo/ml/MLSearch.h"
#include "support/Leases.h"

namespace korvi::test {

struct Searched {
    std::vector<phylo::FoundTree> found;
    std::vector<std::string> newick;
    std::vector<phylo::TrialSeen> trials;
};

inline Searched SearchOn(const phylo::SitePatterns& data, const phylo::F84Model& model, phylo::SearchOptions options,
                         const phylo::LikelihoodShortcuts& shortcuts = {}) {
    Searched out;
    options.onTrial = [&](const phylo::TrialSeen& trial) { out.trials.push_back(trial); };
    phylo::LikelihoodTree tree(data, model);
    tree.SetShortcuts(shortcuts);
    out.found = phylo::SearchTrees(tree, options);
    std::vector<std::string> names;
    for (std::int32_t t = 0; t < data.numTaxa; ++t) names.push_back("t" + std::to_string(t));
    for (const auto& found : out.found) {
        tree.Load(found.shape);
        out.newick.push_back(tree.Newick(names, 0));
    }
    return out;
}

// FNV-1a over what each trial tried: the kind, the subtree and the branch.
inline std::uint64_t TrialsHash(const std::vector<phylo::TrialSeen>& trials) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    auto mix = [&](std::uint32_t word) {
        for (int byte = 0; byte < 4; ++byte) {
            hash ^= (word >> (8 * byte)) & 0xffu;
            hash *= 0x100000001b3u;
        }
    };
    for (const phylo::TrialSeen& trial : trials) {
        mix(trial.addition ? 1u : 0u);
        mix(static_cast<std::uint32_t>(trial.subtree));
        mix(static_cast<std::uint32_t>(trial.target));
    }
    return hash;
}

// The same trials, subtree on branch, in the same order.
inline ::testing::AssertionResult SameMoves(const std::vector<phylo::TrialSeen>& a,
                                            const std::vector<phylo::TrialSeen>& b) {
    for (std::size_t k = 0; k < std::min(a.size(), b.size()); ++k)
        if (a[k].addition != b[k].addition || a[k].subtree != b[k].subtree || a[k].target != b[k].target)
            return ::testing::AssertionFailure() << "trial " << k << " of " << a.size() << " differs: "
                                                 << (a[k].addition ? "addition " : "move ") << a[k].subtree << " on "
                                                 << a[k].target << " against "
                                                 << (b[k].addition ? "addition " : "move ") << b[k].subtree << " on "
                                                 << b[k].target;
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << a.size() << " trials against " << b.size();
    return ::testing::AssertionSuccess();
}

// The same trees, lengths and likelihoods, to the bit.
inline void ExpectSameTrees(const Searched& a, const Searched& b) {
    ASSERT_EQ(a.found.size(), b.found.size());
    for (std::size_t k = 0; k < a.found.size(); ++k) {
        SCOPED_TRACE("tree " + std::to_string(k));
        EXPECT_EQ(a.newick[k], b.newick[k]);
        EXPECT_EQ(a.found[k].lnL, b.found[k].lnL);
        EXPECT_EQ(a.found[k].shape.back, b.found[k].shape.back);
        EXPECT_EQ(a.found[k].shape.len, b.found[k].shape.len);
    }
}

}  // namespace korvi::test

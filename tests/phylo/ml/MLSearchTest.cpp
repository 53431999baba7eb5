// The tree search keeping several trees: with more trees met than there is
// room for, the worst give way and the ones returned stay sound. And the
// search on several threads: every tree and likelihood it returns is the
// one-thread search's, to the bit, and Stop ends it wherever it is.

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <set>

#include "foundation/Host.h"
#include "phylo/ml/F84Tree.h"
#include "phylo/ml/MLSearch.h"
#include "phylo/ml/SearchRuns.h"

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

// Sequences of a random tree whose inner branches are short beside its
// tips: a hard tree, on which additions go astray and moves gain.
std::vector<std::string> HardTreeSequences(std::int32_t taxa, std::int32_t sites, int inner, int tip) {
    std::mt19937 rng(17);
    std::uniform_int_distribution<int> base(0, 3), site(0, sites - 1);
    auto mutate = [&](std::string& seq, int changes) {
        for (int k = 0; k < changes; ++k) seq[static_cast<std::size_t>(site(rng))] = "ACGT"[base(rng)];
    };
    std::vector<std::string> seqs(1);
    for (std::int32_t j = 0; j < sites; ++j) seqs[0] += "ACGT"[base(rng)];
    while (static_cast<std::int32_t>(seqs.size()) < taxa) {
        std::string& parent = seqs[rng() % seqs.size()];
        std::string child = parent;
        mutate(parent, inner);
        mutate(child, inner);
        seqs.push_back(child);
    }
    for (std::string& seq : seqs) mutate(seq, tip);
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
        if (k > 0) {
            EXPECT_LE(found[k].lnL, found[k - 1].lnL);
        }
        tree.Load(found[k].shape);
        shapes.insert(tree.TopologyKey());
    }
    EXPECT_EQ(shapes.size(), found.size());
    EXPECT_GE(found.front().lnL, bestOfOne - 1e-6);
}

// Trials side by side take exactly the one-thread search's decisions: each
// added sequence's place, each move (the first that gains in the order,
// then the rest from the changed tree) and each tree offered to the kept
// ones, in that order; so the trials told, the trees, all their lengths and
// the likelihoods come out the same bits whatever the number of threads.
TEST(MLSearch, SeveralThreadsFindTheOneThreadTreesToTheBit) {
    const test::LeaseForTest eight(8);
    const SitePatterns data = CompressSites(HardTreeSequences(20, 100, 1, 25));
    const F84Model model(EmpiricalFrequencies(data), 2.0);
    struct Case {
        const char* name;
        bool jumble;
        std::int32_t keep, crossLocal;
        bool global, thoroughAdd;
    };
    const Case cases[] = {
        {"input order, local moves", false, 1, 1, false, false},
        {"jumbled, four trees kept, global moves", true, 4, 1, true, false},
        {"jumbled, moves across three branches", true, 1, 3, false, false},
        {"thorough addition, two trees kept", false, 2, 2, false, true},
    };
    for (const Case& c : cases) {
        SearchOptions options;
        options.jumble = c.jumble;
        options.seed = 29;
        options.keep = c.keep;
        options.crossLocal = c.crossLocal;
        options.global = c.global;
        options.thoroughAdd = c.thoroughAdd;
        options.threads = 1;
        const test::Searched one = test::SearchOn(data, model, options);
        // Every count up to the test's lease of eight, and the lease whole.
        for (const std::int32_t threads : {2, 3, 4, 6, 8, 0}) {
            options.threads = threads;
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(SearchThreads(options)) + " threads");
            const test::Searched many = test::SearchOn(data, model, options);
            EXPECT_TRUE(test::SameMoves(many.trials, one.trials));
            test::ExpectSameTrees(many, one);
        }
    }
}

// Counts the polls, and answers Stop from a given one on.
class StopAtPoll : public ProgressSink {
public:
    explicit StopAtPoll(int poll) : stopAt_(poll) {}
    void setRange(double, double) override {}
    void setValue(double) override {}
    bool cancelRequested() override { return ++polls_ >= stopAt_; }
    int polls() const { return polls_; }

private:
    int stopAt_, polls_ = 0;
};

// Stop asked while the search runs on several threads, at its first poll
// or a third of the way through, ends it with no tree, and the search asks
// no more once it has been told.
TEST(MLSearch, StopEndsASearchOnSeveralThreads) {
    const test::LeaseForTest four(4);
    const SitePatterns data = CompressSites(HardTreeSequences(20, 100, 1, 25));
    const F84Model model(EmpiricalFrequencies(data), 2.0);
    SearchOptions options;
    options.global = true;
    options.threads = 3;
    StopAtPoll never(std::numeric_limits<int>::max());
    options.progress = &never;
    LikelihoodTree whole(data, model);
    SearchTrees(whole, options);
    for (const int poll : {1, never.polls() / 3}) {
        StopAtPoll stop(poll);
        options.progress = &stop;
        LikelihoodTree tree(data, model);
        EXPECT_THROW(SearchTrees(tree, options), SearchCancelled) << "stop at poll " << poll;
        EXPECT_EQ(stop.polls(), poll);
    }
}

}  // namespace
}  // namespace korvi::phylo

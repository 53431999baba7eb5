// The threads the likelihood searches take, counted as they run: a search
// keeps within what its options, the environment's cap and its lease allow,
// and the searches of a resampling keep together within the resampling's
// lease. And the crew itself: every member starts each round from the
// source as it is, and a member's failure reaches the caller.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include "foundation/Random.h"
#include "phylo/ml/MLResampling.h"
#include "phylo/ml/MLSearch.h"
#include "phylo/ml/SearchRuns.h"
#include "phylo/ml/SimulatedAlignment.h"
#include "phylo/ml/TrialCrew.h"
#include "support/ScriptedHost.h"

namespace korvi::phylo {
namespace {

// The threads of this process as the system lists them.
std::int32_t TasksNow() {
    const auto tasks = std::filesystem::directory_iterator("/proc/self/task");
    return static_cast<std::int32_t>(std::distance(begin(tasks), end(tasks)));
}

TEST(TrialCrew, ASearchRunsOnNoMoreThreadsThanItIsAllowed) {
    const SitePatterns data = CompressSites(test::SimulatedAlignment(30, 200, 11));
    const F84Model model(EmpiricalFrequencies(data), 2.0);
    struct Case {
        const char* name;
        std::optional<std::int32_t> cap;  // none: a lease of four
        std::int32_t asked, expected;
    };
    const Case cases[] = {
        {"two asked", std::nullopt, 2, 2},
        {"every core asked, two the cap", 2, 0, 2},
        {"three asked, two the cap", 2, 3, 2},
        {"one asked", std::nullopt, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::LeaseForTest cap(c.cap.value_or(4));
        SearchOptions options;
        options.threads = c.asked;
        // The system's count, from inside the trials, beside the search's own.
        const std::int32_t before = TasksNow();
        std::int32_t most = 0;
        options.onTrial = [&](const TrialSeen&) { most = std::max(most, TasksNow()); };
        WorkingThreads::ResetPeak();
        LikelihoodTree tree(data, model);
        SearchTrees(tree, options);
        EXPECT_EQ(WorkingThreads::Peak(), c.expected);
        EXPECT_EQ(most - before + 1, c.expected);
    }
}

TEST(TrialCrew, AResamplingsSearchesKeepTogetherWithinItsLease) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    const std::int32_t n = 12;
    const std::vector<std::string> seqs = test::SimulatedAlignment(n, 300, 13);
    const MLDataSet data{seqs, MLPlaceholders(n), n, 300};
    std::vector<std::string> names;
    for (std::int32_t t = 0; t < n; ++t) names.push_back("seq" + std::to_string(t));
    // More replicates than cores leased, and fewer: one search on both.
    for (const std::int32_t replicates : {5, 1}) {
        SCOPED_TRACE(std::to_string(replicates) + " replicates");
        const test::LeaseForTest cap(2);
        DNAMLWindowState w;
        Random random(3);
        WorkingThreads::ResetPeak();
        const ResampledMLResult result =
            RunResampledML(data, names, 0, replicates, ResampledMLOptions{}, w, nullptr, nullptr, random);
        EXPECT_EQ(result.made, replicates);
        EXPECT_EQ(WorkingThreads::Peak(), 2);
    }
}

// Runs `job` (which does not throw) on the crew, this thread's part waiting
// for every member to come, so that each runs it.
bool RunOnEveryMember(TrialCrew& crew, const LikelihoodTree& source, const TrialCrew::Job& job) {
    std::atomic<std::int32_t> came{0};
    const auto member = [&](LikelihoodTree& tree) {
        job(tree);
        ++came;
    };
    const auto own = [&](LikelihoodTree& tree) {
        member(tree);
        while (came < crew.size()) std::this_thread::yield();
    };
    return crew.RunOnAll(source, member, [] { return false; }, own);
}

// Each round, every member's tree is the source as it is then, whatever
// the member worked out in the rounds before: a change on one side of a
// node, then one on its other side alone, give what a tree of its own gives.
TEST(TrialCrew, EveryRoundStartsFromTheSourceAndAFailureReachesTheCaller) {
    const SitePatterns data = CompressSites(test::SimulatedAlignment(16, 200, 17));
    const F84Model model(EmpiricalFrequencies(data), 2.0);
    LikelihoodTree source(data, model);
    SearchOptions options;
    options.threads = 1;
    SearchTrees(source, options);
    const double lnL = source.LogLikelihood();
    // The branches beside the first tip's neighbour, one leading to an inner node.
    std::int32_t inner = source.nextSlot(source.back(0)), other = source.nextSlot(inner);
    if (source.isTipSlot(source.back(inner))) std::swap(inner, other);
    const std::int32_t deep = source.nextSlot(source.back(inner));
    const auto alone = [&](std::int32_t slot) {
        LikelihoodTree own(data, model);
        own.Load(source.Save());
        own.SetLength(slot, 0.5);
        return own.LogLikelihood();
    };
    TrialCrew crew(source, 3);
    ASSERT_EQ(crew.size(), 3);
    const auto never = [] { return false; };
    for (const std::int32_t slot : {deep, other, deep, other}) {
        const double expected = alone(slot);
        std::atomic<std::int32_t> right{0};
        const auto job = [&](LikelihoodTree& tree) {
            tree.SetLength(slot, 0.5);
            right += tree.LogLikelihood() == expected;
        };
        EXPECT_TRUE(RunOnEveryMember(crew, source, job));
        EXPECT_EQ(right, crew.size()) << "a change of slot " << slot;
    }
    EXPECT_EQ(source.LogLikelihood(), lnL);
    const auto failing = [](LikelihoodTree&) { throw std::runtime_error("a member failed"); };
    EXPECT_THROW(crew.RunOnAll(source, failing, never), std::runtime_error);
    std::atomic<std::int32_t> ran{0};
    EXPECT_TRUE(RunOnEveryMember(crew, source, [&](LikelihoodTree&) { ++ran; }));
    EXPECT_EQ(ran, crew.size());
}

// A round whose work this thread has taken alone ends without the members
// that had not come by then; none of them runs its job afterwards, when
// the job and the source may be gone.
TEST(TrialCrew, AMemberThatComesAfterTheRoundHasEndedLeavesItsJobAlone) {
    const SitePatterns data = CompressSites(test::SimulatedAlignment(8, 60, 19));
    const F84Model model(EmpiricalFrequencies(data), 2.0);
    LikelihoodTree source(data, model);
    source.StartTriple(0, 1, 2, 0.1);
    TrialCrew crew(source, 4);
    const auto never = [] { return false; };
    constexpr int kRounds = 300;
    std::vector<std::atomic<std::int32_t>> runs(kRounds);
    std::vector<std::int32_t> atReturn(kRounds);
    for (int round = 0; round < kRounds; ++round) {
        auto& count = runs[static_cast<std::size_t>(round)];
        EXPECT_TRUE(crew.RunOnAll(source, [&](LikelihoodTree&) { ++count; }, never, [](LikelihoodTree&) {}));
        atReturn[static_cast<std::size_t>(round)] = count;
        // Time for the members that had not come to come while no round is open.
        for (int k = 0; k < 2000; ++k) std::this_thread::yield();
    }
    // Every member has come to a later round once this one has ended.
    EXPECT_TRUE(RunOnEveryMember(crew, source, [](LikelihoodTree&) {}));
    for (int round = 0; round < kRounds; ++round)
        ASSERT_EQ(runs[static_cast<std::size_t>(round)], atReturn[static_cast<std::size_t>(round)]) << "round " << round;
}

// What a Stop does: every member fails at the same moment, so that all of
// them write the failure record at once. One of their failures reaches the
// caller, and the next round starts with none and with no member stopping.
TEST(TrialCrew, EveryMemberFailingAtOnceGivesOneOfTheirFailuresAndACleanNextRound) {
    const SitePatterns data = CompressSites(test::SimulatedAlignment(8, 100, 19));
    const F84Model model(EmpiricalFrequencies(data), 2.0);
    const LikelihoodTree source(data, model);
    TrialCrew crew(source, 4);
    ASSERT_GE(crew.size(), 2) << "a crew of one member cannot show it";
    const auto never = [] { return false; };
    std::barrier together(crew.size());
    std::atomic<std::int32_t> arrived{0};
    const auto failing = [&](LikelihoodTree&) {
        const std::int32_t member = arrived++;
        together.arrive_and_wait();
        throw std::runtime_error("member " + std::to_string(member));
    };
    std::set<std::string> failures;
    for (std::int32_t m = 0; m < crew.size(); ++m) failures.insert("member " + std::to_string(m));
    try {
        crew.RunOnAll(source, failing, never);
        ADD_FAILURE() << "no failure reached the caller";
    } catch (const std::runtime_error& failure) {
        EXPECT_EQ(failures.count(failure.what()), 1u) << failure.what();
    }
    // Every member comes to this round: the caller's own part waits for them.
    std::atomic<std::int32_t> going{0};
    std::barrier again(crew.size());
    const auto counting = [&](LikelihoodTree&) {
        going += !crew.stopping();
        again.arrive_and_wait();
    };
    EXPECT_TRUE(crew.RunOnAll(source, counting, never));
    EXPECT_EQ(going, crew.size());
}

}  // namespace
}  // namespace korvi::phylo

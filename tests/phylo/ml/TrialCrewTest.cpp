// The threads the likelihood searches take, counted as they run: a search
// keeps within what its options, the environment's cap and its lease allow,
// and the searches of a resampling keep together within the resampling's
// lease. And the crew itself: every member starts each round from the
// source as it is, and a member's failure reaches the caller.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include "foundation/Random.h"
#include "foundation/WorkerLease.h"
#include "phylo/ml/MLResampling.h"
#include "phylo/ml/MLSearch.h"
#include "phylo/ml/SearchRuns.h"
#include "phylo/ml/SimulatedAlignment.h"
#include "phylo/ml/TrialCrew.h"
#include "support/ScriptedHost.h"

namespace korvi::phylo {
namespace {

// A search's own thread and the lease's workers its rounds and fits take,
// counted by the lease as they run.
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
        ResetThreadsAtWorkPeak();
        LikelihoodTree tree(data, model);
        SearchTrees(tree, options);
        EXPECT_EQ(ThreadsAtWorkPeak(), c.expected);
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
        ResetThreadsAtWorkPeak();
        const ResampledMLResult result =
            RunResampledML(data, names, 0, replicates, ResampledMLOptions{}, w, nullptr, nullptr, random);
        EXPECT_EQ(result.made, replicates);
        EXPECT_EQ(ThreadsAtWorkPeak(), 2);
    }
}

// Runs `job` (which does not throw) once for every member of the crew.
bool RunOnEveryMember(TrialCrew& crew, const LikelihoodTree& source, const TrialCrew::Job& job) {
    return crew.RunOnAll(source, job, [] { return false; });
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

// Every member's job runs within its round, on a worker or on this thread:
// none runs after the call has returned, when the job and the source may be
// gone.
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
        EXPECT_TRUE(crew.RunOnAll(source, [&](LikelihoodTree&) { ++count; }, never));
        atReturn[static_cast<std::size_t>(round)] = count;
        ASSERT_EQ(count, crew.size()) << "round " << round;
        // Time for the members that had not come to come while no round is
        // open: a sleep, which lets them run however busy the core, where
        // yielding to another busy program waits a whole time slice each time.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Every member has come to a later round once this one has ended.
    EXPECT_TRUE(RunOnEveryMember(crew, source, [](LikelihoodTree&) {}));
    for (int round = 0; round < kRounds; ++round)
        ASSERT_EQ(runs[static_cast<std::size_t>(round)], atReturn[static_cast<std::size_t>(round)]) << "round " << round;
}

// The thread that runs a round looks at the Stop in its own trials, not
// only once they are over, and asks no more once it has been told; the next
// round starts without it. A crew of one member runs its job on this thread.
TEST(TrialCrew, TheRoundsThreadLooksAtTheStopInItsTrialsAndAsksNoMoreOnceTold) {
    const SitePatterns data = CompressSites(test::SimulatedAlignment(8, 60, 19));
    const F84Model model(EmpiricalFrequencies(data), 2.0);
    LikelihoodTree source(data, model);
    source.StartTriple(0, 1, 2, 0.1);
    TrialCrew crew(source, 1);
    int asked = 0;
    bool sawStop = false;
    const auto trials = [&](LikelihoodTree&) {
        // Far longer than the looks are apart, however busy the machine.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!crew.stopping() && std::chrono::steady_clock::now() < limit) {
            crew.look();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        sawStop = crew.stopping();
    };
    EXPECT_FALSE(crew.RunOnAll(source, trials, [&] { return ++asked > 0; }));
    EXPECT_TRUE(sawStop) << "the Stop was not looked at during the trials";
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(crew.RunOnAll(source, [](LikelihoodTree&) {}, [] { return false; }));
    EXPECT_FALSE(crew.stopping());
}

// What a Stop does: every member fails at the same moment, so that all of
// them write the failure record at once. One of their failures reaches the
// caller, and the next round starts with none and with no member stopping.
TEST(TrialCrew, EveryMemberFailingAtOnceGivesOneOfTheirFailuresAndACleanNextRound) {
    const SitePatterns data = CompressSites(test::SimulatedAlignment(8, 100, 19));
    const F84Model model(EmpiricalFrequencies(data), 2.0);
    const LikelihoodTree source(data, model);
    // The members must run at once to show it, whatever the machine's cores.
    const test::LeaseForTest four(4);
    TrialCrew crew(source, 4);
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

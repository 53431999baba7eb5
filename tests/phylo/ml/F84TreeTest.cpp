// The likelihood tree keeps the partial likelihoods of earlier steps and
// drops only those a change makes stale: after any run of fits, new lengths,
// prunings, regraftings and restorations, a branch fitted on the tree gives
// the very bits it gives on a fresh copy that computes everything anew, and
// on a copy that borrows the tree's partial likelihoods; and the fit of
// every branch gives the same bits on any number of threads.

#include "phylo/ml/F84Tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include "foundation/WorkerLease.h"
#include "phylo/ml/TrialCrew.h"
#include "support/Leases.h"
#include "support/RandomTrees.h"

namespace korvi::phylo {
namespace {

// Sequences that drift apart from one ancestor, each with its own changes.
std::vector<std::string> DriftedSequences(std::int32_t taxa, std::int32_t sites, std::mt19937& rng) {
    std::uniform_int_distribution<int> base(0, 3), site(0, sites - 1);
    std::string ancestor;
    for (std::int32_t j = 0; j < sites; ++j) ancestor += "ACGT"[base(rng)];
    std::vector<std::string> seqs;
    for (std::int32_t t = 0; t < taxa; ++t) {
        if (t % 4 == 0)
            for (int k = 0; k < sites / 10; ++k) ancestor[static_cast<std::size_t>(site(rng))] = "ACGT"[base(rng)];
        std::string tip = ancestor;
        for (int k = 0; k < sites / 6; ++k) tip[static_cast<std::size_t>(site(rng))] = "ACGTRN"[base(rng) + t % 3];
        seqs.push_back(tip);
    }
    return seqs;
}

// Branches of the tree that stays when a subtree is lifted off.
void StayingBranches(const LikelihoodTree& tree, std::int32_t slot, std::vector<std::int32_t>& out) {
    out.push_back(slot);
    const std::int32_t x = tree.back(slot);
    if (tree.isTipSlot(x)) return;
    StayingBranches(tree, tree.nextSlot(x), out);
    StayingBranches(tree, tree.nextSlot(tree.nextSlot(x)), out);
}

template <class T>
const T& Pick(const std::vector<T>& from, std::mt19937& rng) {
    return from[rng() % from.size()];
}

// Every tip of the data on a tree of three, each on a branch drawn at random.
void GrowAtRandom(LikelihoodTree& tree, std::mt19937& rng) {
    tree.StartTriple(0, 1, 2, 0.1);
    for (std::int32_t tip = 3; tip < tree.numTaxa(); ++tip) tree.InsertTip(tip, Pick(tree.Branches(), rng));
}

TEST(LikelihoodTree, KeptVectorsGiveTheBitsOfAFreshTreeAfterEveryChange) {
    std::mt19937 rng(11);
    const SitePatterns data = CompressSites(DriftedSequences(26, 90, rng));
    const F84Model model(EmpiricalFrequencies(data), 2.0);
    LikelihoodTree tree(data, model), fresh(data, model), copied(data, model);
    std::uniform_real_distribution<double> length(0.001, 0.3);

    // A branch drawn at random, fitted on the tree, on a fresh copy, and on
    // a copy that borrows the tree's vectors over its own earlier ones.
    auto sameFit = [&]() -> testing::AssertionResult {
        const std::int32_t s = Pick(tree.Branches(), rng);
        fresh.Load(tree.Save());
        copied.Borrow(tree);
        const double fromCopy = copied.OptimizeBranch(s);
        const double kept = tree.OptimizeBranch(s), anew = fresh.OptimizeBranch(s);
        if (kept == anew && fromCopy == anew) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "branch " << s << ": " << kept << " and " << fromCopy << " against "
                                           << anew;
    };
    tree.StartTriple(0, 1, 2, 0.1);
    for (std::int32_t tip = 3; tip < data.numTaxa; ++tip) {
        tree.InsertTip(tip, Pick(tree.Branches(), rng));
        if (tip % 3 == 0) tree.OptimizeAround(tree.back(tip), 1);
        ASSERT_TRUE(sameFit()) << "with " << tip + 1 << " tips";
    }
    // Moves as a search makes them, drawn at random.
    for (int step = 0; step < 600; ++step) {
        switch (rng() % 4) {
        case 0:
            tree.OptimizeBranch(Pick(tree.Branches(), rng), 8, 1e-4, false);
            break;
        case 1: {
            // One draw after the other: a call's arguments come in the
            // compiler's own order.
            const double newLength = length(rng);
            tree.SetLength(Pick(tree.Branches(), rng), newLength);
            break;
        }
        case 2:
            tree.OptimizeAround(Pick(tree.InnerSlots(), rng), 1);
            break;
        default: {
            const std::int32_t p = Pick(tree.InnerSlots(), rng);
            const auto lifted = tree.Prune(p);
            std::vector<std::int32_t> staying;
            StayingBranches(tree, lifted.a, staying);
            StayingBranches(tree, lifted.b, staying);
            // A trial placement, fitted, then lifted again as a search does.
            const std::int32_t trial = Pick(staying, rng);
            tree.Regraft(p, trial);
            tree.OptimizeAround(p, 1);
            tree.Prune(p);
            if (rng() % 3 == 0) tree.Restore(lifted);
            else tree.Regraft(p, Pick(staying, rng));
        }
        }
        ASSERT_TRUE(sameFit()) << "step " << step;
    }
}

// The vectors turned to face the first tip (as the fit of every branch
// leaves them, here with no round of fits) are new to every later
// computation: a branch fitted after it gives the bits of a fresh tree, also
// where the branch a vector was carried along before has the length of the
// one it is carried along after (here every branch has one length).
TEST(LikelihoodTree, VectorsTurnedToFaceTheFirstTipAreNewToLaterFits) {
    std::mt19937 rng(31);
    const SitePatterns data = CompressSites(DriftedSequences(14, 120, rng));
    const F84Model model(EmpiricalFrequencies(data), 2.0);
    LikelihoodTree tree(data, model), fresh(data, model);
    GrowAtRandom(tree, rng);
    for (const std::int32_t s : tree.Branches()) tree.SetLength(s, 0.1);
    const auto shape = tree.Save();
    for (const std::int32_t before : tree.Branches())
        for (const std::int32_t after : tree.Branches()) {
            tree.Load(shape);
            tree.OptimizeBranch(before);
            tree.OptimizeAll(0, 1e-3);
            fresh.Load(tree.Save());
            ASSERT_EQ(tree.OptimizeBranch(after), fresh.OptimizeBranch(after)) << before << " then " << after;
        }
}

// A copy that reads its lender's vectors fits and moves as a fresh tree of
// the same shape and lengths does, to the bit, on any number of threads.
TEST(LikelihoodTree, ABorrowerFitsAsAFreshTreeDoes) {
    std::mt19937 rng(17);
    const SitePatterns data = CompressSites(DriftedSequences(24, 120, rng));
    const F84Model model(EmpiricalFrequencies(data), 2.0);
    LikelihoodTree tree(data, model), borrower(data, model), fresh(data, model);
    GrowAtRandom(tree, rng);
    tree.OptimizeAll(2, 1e-3);
    struct Case {
        const char* name;
        std::function<void(LikelihoodTree&, std::mt19937&)> work;
    };
    const Case cases[] = {
        {"two branches fitted, most vectors still the lender's",
         [](LikelihoodTree& t, std::mt19937& r) {
             t.OptimizeBranch(Pick(t.Branches(), r));
             t.OptimizeBranch(Pick(t.Branches(), r));
         }},
        {"every branch fitted", [](LikelihoodTree& t, std::mt19937&) { t.OptimizeAll(3, 1e-4); }},
        {"every branch fitted on three threads", [](LikelihoodTree& t, std::mt19937&) { t.OptimizeAll(3, 1e-4, 3); }},
        {"a subtree moved and fitted",
         [](LikelihoodTree& t, std::mt19937& r) {
             const std::int32_t p = Pick(t.InnerSlots(), r);
             const auto lifted = t.Prune(p);
             std::vector<std::int32_t> staying;
             StayingBranches(t, lifted.a, staying);
             t.Regraft(p, Pick(staying, r));
             t.OptimizeAround(p, 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        borrower.Borrow(tree);
        fresh.Load(tree.Save());
        std::mt19937 forBorrower = rng, forFresh = rng;
        c.work(borrower, forBorrower);
        c.work(fresh, forFresh);
        EXPECT_EQ(borrower.Save().len, fresh.Save().len);
        EXPECT_EQ(borrower.LogLikelihood(), fresh.LogLikelihood());
        EXPECT_EQ(borrower.OptimizeAll(4, 1e-3), fresh.OptimizeAll(4, 1e-3, 2));
        tree.Load(fresh.Save());
        tree.OptimizeAll(1, 1e-3);
        rng.discard(5);
    }
}

// Every branch fitted, from lengths far from their best, comes out the same
// to the bit on any number of threads: each branch is fitted from the
// lengths its place in the walk from the first tip gives it, whichever
// thread takes it and whenever the branches it waits for end. Trees of 120
// tips have passes large enough for every count to share them: one grown at
// random, and a chain hanging from the first tip, whose branches come one
// by one, each waiting for the one above it.
TEST(LikelihoodTree, TheFitGivesTheSameBitsOnAnyNumberOfThreads) {
    std::mt19937 rng(23);
    const SitePatterns data = CompressSites(DriftedSequences(120, 200, rng));
    const F84Model model(EmpiricalFrequencies(data), 2.0);
    const test::LeaseForTest eight(8);
    const struct {
        const char* name;
        std::function<void(LikelihoodTree&, std::mt19937&)> grow;
    } shapes[] = {
        {"grown at random", GrowAtRandom},
        {"every tip added on the first tip's branch",
         [](LikelihoodTree& tree, std::mt19937&) {
             tree.StartTriple(0, 1, 2, 0.1);
             for (std::int32_t tip = 3; tip < tree.numTaxa(); ++tip) tree.InsertTip(tip, 0);
         }},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        LikelihoodTree start(data, model);
        shape.grow(start, rng);
        LikelihoodTree one(data, model);
        one.Load(start.Save());
        const double lnL = one.OptimizeAll(6, 1e-4);
        EXPECT_GT(lnL, start.LogLikelihood());
        for (const std::int32_t threads : {2, 3, 4, 6, 8}) {
            SCOPED_TRACE(std::to_string(threads) + " threads");
            LikelihoodTree many(data, model);
            many.Load(start.Save());
            ResetThreadsAtWorkPeak();
            EXPECT_EQ(many.OptimizeAll(6, 1e-4, threads), lnL);
            EXPECT_GE(ThreadsAtWorkPeak(), 2) << "the fit was not shared";
            EXPECT_EQ(many.Save().len, one.Save().len);
            EXPECT_EQ(many.LogLikelihood(), lnL);
        }
    }
}

// The fit wakes a worker for every four parts of a group at first, asks
// each for twice as many after a hand-over whose workers took none, for
// half after one whose workers took half, and for half after many groups
// it kept that four parts a worker would have handed over.
TEST(HandOverPace, AsksMorePartsOfWorkersThatCameTooLateAndFewerOfThoseThatCameInTime) {
    HandOverPace pace;
    EXPECT_EQ(pace.workers(7, 6), 1u);
    EXPECT_EQ(pace.workers(8, 6), 2u);
    EXPECT_EQ(pace.workers(100, 6), 6u);
    EXPECT_EQ(pace.workers(100, 1), 1u);
    struct Step {
        std::size_t parts, byWorkers, partsPerWorker;
    };
    const Step steps[] = {{8, 0, 8},    {8, 0, 16},  {16, 7, 16},  {16, 8, 8}, {32, 0, 16}, {32, 0, 32},
                          {64, 0, 64},  {64, 0, 64}, {64, 64, 32}, {64, 1, 32}, {64, 40, 16}, {8, 4, 8},
                          {8, 8, 4},    {8, 8, 4}};
    for (const Step& step : steps) {
        pace.handedOver(step.parts, step.byWorkers);
        EXPECT_EQ(pace.partsPerWorker(), step.partsPerWorker) << step.parts << " parts, " << step.byWorkers;
    }
    for (int late = 0; late < 5; ++late) pace.handedOver(100, 0);
    ASSERT_EQ(pace.partsPerWorker(), HandOverPace::kMost);
    // The first group kept that four parts a worker would have handed over.
    EXPECT_EQ(pace.workers(127, 6), 1u);
    // Groups too small for four parts a worker, or fitted on one thread, do not count.
    for (std::size_t k = 0; k < 2 * HandOverPace::kRetryAfter; ++k) {
        EXPECT_EQ(pace.workers(7, 6), 1u);
        EXPECT_EQ(pace.workers(100, 1), 1u);
    }
    for (std::size_t k = 2; k < HandOverPace::kRetryAfter; ++k) EXPECT_EQ(pace.workers(8, 6), 1u);
    EXPECT_EQ(pace.partsPerWorker(), HandOverPace::kMost);
    EXPECT_EQ(pace.workers(8, 6), 1u);
    EXPECT_EQ(pace.partsPerWorker(), HandOverPace::kMost / 2);
    EXPECT_EQ(pace.workers(64, 6), 2u);
}

// On cores shared with other programs the fit keeps its parts on one
// thread while that has been faster, trying the other way now and then: the
// way taken follows its groups' times a quarter at a time, the way tried
// takes its latest group's time.
TEST(HandOverPace, KeepsThePartsOnOneThreadWhileThatIsFaster) {
    HandOverPace pace;
    const auto timed = [&](std::size_t workers, double microsecondsPerPart) {
        pace.timed(100, workers, 100 * microsecondsPerPart * 1e-6);
    };
    // The groups up to the next try of the other way, and that try; groups
    // too small to share, and fits asked of one thread, stay on one thread
    // and do not count.
    const auto expectWay = [&](std::size_t taken, std::size_t tried) {
        for (std::size_t k = 1; k < HandOverPace::kTryOtherAfter; ++k) {
            ASSERT_EQ(pace.workers(100, 6), taken) << k;
            ASSERT_EQ(pace.workers(7, 6), 1u);
            ASSERT_EQ(pace.workers(100, 1), 1u);
        }
        EXPECT_EQ(pace.workers(100, 6), tried);
    };
    expectWay(6, 1);
    timed(6, 1.0);
    timed(1, 3.0);
    expectWay(6, 1);
    // Tried again, one thread is faster now: its latest time counts whole.
    timed(1, 0.9);
    expectWay(1, 6);
    // Two threads are a sharing too.
    timed(2, 1.2);
    // One slow group on one thread does not turn it; a second does.
    timed(1, 2.0);
    expectWay(1, 6);
    timed(1, 2.0);
    expectWay(6, 1);
}

// Runs `work` on a thread of its own while the test's thread watches the
// steps it counts: true once the work has ended, false once its steps have
// stood still for kStillPolls yields of the test's thread, counted rather
// than timed, so that a busy machine, which slows the yields too, does not
// fail it. A work that never ends is left on its thread, holding the state
// it shares with that thread, so that a hang fails the test instead of
// hanging it.
constexpr long kStillPolls = 5'000'000;

bool EndsWhileItMoves(std::function<void(std::atomic<long>& steps)> work) {
    struct Watched {
        std::function<void(std::atomic<long>&)> work;
        std::atomic<long> steps{0};
        std::atomic<bool> over{false};
    };
    const auto watched = std::make_shared<Watched>();
    watched->work = std::move(work);
    std::thread worker([watched] {
        watched->work(watched->steps);
        watched->over = true;
    });
    long seen = -1;
    for (long still = 0; !watched->over && still < kStillPolls; ++still) {
        std::this_thread::yield();
        if (const long now = watched->steps.load(); now != seen) {
            seen = now;
            still = 0;
        }
    }
    if (!watched->over) {
        worker.detach();
        return false;
    }
    worker.join();
    return true;
}

// A part that fails ends the rest of its run unfitted, so that a part of
// another run that waits for one of them goes on, and the run's error is
// thrown once every part taken has ended. The failing part fails only once
// the other run's first part waits for the failing run's last: the two runs
// go side by side on a lease of two.
TEST(ShareOut, APartThatFailsEndsItsRunAndNoPartOfAnotherRunWaitsForEver) {
    const test::LeaseForTest two(2);
    struct Run {
        std::atomic<bool> waiting{false}, failedWhileWaiting{false};
        std::atomic<int> fitted{0};
        std::string error;
    };
    const auto run = std::make_shared<Run>();
    const bool ended = EndsWhileItMoves([run](std::atomic<long>& steps) {
        HandOverPace pace;
        try {
            ShareOut({4, 8}, 2, pace, [&](std::size_t k, const PartsEnded& ended) {
                if (k == 0) {
                    for (long poll = 0; !run->waiting && poll < kStillPolls; ++poll) std::this_thread::yield();
                    run->failedWhileWaiting = run->waiting.load();
                    throw std::runtime_error("part 0 failed");
                }
                if (k == 4) {
                    run->waiting = true;
                    ended.await(3);
                }
                ++run->fitted;
                ++steps;
            });
        } catch (const std::runtime_error& e) {
            run->error = e.what();
        }
    });
    ASSERT_TRUE(ended) << "a part of the second run waits for ever for a part of the failed first run";
    EXPECT_TRUE(run->failedWhileWaiting) << "the second run did not wait beside the first";
    EXPECT_EQ(run->error, "part 0 failed");
    // The second run's parts, none of the first's.
    EXPECT_EQ(run->fitted, 4);
}

// A part that waits for itself or for a part after it could wait for ever:
// the wait is an error, thrown out of the hand-over, on one thread as on
// several.
TEST(ShareOut, APartThatWaitsForItselfOrALaterPartIsAnError) {
    const test::LeaseForTest four(4);
    for (const std::int32_t threads : {1, 4})
        for (const std::size_t waitedFor : {std::size_t{5}, std::size_t{6}, std::size_t{11}}) {
            SCOPED_TRACE(std::to_string(threads) + " threads, part 5 waits for part " + std::to_string(waitedFor));
            const auto error = std::make_shared<std::string>();
            const bool ended = EndsWhileItMoves([=](std::atomic<long>& steps) {
                HandOverPace pace;
                try {
                    ShareOut({3, 6, 9, 12}, threads, pace, [&](std::size_t k, const PartsEnded& ended) {
                        if (k == 5) ended.await(waitedFor);
                        ++steps;
                    });
                } catch (const std::exception& e) {
                    *error = e.what();
                }
            });
            ASSERT_TRUE(ended) << "the hand-over never ended";
            EXPECT_NE(error->find("Part 5 of a hand-over waits for part " + std::to_string(waitedFor) +
                                  ", which does not come before it."),
                      std::string::npos)
                << *error;
        }
}

// A hand-over drawn at random: many short runs, each part waiting for up to
// three parts anywhere before it.
struct RandomPlan {
    std::vector<std::size_t> runEnds;
    std::vector<std::vector<std::size_t>> waits;
};

RandomPlan DrawPlan(std::size_t parts, std::mt19937& rng) {
    RandomPlan plan;
    for (std::size_t end = 0; end < parts;) {
        end = std::min(parts, end + 1 + rng() % 4);
        plan.runEnds.push_back(end);
    }
    plan.waits.resize(parts);
    for (std::size_t k = 1; k < parts; ++k)
        for (std::size_t w = rng() % 4; w-- > 0;) plan.waits[k].push_back(rng() % k);
    return plan;
}

// A thread paused as a busy machine may pause it: not at all, for a few
// turns of the scheduler, or for a short spin, as `draw` says.
void PauseAtRandom(std::uint32_t draw) {
    switch (draw % 4) {
    case 0:
        for (std::uint32_t turn = 0; turn <= draw % 16; ++turn) std::this_thread::yield();
        break;
    case 1:
        for (std::uint32_t spin = 0; spin < draw % 3000; ++spin) std::atomic_signal_fence(std::memory_order_seq_cst);
        break;
    default:
        break;
    }
}

// Every part of every hand-over runs once, after the parts it waits for,
// and every wait ends: hand-overs of many short runs whose parts wait for
// parts anywhere before them, side by side in the members of a crew as the
// search runs its trials, on more threads than the machine's cores (a lease
// of twelve on two cores), each thread paused at points drawn at random
// before, between and after its waits. Repeated from several seeds.
TEST(ShareOut, EveryWaitEndsWithManyThreadsPausedAtRandom) {
    const test::LeaseOf twoCores(std::nullopt, 2);
    const test::LeaseForTest twelve(12);
    constexpr std::size_t kMembers = 3, kHandOvers = 12, kParts = 160;
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const bool ended = EndsWhileItMoves([seed](std::atomic<long>& steps) {
            RunParts(
                kMembers,
                [&](std::size_t member, bool) {
                    std::mt19937 rng(seed * 100 + static_cast<std::uint32_t>(member));
                    HandOverPace pace;
                    for (std::size_t handOver = 0; handOver < kHandOvers; ++handOver) {
                        const RandomPlan plan = DrawPlan(kParts, rng);
                        std::vector<std::atomic<int>> runs(kParts);
                        std::atomic<std::size_t> early{0};
                        const std::uint32_t pauses = rng();
                        ShareOut(plan.runEnds, 12, pace, [&](std::size_t k, const PartsEnded& ended) {
                            std::mt19937 draw(pauses + static_cast<std::uint32_t>(k));
                            PauseAtRandom(draw());
                            for (const std::size_t before : plan.waits[k]) {
                                ended.await(before);
                                if (runs[before] == 0) ++early;
                                PauseAtRandom(draw());
                            }
                            ++runs[k];
                            PauseAtRandom(draw());
                            ++steps;
                        });
                        EXPECT_EQ(early, 0u) << "a part went on before a part it waits for had ended";
                        EXPECT_EQ(std::count(runs.begin(), runs.end(), 1), static_cast<long>(kParts))
                            << "not every part ran once";
                    }
                },
                kMembers);
        });
        ASSERT_TRUE(ended) << "a wait of a hand-over never ended";
    }
}


// A trial fit asked to beat a floor gives the exact log-likelihood whenever
// it may be above the floor, and gives up only on trials surely below it.
TEST(LikelihoodTree, TrialAboveAFloorIsExactAndOnlyHopelessTrialsGiveUp) {
    std::mt19937 rng(5);
    const SitePatterns data = CompressSites(DriftedSequences(30, 240, rng));
    const F84Model model(EmpiricalFrequencies(data), 2.0);
    LikelihoodTree tree(data, model), trial(data, model);
    GrowAtRandom(tree, rng);
    tree.OptimizeAll(4, 1e-3);
    const auto shape = tree.Save();
    const double lowest = -std::numeric_limits<double>::infinity();
    for (const std::int32_t p : tree.InnerSlots()) {
        tree.Load(shape);
        const double exact = tree.OptimizeAround(p, 1);
        const double scale = std::abs(exact);
        for (const double floor : {exact - 1e3, exact - 1e-9 * scale, exact - 1e-14 * scale}) {
            trial.Load(shape);
            EXPECT_EQ(trial.OptimizeAround(p, 1, floor), exact) << "slot " << p << ", floor " << floor - exact;
        }
        trial.Load(shape);
        EXPECT_EQ(trial.OptimizeAround(p, 1, exact + 1e-3 * scale), lowest) << "slot " << p;
    }
}

// A tree's key, made of its splits as 64-bit masks, is the same for two
// trees exactly when their splits as sets of names are, at taxon counts
// around the ends of words. Beside random trees: one written another way,
// one with its last tip traded for another, and the same made without the
// first tip, which leaves that tip's bit out of every mask.
TEST(LikelihoodTree, KeysAreEqualExactlyWhenTheSplitsAsNamesAreAtTaxonCountsAcrossWords) {
    std::mt19937 rng(64);
    const std::int32_t randomCount = std::uniform_int_distribution<std::int32_t>(130, 300)(rng);
    for (const std::int32_t n : {63, 64, 65, 127, 128, 129, randomCount}) {
        SCOPED_TRACE(std::to_string(n) + " taxa");
        const std::vector<std::string> names = test::TipNames(n);
        std::unordered_map<std::string, std::int32_t> tipOf;
        for (std::int32_t t = 0; t < n; ++t) tipOf[names[static_cast<std::size_t>(t)]] = t;
        const SitePatterns data = CompressSites(DriftedSequences(n, 20, rng));
        const F84Model model(EmpiricalFrequencies(data), 2.0);
        std::vector<std::string> keys;
        std::vector<std::set<test::TipSet>> plain;
        const auto add = [&](const test::RandomTree& shape, const std::string& first, std::mt19937* shuffle) {
            LikelihoodTree tree(data, model);
            std::string error;
            ASSERT_TRUE(tree.BuildFromNewick(shape.Newick(shuffle), tipOf, false, first != names[0], error)) << error;
            keys.push_back(tree.TopologyKey());
            plain.push_back(shape.Splits(first));
        };
        for (const bool withoutFirst : {false, true}) {
            const std::vector<std::string> held(names.begin() + (withoutFirst ? 1 : 0), names.end());
            for (int k = 0; k < 4; ++k) add(test::RandomTree(held, 2 + k % 2, rng), held[0], nullptr);
            test::RandomTree traded(held, 3, rng);
            add(traded, held[0], nullptr);
            add(traded, held[0], &rng);
            traded.SwapTips(held.back(), held[rng() % (held.size() - 1)]);
            add(traded, held[0], nullptr);
        }
        ASSERT_EQ(keys.size(), 14u);
        for (std::size_t a = 0; a < keys.size(); ++a)
            for (std::size_t b = 0; b < keys.size(); ++b)
                EXPECT_EQ(keys[a] == keys[b], a / 7 == b / 7 && plain[a] == plain[b]) << a << " " << b;
        EXPECT_EQ(keys[4], keys[5]);
        EXPECT_NE(keys[5], keys[6]);
    }
}

// A tree of thousands of tips, its lengths far from their best, and their
// fit on one thread.
struct LargeFit {
    explicit LargeFit(std::mt19937& rng)
        : data(CompressSites(DriftedSequences(2400, 24, rng))), model(EmpiricalFrequencies(data), 2.0),
          start(data, model) {
        GrowAtRandom(start, rng);
        LikelihoodTree one(data, model);
        one.Load(start.Save());
        lnL = one.OptimizeAll(2, 1e-4);
        lengths = one.Save().len;
    }

    SitePatterns data;
    F84Model model;
    LikelihoodTree start;
    double lnL;
    std::vector<double> lengths;
};

// The fit of a tree of thousands of tips ends with the lengths and
// likelihood of its fit on one thread, to the bit, on more threads than the
// cores (a lease of twelve on two), alone and in the members of a crew side
// by side, each member's fit a hand-over within the crew's, repeatedly.
TEST(LikelihoodTree, TheFitOfThousandsOfTipsEndsWithTheOneThreadBitsOnManyThreadsAloneAndInACrew) {
    std::mt19937 rng(31);
    const auto fit = std::make_shared<LargeFit>(rng);
    const test::LeaseOf twoCores(std::nullopt, 2);
    const test::LeaseForTest twelve(12);
    const bool ended = EndsWhileItMoves([fit](std::atomic<long>& steps) {
        const auto fitted = [&](LikelihoodTree& tree) {
            EXPECT_EQ(tree.OptimizeAll(2, 1e-4, 12), fit->lnL);
            EXPECT_EQ(tree.Save().len, fit->lengths);
            ++steps;
        };
        LikelihoodTree alone(fit->data, fit->model);
        TrialCrew crew(fit->start, 3);
        for (int round = 0; round < 2; ++round) {
            alone.Load(fit->start.Save());
            fitted(alone);
            EXPECT_TRUE(crew.RunOnAll(fit->start, fitted, [] { return false; }));
        }
    });
    ASSERT_TRUE(ended) << "a wait of the fit never ended";
}

}  // namespace
}  // namespace korvi::phylo

// The lease of cores: what it allows (KORVI_THREADS, the affinity mask, a
// control group's CPU quota), and runs of parts that keep within it, hand
// each part out once, stop at the first error and end in a refusal when the
// system will not start a thread.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "foundation/CatchError.h"
#include "foundation/WorkerLease.h"
#include "support/Leases.h"
#include "support/RunErrorChecks.h"
#include "support/TempFolder.h"

namespace korvi {
namespace {

using test::LeaseForTest;
using test::LeaseOf;
using test::ThreadsInParts;

// The lease with the variable unset.
std::int32_t MachineLease() {
    const LeaseOf none(std::nullopt);
    return LeasedThreads();
}

TEST(WorkerLease, TheLeastOfTheVariableTheCoresAndTheQuota) {
    const std::int32_t machine = MachineLease();
    // On a machine of one core every case leases one thread; on more, the
    // variable and the cores are told apart.
    const std::optional<std::int32_t> all;
    for (const auto& [variable, cores] : std::vector<std::pair<std::optional<std::int32_t>, std::optional<std::int32_t>>>{
             {2, all}, {1, all}, {100000, all}, {8, 2}, {1, 2}, {all, 2}, {all, 1}}) {
        SCOPED_TRACE((variable ? std::to_string(*variable) : std::string("unset")) + " on " +
                     (cores ? std::to_string(*cores) : std::string("all")) + " cores");
        const LeaseOf lease(variable, cores);
        EXPECT_EQ(LeasedThreads(), std::min({variable.value_or(machine), cores.value_or(machine), machine}));
    }
}

// The variable as users write it; a value that is no whole number above 0
// is not used, and standard error says so once, however often the lease is
// read.
TEST(WorkerLease, TheVariableIsReadAsUsersWriteItAndAnUnusableValueIsSaidOnce) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> threads;
    };
    const std::optional<std::int32_t> none;
    for (const Case& c : {Case{"2", 2}, Case{" 2", 2}, Case{"2 ", 2}, Case{"\t2\n", 2}, Case{"+2", 2}, Case{" +16 ", 16},
                          Case{"007", 7}, Case{"2147483647", 2147483647}, Case{"0", none}, Case{"+0", none},
                          Case{"-3", none}, Case{"two", none}, Case{"2x", none}, Case{"2 2", none}, Case{"++2", none},
                          Case{"+-2", none}, Case{"+", none}, Case{"", none}, Case{"  ", none}, Case{"1.5", none},
                          Case{"99999999999", none}, Case{"0x2", none}})
        EXPECT_EQ(ThreadsWritten(c.text), c.threads) << '"' << c.text << '"';

    const std::int32_t machine = MachineLease();
    const LeaseOf restored(std::nullopt);
    setenv("KORVI_THREADS", " +1 ", 1);
    EXPECT_EQ(LeasedThreads(), 1);
    // Another unusable value first, so that the one read below is new to
    // the process however often this test runs in it.
    setenv("KORVI_THREADS", "none", 1);
    LeasedThreads();
    for (const char* unusable : {"two", "0"}) {
        setenv("KORVI_THREADS", unusable, 1);
        ::testing::internal::CaptureStderr();
        for (int read = 0; read < 3; ++read) EXPECT_EQ(LeasedThreads(), machine) << unusable;
        RunParts(4, [](std::size_t, bool) {});
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find("KORVI_THREADS=\"" + std::string(unusable) + "\" is not a whole number above 0, so it is "
                            "not used"), std::string::npos) << said;
    }
    setenv("KORVI_THREADS", "3", 1);
    ::testing::internal::CaptureStderr();
    LeasedThreads();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(WorkerLease, QuotaTextsGiveWholeCoresRoundedUp) {
    struct Case {
        const char* text;
        std::int32_t cores;
    };
    for (const Case& c : {Case{"max 100000\n", 0}, Case{"200000 100000\n", 2}, Case{"150000 100000", 2},
                          Case{"50000 100000", 1}, Case{"100000 100000", 1}, Case{"", 0}, Case{"100000", 0},
                          Case{"-1 100000", 0}, Case{"1.5e5 100000", 0}, Case{"200000 0", 0}})
        EXPECT_EQ(QuotaCores(c.text), c.cores) << '"' << c.text << '"';
    EXPECT_EQ(QuotaCores(-1, 100000), 0);
    EXPECT_EQ(QuotaCores(250000, 100000), 3);
    EXPECT_EQ(QuotaCores(100000, 0), 0);
}

TEST(WorkerLease, TheTightestGroupAboveTheProcessSetsTheQuota) {
    test::TempFolder root;
    const auto write = [&](const std::string& file, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(root / file).parent_path());
        test::WriteWholeFile(root / file, text);
    };
    write("cpu.max", "max 100000\n");
    write("user.slice/cpu.max", "300000 100000\n");
    write("user.slice/app/cpu.max", "max 100000\n");
    write("box/cpu.max", "100000 100000\n");
    write("box/inner/cpu.max", "400000 100000\n");
    write("cpu,cpuacct/docker/abc/cpu.cfs_quota_us", "250000\n");
    write("cpu,cpuacct/docker/abc/cpu.cfs_period_us", "100000\n");
    write("cpu,cpuacct/cpu.cfs_quota_us", "-1\n");
    write("cpu,cpuacct/cpu.cfs_period_us", "100000\n");
    // Only a group of the cpu controller holds the quota: the same files under
    // another controller's group are not read.
    write("memory/docker/abc/cpu.cfs_quota_us", "100000\n");
    write("memory/docker/abc/cpu.cfs_period_us", "100000\n");
    struct Case {
        const char* membership;
        std::int32_t cores;
    };
    for (const Case& c : {Case{"0::/user.slice/app\n", 3}, Case{"0::/box/inner\n", 1}, Case{"0::/\n", 0},
                          Case{"0::/gone/away\n", 0}, Case{"4:cpu,cpuacct:/docker/abc\n", 3},
                          Case{"12:memory:/docker/abc\n4:cpu,cpuacct:/\n", 0},
                          Case{"4:cpu,cpuacct:/docker/abc\n0::/box/inner\n", 1},
                          Case{"0::/user.slice/../box\n", 0}, Case{"", 0}, Case{"garbage", 0}})
        EXPECT_EQ(GroupQuotaCores(root.path(), c.membership), c.cores) << c.membership;
}

// The threads the lease counts at work now, over every run of the process.
std::int32_t ThreadsAtWorkNow() {
    ResetThreadsAtWorkPeak();
    return ThreadsAtWorkPeak();
}

TEST(WorkerLease, EveryPartRunsOnceAndOnlyTheCallerTalksToTheHost) {
    for (const std::int32_t threads : {1, 2, 8}) {
        const LeaseOf lease(threads);
        const std::thread::id caller = std::this_thread::get_id();
        std::vector<int> ran(1000, 0);
        std::atomic<bool> callerElsewhere{false};
        RunParts(ran.size(), [&](std::size_t part, bool onCaller) {
            ++ran[part];
            if (onCaller != (std::this_thread::get_id() == caller)) callerElsewhere = true;
        });
        EXPECT_EQ(std::count(ran.begin(), ran.end(), 1), 1000) << threads;
        EXPECT_FALSE(callerElsewhere);
    }
}

TEST(WorkerLease, RunsKeepWithinTheLeaseNestedOrNot) {
    for (const test::LeaseWay& way : test::LeaseWays()) {
        SCOPED_TRACE(way.name);
        const LeaseOf lease(way.threads, way.cores);
        ThreadsInParts parts;
        ResetThreadsAtWorkPeak();
        RunParts(40, [&](std::size_t, bool) {
            parts.enter();
            // A loop inside a part does its work on the part's thread.
            RunParts(3, [&](std::size_t, bool) {
                parts.enter();
                parts.leave();
            });
            parts.leave();
        });
        EXPECT_LE(parts.most(), way.most);
        EXPECT_GE(parts.most(), 1);
        EXPECT_LE(ThreadsAtWorkPeak(), way.most);
    }
}

// Runs of parts that take no time: the first workers end while the run is
// still setting others on, and the peak is read while runs come and go.
TEST(WorkerLease, ShortRunsEndTheirWorkersWhileOthersAreSetOnAndThePeakCanBeReadMeanwhile) {
    const LeaseOf lease(8);
    ResetThreadsAtWorkPeak();
    std::atomic<bool> over{false};
    std::int32_t mostRead = 0;
    std::thread reader([&] {
        while (!over) mostRead = std::max(mostRead, ThreadsAtWorkPeak());
    });
    std::atomic<std::size_t> ran{0};
    for (int run = 0; run < 200; ++run) RunParts(64, [&](std::size_t, bool) { ++ran; });
    over = true;
    reader.join();
    EXPECT_EQ(ran, 200u * 64u);
    EXPECT_LE(mostRead, LeasedThreads());
}

TEST(WorkerLease, AWaitingCallerLeavesTheWholeLeaseToItsWorkers) {
    for (const std::int32_t threads : {1, 2}) {
        const LeaseForTest lease(threads);
        ThreadsInParts parts;
        std::set<std::thread::id> seen;
        std::mutex seenMutex;
        LeasedWorkers workers(
            12,
            [&](std::size_t, bool onCaller) {
                EXPECT_FALSE(onCaller);
                parts.enter();
                {
                    const std::lock_guard lock(seenMutex);
                    seen.insert(std::this_thread::get_id());
                }
                parts.leave();
            },
            false, 8);
        EXPECT_EQ(workers.threads(), static_cast<std::size_t>(threads));
        workers.finish();
        EXPECT_LE(parts.most(), threads);
        EXPECT_FALSE(seen.contains(std::this_thread::get_id()));
    }
}

TEST(WorkerLease, TheFirstErrorStopsTheHandingOutAndIsThrownOnce) {
    const LeaseOf lease(1);
    std::vector<int> ran(10, 0);
    const CaughtError error = test::Raised([&] {
        RunParts(ran.size(), [&](std::size_t part, bool) {
            ++ran[part];
            if (part == 3) RaiseError(errnum::Overflow, "part");
        });
    });
    EXPECT_EQ(error.number, errnum::Overflow);
    EXPECT_EQ(ran, (std::vector<int>{1, 1, 1, 1, 0, 0, 0, 0, 0, 0}));

    // On several workers the parts taken end, and no error is lost.
    const LeaseForTest four(4);
    std::atomic<int> started{0};
    EXPECT_THROW(RunParts(200,
                          [&](std::size_t part, bool) {
                              ++started;
                              if (part % 7 == 6) throw std::runtime_error("part");
                          }),
                 std::runtime_error);
    EXPECT_LT(started, 200);
}

// The lease's runs against the plain loop they stand for, at part counts
// across the lease's threads (none, one, the workers beside the caller, the
// threads, one more) and drawn at random: every part once, the parts
// results in their places; with a part that fails, its error thrown and
// every part before it run once, as the plain loop would have run them,
// none twice; and the lease counting no thread at work after either.
TEST(WorkerLease, RunsOfPartsDoWhatThePlainLoopDoes) {
    constexpr std::int32_t kThreads = 4;
    const LeaseForTest lease(kThreads);
    std::mt19937 draw(20261216);
    std::vector<std::size_t> counts{0, 1, kThreads - 1, kThreads, kThreads + 1};
    for (int random = 0; random < 6; ++random) counts.push_back(std::uniform_int_distribution<std::size_t>(2, 300)(draw));
    const auto result = [](std::size_t part) { return part * part + 7; };
    for (const std::size_t count : counts) {
        SCOPED_TRACE(std::to_string(count) + " parts");
        std::vector<std::size_t> plain(count);
        for (std::size_t part = 0; part < count; ++part) plain[part] = result(part);
        std::vector<std::size_t> leased(count);
        std::vector<std::atomic<int>> ran(count);
        RunParts(count, [&](std::size_t part, bool) {
            ++ran[part];
            leased[part] = result(part);
        });
        EXPECT_EQ(leased, plain);
        EXPECT_TRUE(std::all_of(ran.begin(), ran.end(), [](const std::atomic<int>& r) { return r == 1; }));
        EXPECT_EQ(ThreadsAtWorkNow(), 0);
        if (count == 0) continue;

        const std::size_t failing = std::uniform_int_distribution<std::size_t>(0, count - 1)(draw);
        for (std::atomic<int>& r : ran) r = 0;
        const CaughtError error = test::Raised([&] {
            RunParts(count, [&](std::size_t part, bool) {
                ++ran[part];
                if (part == failing) RaiseError(errnum::Overflow, "part " + std::to_string(part));
            });
        });
        EXPECT_EQ(error.source, "part " + std::to_string(failing));
        for (std::size_t part = 0; part < count; ++part) {
            if (part <= failing)
                EXPECT_EQ(ran[part], 1) << "part " << part << ", part " << failing << " failing";
            else
                EXPECT_LE(ran[part], 1) << "part " << part << ", part " << failing << " failing";
        }
        EXPECT_EQ(ThreadsAtWorkNow(), 0);
    }
}

// Two parts fail one after the other: the run throws the error of the one
// that failed first, not of the one that failed last. The caller's part
// fails once a worker holds the other part, which fails only after the
// caller has ended its share.
TEST(WorkerLease, TheErrorThrownIsTheFirstAPartThrew) {
    const LeaseForTest lease(2);
    std::atomic<bool> workerHolds{false}, callerDone{false};
    LeasedWorkers workers(
        2,
        [&](std::size_t, bool onCaller) {
            if (onCaller) {
                while (!workerHolds) std::this_thread::yield();
                RaiseError(errnum::Overflow, "the caller's part");
            }
            workerHolds = true;
            while (!callerDone) std::this_thread::yield();
            RaiseError(errnum::SubscriptOutOfRange, "the worker's part");
        },
        true);
    ASSERT_EQ(workers.threads(), 1u);
    workers.help();
    callerDone = true;
    const CaughtError error = test::Raised([&] { workers.finish(); });
    EXPECT_EQ(error.source, "the caller's part");
    EXPECT_EQ(error.number, errnum::Overflow);
}

// The system refuses a thread's stack: a refusal that says what to do, every
// started worker joined with its part ended, and no part run when no worker
// started.
TEST(WorkerLease, AThreadTheSystemWillNotStartEndsTheRunInARefusal) {
    // The run asks for a worker on each leased core but the caller's: the
    // system refuses the first of them, and, where the machine leases three
    // cores or more, the second. A started worker holds its first part until
    // the refused workers are given back: done sooner, it would wait idle and
    // take the next worker's share itself, and no thread would be refused.
    const LeaseForTest lease(4);
    const int workers = LeasedThreads() - 1;
    for (const int started : std::set<int>{0, std::min(workers - 1, 1)}) {
        SCOPED_TRACE(std::to_string(started) + " started");
        const int status = test::InChildWithRoomForThreads(started, [started] {
            const std::int32_t wholeLease = LeasedThreads();
            std::atomic<int> running{0}, ran{0};
            const CaughtError error = test::Raised([&] {
                RunParts(100, [&](std::size_t, bool onCaller) {
                    ++running;
                    while (!onCaller && ThreadsAtWorkNow() == wholeLease) std::this_thread::yield();
                    ++ran;
                    --running;
                });
            });
            // The lease counts none of the run's threads at work afterwards:
            // the next run may take them all.
            return error.refusal && error.number == errnum::OutOfMemory && running == 0 &&
                   (started > 0 || ran == 0) && error.description.find("KORVI_THREADS") != std::string::npos &&
                   ThreadsAtWorkNow() == 0;
        });
        EXPECT_EQ(status, 0);
    }
}

}  // namespace
}  // namespace korvi

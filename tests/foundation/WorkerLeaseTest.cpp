// The lease of cores: what it allows (KORVI_THREADS, the affinity mask, a
// control group's CPU quota), and runs of parts that keep within it, hand
// each part out once, stop at the first error and end in a refusal when the
// system will not start a thread.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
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

using test::LeaseOf;
using test::ThreadsInParts;

TEST(WorkerLease, TheLeastOfTheVariableTheCoresAndTheQuota) {
    const std::int32_t machine = [] {
        const LeaseOf none(std::nullopt);
        return LeasedThreads();
    }();
    ASSERT_GE(machine, 2) << "a machine of one core cannot show the variable and the cores apart";
    struct Case {
        const char* variable;
        std::optional<std::int32_t> cores;
        std::int32_t lease;
    };
    const std::optional<std::int32_t> all;
    for (const Case& c : {Case{"2", all, 2}, Case{"1", all, 1}, Case{"100000", all, machine}, Case{"8", 2, 2},
                          Case{"1", 2, 1}, Case{nullptr, 2, 2}, Case{nullptr, 1, 1}}) {
        SCOPED_TRACE(std::string(c.variable ? c.variable : "unset") + " on " +
                     (c.cores ? std::to_string(*c.cores) : std::string("all")) + " cores");
        const LeaseOf lease(c.variable ? std::optional<std::int32_t>(std::stoi(c.variable)) : std::nullopt, c.cores);
        EXPECT_EQ(LeasedThreads(), c.lease);
    }
    // A variable that is not a whole number above 0 is no limit.
    const LeaseOf none(std::nullopt);
    for (const char* ignored : {"0", "-3", "two", "2x", " 2", "", "99999999999"}) {
        setenv("KORVI_THREADS", ignored, 1);
        EXPECT_EQ(LeasedThreads(), machine) << '"' << ignored << '"';
    }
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
        const LeaseOf lease(threads);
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
    const LeaseOf four(4);
    std::atomic<int> started{0};
    EXPECT_THROW(RunParts(200,
                          [&](std::size_t part, bool) {
                              ++started;
                              if (part % 7 == 6) throw std::runtime_error("part");
                          }),
                 std::runtime_error);
    EXPECT_LT(started, 200);
}

// The system refuses a thread's stack: a refusal that says what to do, every
// started worker joined with its part ended, and no part run when no worker
// started.
TEST(WorkerLease, AThreadTheSystemWillNotStartEndsTheRunInARefusal) {
    // The run asks for a worker on each leased core but the caller's: the
    // system refuses the first of them, and, where the machine leases three
    // cores or more, the second.
    const LeaseOf lease(4);
    const int workers = LeasedThreads() - 1;
    ASSERT_GE(workers, 1) << "this machine lets the tests run on one core only";
    for (const int started : std::set<int>{0, std::min(workers - 1, 1)}) {
        SCOPED_TRACE(std::to_string(started) + " started");
        const int status = test::InChildWithRoomForThreads(started, [started] {
            std::atomic<int> running{0}, ran{0};
            const CaughtError error = test::Raised([&] {
                RunParts(100, [&](std::size_t, bool) {
                    ++running;
                    ++ran;
                    --running;
                });
            });
            return error.refusal && error.number == errnum::OutOfMemory && running == 0 &&
                   (started > 0 || ran == 0) && error.description.find("KORVI_THREADS") != std::string::npos;
        });
        EXPECT_EQ(status, 0);
    }
}

}  // namespace
}  // namespace korvi

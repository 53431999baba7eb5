// The child a test runs with a bounded address space is bounded in work too:
// a child that waits for ever, or loops, is ended and fails the test; one that
// a loaded machine starves of a processor is waited for, however slowly it
// goes.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "support/Leases.h"

namespace korvi::test {
namespace {

// A loop the compiler keeps: each turn reads a flag that may change.
bool Spin() {
    volatile bool forever = true;
    while (forever) {}
    return false;
}

TEST(ChildWithRoom, AChildThatWaitsForEverOrLoopsIsEndedAndFailsTheTest) {
    struct Case {
        const char* name;
        bool (*body)();
        ChildPatience patience;
        const char* said;
    };
    const Case cases[] = {
        {"waits", [] { return pause() == 0; }, {.idleLooks = 10}, "it did nothing for 10 looks"},
        {"loops", Spin, {.busySeconds = 0.2}, "s of processor time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int status = 0;
        EXPECT_NONFATAL_FAILURE(status = InChildWithRoomForThreads(0, c.body, 0, c.patience), c.said);
        EXPECT_EQ(status, 128 + SIGKILL);
    }
}

// The child keeps to one core beside a loop of ordinary priority and takes
// the least share of a processor there is: it waits for the core nearly all
// the time and is given a tick of work at long intervals, farther apart
// than the patience's few looks.
TEST(ChildWithRoom, AChildStarvedOfAProcessorIsNotIdle) {
    cpu_set_t mine;
    ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &mine)) {
            CPU_SET(cpu, &one);
            break;
        }
    const pid_t rival = fork();
    if (rival == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        sched_setaffinity(0, sizeof one, &one);
        Spin();
    }
    ASSERT_GT(rival, 0);
    const int status = InChildWithRoomForThreads(
        0,
        [&one] {
            const sched_param none{};
            if (sched_setaffinity(0, sizeof one, &one) != 0 || sched_setscheduler(0, SCHED_IDLE, &none) != 0)
                return false;
            volatile double sum = 0;
            for (long i = 0; i < 1'000'000; ++i) sum = sum + 1.0 / static_cast<double>(i + 1);
            return sum > 0;
        },
        0, {.idleLooks = 10});
    kill(rival, SIGKILL);
    waitpid(rival, nullptr, 0);
    EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace korvi::test

// The window tests' watchdog ends a run that hangs and names it: a window
// waiting for an answer nobody gives, a loop of the test program that never
// lets the window work (however little of a processor the machine leaves
// it), an outside program that only waits. An outside program that computes
// is no hang, however long it computes. Each case runs
// in a process of its own, which the watchdog ends; its windows are sized
// for a test, so that what a real run would meet in minutes shows in seconds.

#include <gtest/gtest.h>

#include <QDialog>

#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "foundation/DOSOutput.h"
#include "support/Installed.h"
#include "support/QtApp.h"
#include "support/ui/CommandWatchdog.h"

namespace korvi::test {
namespace {

// A box that only an answer closes: its close box and Esc do nothing.
class WaitsForAnAnswer : public QDialog {
public:
    void reject() override {}
};

class CommandWatchdogTest : public ::testing::Test {
protected:
    // The cases run in a fresh run of this program, not in a fork of it: a
    // fork would take Qt's state without its threads.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    void TearDown() override { GTEST_FLAG_SET(death_test_style, style_); }

    const std::string style_ = GTEST_FLAG_GET(death_test_style);
};

TEST_F(CommandWatchdogTest, AWindowWaitingForAnAnswerNobodyGivesIsCaughtAndNamed) {
    EXPECT_EXIT(
        {
            EnsureQApplication();
            const CommandWatchdog dog(Patience{.idleSeconds = 2});
            WaitsForAnAnswer box;
            box.setWindowTitle("An answer nobody gives");
            box.exec();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(3), "HANG \\(idle\\).*open windows: QDialog \"An answer nobody gives\"");
}

TEST_F(CommandWatchdogTest, ALoopOfTheTestProgramThatNeverLetsTheWindowWorkIsCaught) {
    EXPECT_EXIT(
        {
            EnsureQApplication();
            const CommandWatchdog dog(Patience{.busySeconds = 1});
            for (std::atomic<unsigned long> spin = 0;; spin.fetch_add(1, std::memory_order_relaxed)) {
            }
        },
        ::testing::ExitedWithCode(3), "HANG \\(busy\\)");
}

// A step of computing that no optimiser leaves out.
void ComputeAStep() {
    std::atomic<unsigned long> spin = 0;
    while (spin.fetch_add(1, std::memory_order_relaxed) < 1'000'000) {
    }
}

// In a process the watchdog ends, a failed set-up ends it otherwise.
void Require(bool done, const char* what) {
    if (done) return;
    std::perror(what);
    std::_Exit(1);
}

// Computes on `core` beside a thread of the test program that takes what
// the core has left: a process that is no child of the test program (its
// work is no progress of the run) and that ends once it has used `seconds`
// of processor time or the test program has ended. The thread ends when it
// has. What both hold of a socket pair tells each of the other's end.
void StarveOnOneCore(int core, double seconds) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    Require(sched_setaffinity(0, sizeof one, &one) == 0, "sched_setaffinity");
    int ends[2];
    Require(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0, "socketpair");
    const auto ended = [](int end) {
        pollfd other{end, POLLIN, 0};
        return poll(&other, 1, 0) != 0;
    };
    // Forked from this thread, the helper takes its core; twice, so that it
    // belongs to no process of the run. Only calls a forked thread may make.
    const pid_t child = fork();
    Require(child != -1, "fork");
    if (child == 0) {
        if (fork() == 0) {
            close(ends[0]);
            for (timespec used{}; !ended(ends[1]); ComputeAStep()) {
                clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
                if (static_cast<double>(used.tv_sec) + 1e-9 * static_cast<double>(used.tv_nsec) >= seconds) break;
            }
        }
        _exit(0);
    }
    close(ends[1]);
    waitpid(child, nullptr, 0);
    // The least share of its core a scheduler gives: on a busy core, next to
    // nothing.
    const sched_param none{};
    Require(pthread_setschedparam(pthread_self(), SCHED_IDLE, &none) == 0, "SCHED_IDLE");
    while (!ended(ends[0])) ComputeAStep();
    close(ends[0]);
}

// A loop that a busy machine starves waits for a processor all along: it is
// busy, not idle. Here it computes for four idle stretches of the helper's
// processor time with next to none of its own, then on a core of its own
// until the busy limit ends it. The thread it runs on is first the starved
// one; the window thread meanwhile only waits for it.
[[noreturn]] void ComputeStarvedThenFree() {
    EnsureQApplication();
    const Patience patience{.idleSeconds = 1, .busySeconds = 1};
    const CommandWatchdog dog(patience);
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    Require(sched_getaffinity(0, sizeof allowed, &allowed) == 0, "sched_getaffinity");
    int core = 0;
    while (!CPU_ISSET(core, &allowed)) ++core;
    std::thread(StarveOnOneCore, core, 4 * patience.idleSeconds).join();
    for (;;) ComputeAStep();
}

TEST_F(CommandWatchdogTest, ALoopThatTheMachineStarvesIsBusyNotIdle) {
    EXPECT_EXIT(ComputeStarvedThenFree(), ::testing::ExitedWithCode(3), "HANG \\(busy\\)");
}

// Runs the perl program `code` as an outside program under a watchdog of
// `patience` with nothing new to show, and ends as the run did.
[[noreturn]] void RunOutside(const Patience& patience, const std::string& code) {
    EnsureQApplication();
    const CommandWatchdog dog(patience);
    DOSOutput runner;
    std::string error, output;
    const bool ran = runner.ExecuteCommand(ConsoleCommand{{"perl", "-e", code}}, error, true, output);
    std::_Exit(ran && runner.lastRun().succeeded() ? 0 : 1);
}

// The outside program computes twice as long as the idle window and as the
// test program's own limit: a watchdog that lost sight of the programs the
// run started, or counted their work against that limit, ends the run.
TEST_F(CommandWatchdogTest, AnOutsideProgramThatComputesLongIsNoHang) {
    ASSERT_TRUE(Installed("perl", "perl-base"));
    const Patience patience{.idleSeconds = 2, .busySeconds = 1};
    const std::string seconds = std::to_string(2 * std::max(patience.idleSeconds, patience.busyLimit()));
    EXPECT_EXIT(RunOutside(patience, "1 while (times)[0] < " + seconds), ::testing::ExitedWithCode(0), "");
}

// The outside program waits for the run's end, looking once a second whether
// it still has the test program for its parent, so that it ends with it; it
// gives up after a minute, so that a watchdog that took its waiting for work
// fails the test instead of hanging it.
TEST_F(CommandWatchdogTest, AnOutsideProgramThatOnlyWaitsIsAHang) {
    ASSERT_TRUE(Installed("perl", "perl-base"));
    EXPECT_EXIT(RunOutside(Patience{.idleSeconds = 2}, "$p = getppid(); sleep 1 while getppid() == $p && time - $^T < 60"),
                ::testing::ExitedWithCode(3), "HANG \\(idle\\)");
}

}  // namespace
}  // namespace korvi::test

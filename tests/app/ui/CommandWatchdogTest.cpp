// The window tests' watchdog ends a run that hangs and names it: a window
// waiting for an answer nobody gives, a loop of the test program that never
// lets the window work, an outside program that only waits. An outside
// program that computes is no hang, however long it computes. Each case runs
// in a process of its own, which the watchdog ends; its windows are sized
// for a test, so that what a real run would meet in minutes shows in seconds.

#include <gtest/gtest.h>

#include <QDialog>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>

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

// Stop of long runs: the poll, the quiet end of a stopped command, the
// console runner killing the program it waits on, and the pattern search.

#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <string>
#include <vector>

#include "foundation/CancelRequest.h"
#include "foundation/DOSOutput.h"
#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/PatternSearch.h"
#include "foundation/RunError.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"

namespace korvi {
namespace {

using test::ScriptedHost;
using test::UseHost;

// A loop of ten steps that reports each step and then polls; the steps done.
int TenSteps(std::vector<int>& done) {
    ProgressSink& bar = host().progress();
    bar.setRange(0, 10);
    for (int k = 0; k < 10; ++k) {
        bar.setValue(k);
        ThrowIfCancelled("TenSteps");
        done.push_back(k);
    }
    return static_cast<int>(done.size());
}

TEST(Cancel, StopAfterTheThirdUpdateEndsTheLoopBeforeItsThirdStep) {
    ScriptedHost ui;
    UseHost use(ui);
    ui.requestCancelAfter(3);
    std::vector<int> done;
    try {
        TenSteps(done);
        FAIL() << "the loop ran to its end";
    } catch (const RunError& e) {
        EXPECT_EQ(e.number(), errnum::DialogCancelled);
        EXPECT_EQ(e.source(), "TenSteps");
        EXPECT_EQ(e.description(), "Cancel was selected.");
    }
    EXPECT_EQ(done, (std::vector<int>{0, 1}));
    EXPECT_EQ(ui.cancelPolls, 3);
}

TEST(Cancel, WithoutStopEveryStepRunsAndThePollsAreCounted) {
    ScriptedHost ui;
    UseHost use(ui);
    std::vector<int> done;
    EXPECT_EQ(TenSteps(done), 10);
    EXPECT_EQ(ui.cancelPolls, 10);
    // The silent Host of a program without windows never stops a run.
    UseHost silent(silentHost());
    done.clear();
    EXPECT_EQ(TenSteps(done), 10);
}

TEST(Cancel, AStoppedCommandEndsWithoutABoxAndOtherErrorsStillShowOne) {
    ScriptedHost ui;
    UseHost use(ui);
    ui.requestCancelAfter(0);
    std::vector<int> done;
    bool after = false;
    GuardCommand([&] {
        TenSteps(done);
        after = true;
    });
    EXPECT_TRUE(done.empty());
    EXPECT_FALSE(after);
    EXPECT_TRUE(ui.messages.empty());

    ui.answerMessage(MsgResult::Abort);
    GuardCommand([] { RaiseError(errnum::DivisionByZero); });
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST(Cancel, RunUnlessCancelledTellsAStopFromOtherErrors) {
    ScriptedHost ui;
    UseHost use(ui);
    std::vector<int> done;
    EXPECT_TRUE(RunUnlessCancelled([&] { TenSteps(done); }));
    ui.requestCancelAfter(4);
    done.clear();
    EXPECT_FALSE(RunUnlessCancelled([&] { TenSteps(done); }));
    EXPECT_EQ(done.size(), 3u);
    EXPECT_TRUE_ERROR(RunUnlessCancelled([] { RaiseError(errnum::FileNotFound); }));
    EXPECT_TRUE(IsCancel(RunError(errnum::DialogCancelled, "x", "y")));
    EXPECT_FALSE(IsCancel(RunError(errnum::FileNotFound, "x", "y")));
    EXPECT_FALSE(IsCancel(std::runtime_error("other")));
}

// The runner's wait polls too: Stop kills the program (and whatever it
// started) and leaves with the cancel error, not a time-out or a crash.
TEST(Cancel, StopKillsTheProgramTheRunnerWaitsOn) {
    ScriptedHost ui;
    UseHost use(ui);
    DOSOutput dos;
    std::string seen;
    dos.ReceiveOutputs = [&](std::string_view block) {
        seen += block;
        if (seen.find('\n') != std::string::npos) ui.requestCancelAfter(0);
    };
    std::string error, output;
    try {
        dos.ExecuteCommand(ConsoleCommand{{"/bin/sh", "-c", "echo $$; sleep 60 & wait"}, "", {}}, error, true,
                           output);
        FAIL() << "the program was not stopped";
    } catch (const RunError& e) {
        EXPECT_EQ(e.number(), errnum::DialogCancelled);
    }
    const pid_t pid = std::stoi(seen);
    // Reaped: no such process (nor a zombie) is left behind.
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    EXPECT_TRUE(error.empty());
}

TEST(Cancel, PatternSearchStopsBetweenSequences) {
    ScriptedHost ui;
    UseHost use(ui);
    const std::vector<std::string> sequences{"AAAAC", "CAAAA", "GAAAG", "TTTTT"};
    const std::vector<std::string> names{"s1", "s2", "s3", "s4"};
    ui.requestCancelAfter(2);
    EXPECT_TRUE_ERROR(FindExactRuns(sequences, names, 4, 'A', 3, 1, host().progress()));
    EXPECT_EQ(ui.cancelPolls, 3);  // sequence 0 and 1 searched, sequence 2 not begun
}

}  // namespace
}  // namespace korvi

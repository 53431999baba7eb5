// A test that computes without ending ends its test program, which names the
// test and the processor time it used: a loop is told from a long wait by
// the processor's time, not the clock's.

#include "support/BusyTestLimit.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "support/ProcessTree.h"
#include "support/TempFolder.h"

namespace korvi {
namespace {

// The fixture: it loops when asked to, else passes at once.
TEST(BusyTestLimitFixture, LoopsWhenAsked) {
    if (!std::getenv("KORVI_TEST_LOOP_FIXTURE")) return;
    volatile unsigned long turns = 0;
    for (;;) {
        const unsigned long next = turns + 1;
        turns = next;
    }
}

// This test program run again on the fixture alone, with a limit of a
// second of processor time; its output and exit status.
struct Ended {
    std::string output;
    int status = 0;
};

Ended RunTheFixture(const char* loop) {
    const test::TempFolder folder;
    const std::string log = folder / "fixture.log";
    const pid_t child = fork();
    if (child == 0) {
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        ::setenv("KORVI_TEST_BUSY_SECONDS", "1", 1);
        if (loop) ::setenv("KORVI_TEST_LOOP_FIXTURE", loop, 1);
        else ::unsetenv("KORVI_TEST_LOOP_FIXTURE");
        ::execl("/proc/self/exe", "test_fixture", "--gtest_filter=BusyTestLimitFixture.LoopsWhenAsked",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const int status = test::WaitForChild(child);
    return {test::ReadWholeFile(log), status};
}

TEST(BusyTestLimit, ATestThatComputesWithoutEndingEndsItsProgramNamingTheTest) {
    const Ended looped = RunTheFixture("1");
    ASSERT_TRUE(WIFEXITED(looped.status)) << looped.output;
    EXPECT_EQ(WEXITSTATUS(looped.status), 3) << looped.output;
    EXPECT_NE(looped.output.find("HANG (busy): the test BusyTestLimitFixture.LoopsWhenAsked used "), std::string::npos)
        << looped.output;
    EXPECT_NE(looped.output.find(" s of processor time without ending (its limit "), std::string::npos) << looped.output;
    EXPECT_EQ(looped.output.find("[       OK ]"), std::string::npos) << looped.output;

    const Ended passed = RunTheFixture(nullptr);
    EXPECT_TRUE(WIFEXITED(passed.status) && WEXITSTATUS(passed.status) == 0) << passed.output;
    EXPECT_EQ(passed.output.find("HANG"), std::string::npos) << passed.output;
}

}  // namespace
}  // namespace korvi

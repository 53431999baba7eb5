// The shuffled test run (tools/test-shuffled.sh) counts and names every
// failed test, one of a table of cases ("Suite/Test.Name/Case, where
// GetParam() = ...") as well as a plain one, and takes neither for a program
// that stopped in the middle of a test. It and the locale run
// (tools/test-locales.sh) stop a program that does no work, and only such.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/TempFolder.h"

namespace korvi {
namespace {

namespace fs = std::filesystem;

// A test program's report of two failed tests, a plain one and a case of a table.
constexpr const char* kProgram = R"(#!/bin/sh
case "$*" in *--gtest_list_tests*)
    printf 'Plain.\n  Fails\nRoads/StopRoads.\n  Asks/UPGMA  # GetParam() = UPGMA\n'; exit 0;; esac
cat <<'REPORT'
[ RUN      ] Plain.Fails
x.cpp:1: Failure
[  FAILED  ] Plain.Fails (3 ms)
[ RUN      ] Roads/StopRoads.Asks/UPGMA
x.cpp:2: Failure
[  FAILED  ] Roads/StopRoads.Asks/UPGMA, where GetParam() = UPGMA (102034 ms)
[==========] 2 tests from 2 test suites ran. (102037 ms total)
[  PASSED  ] 0 tests.
[  FAILED  ] 2 tests, listed below:
[  FAILED  ] Plain.Fails
[  FAILED  ] Roads/StopRoads.Asks/UPGMA, where GetParam() = UPGMA

 2 FAILED TESTS
REPORT
exit 1
)";

// A copy of the test scripts in `root`, with `programs` (name, script) as
// its test programs.
void LayOut(const fs::path& root, const std::vector<std::pair<std::string, const char*>>& programs) {
    fs::create_directories(root / "tools");
    fs::create_directories(root / "build/tests");
    for (const char* script : {"tools/test-shuffled.sh", "tools/test-locales.sh", "tools/test-jobs.sh",
                               "tools/test-guard.sh"})
        fs::copy_file(std::string(KORVI_SOURCE_DIR) + "/" + script, root / script);
    for (const auto& [name, program] : programs) {
        test::WriteWholeFile(root / "build/tests" / name, program);
        fs::permissions(root / "build/tests" / name, fs::perms::owner_all);
    }
}

// What the command printed, its standard error too.
std::string Printed(const std::string& command) {
    std::string text;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return text;
    char block[4096];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, pipe)) > 0;) text.append(block, n);
    ::pclose(pipe);
    return text;
}

TEST(ShuffledRunScript, CountsAndNamesEveryFailedTestACaseOfATableToo) {
    test::TempFolder root;
    LayOut(root.path(), {{"test_fake", kProgram}});

    const std::string printed = Printed("bash '" + root.path() + "/tools/test-shuffled.sh' 5");
    EXPECT_NE(printed.find("test_fake seed 5: 0 passed, 2 failed"), std::string::npos) << printed;
    for (const char* failed : {"[  FAILED  ] Plain.Fails (3 ms)\n",
                               "[  FAILED  ] Roads/StopRoads.Asks/UPGMA, where GetParam() = UPGMA (102034 ms)\n"})
        EXPECT_NE(printed.find(failed), std::string::npos) << printed;
    EXPECT_EQ(printed.find("stopped in"), std::string::npos) << printed;
}

// A program that waits for nothing that will come, and one that computes
// (on a loaded machine, maybe waiting for a processor) for longer than the
// run lets a program go without a finished test: the first is stopped and
// named as hung, the second is at work and passes. The one computes a fixed
// amount of its own processor time; the other sleeps far beyond the idle
// stretch, which no pace of the machine shortens.
constexpr const char* kWaits = R"(#!/bin/sh
case "$*" in *--gtest_list_tests*) printf 'Idle.\n  Waits\n'; exit 0;; esac
echo '[ RUN      ] Idle.Waits'
exec sleep 600
)";
constexpr const char* kComputes = R"(#!/bin/bash
case "$*" in *--gtest_list_tests*) printf 'Busy.\n  Computes\n'; exit 0;; esac
echo '[ RUN      ] Busy.Computes'
ticks=$(($(getconf CLK_TCK) * 25))
while read -r line < /proc/$$/stat && fields=(${line##*) }) && ((fields[11] + fields[12] < ticks)); do
    for ((step = 0; step < 100000; ++step)); do :; done
done
echo '[       OK ] Busy.Computes (1 ms)'
echo '[  PASSED  ] 1 test.'
)";

TEST(ShuffledRunScript, StopsAProgramThatDoesNoWorkAndLetsOneThatComputesRun) {
    test::TempFolder root;
    LayOut(root.path(), {{"test_waits", kWaits}, {"test_computes", kComputes}});
    const std::string printed = Printed("KORVI_TEST_IDLE=10 bash '" + root.path() + "/tools/test-shuffled.sh' 5");
    for (const char* shown : {"test_computes seed 5: 1 passed, 0 failed", "FAILED: test_waits.5 (exit status 124",
                              "stopped as hung: no test finished", "hung in Idle.Waits"})
        EXPECT_NE(printed.find(shown), std::string::npos) << shown << "\n" << printed;
    EXPECT_EQ(printed.find("FAILED: test_computes"), std::string::npos) << printed;
}

// The locale run stops a program that does no work through the guard of the
// shuffled run, long before a clock would (the other programs it runs are
// missing here, a failure of their own).
TEST(LocaleRunScript, StopsAProgramThatDoesNoWork) {
    test::TempFolder root;
    LayOut(root.path(), {{"test_calc", kWaits}});
    const std::string printed = Printed("KORVI_TEST_IDLE=10 bash '" + root.path() + "/tools/test-locales.sh'");
    for (const char* locale : {"tr_TR.UTF-8", "de_DE.UTF-8"})
        for (const std::string& shown : {"FAILED: test_calc." + std::string(locale) + " (exit status 124",
                                         "FAILED: test_seqio." + std::string(locale) + " (exit status 1"})
            EXPECT_NE(printed.find(shown), std::string::npos) << shown << "\n" << printed;
    EXPECT_NE(printed.find("stopped as hung: no test finished"), std::string::npos) << printed;
}

}  // namespace
}  // namespace korvi

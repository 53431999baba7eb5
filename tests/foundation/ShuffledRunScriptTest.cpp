// The shuffled test run (tools/test-shuffled.sh) counts and names every
// failed test, one of a table of cases ("Suite/Test.Name/Case, where
// GetParam() = ...") as well as a plain one, and takes neither for a program
// that stopped in the middle of a test.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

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
    fs::create_directories(root / "tools");
    fs::create_directories(root / "build/tests");
    for (const char* script : {"tools/test-shuffled.sh", "tools/test-jobs.sh"})
        fs::copy_file(std::string(KORVI_SOURCE_DIR) + "/" + script, root / script);
    test::WriteWholeFile(root / "build/tests/test_fake", kProgram);
    fs::permissions(root / "build/tests/test_fake", fs::perms::owner_all);

    const std::string printed = Printed("bash '" + root.path() + "/tools/test-shuffled.sh' 5");
    EXPECT_NE(printed.find("test_fake seed 5: 0 passed, 2 failed"), std::string::npos) << printed;
    for (const char* failed : {"[  FAILED  ] Plain.Fails (3 ms)\n",
                               "[  FAILED  ] Roads/StopRoads.Asks/UPGMA, where GetParam() = UPGMA (102034 ms)\n"})
        EXPECT_NE(printed.find(failed), std::string::npos) << printed;
    EXPECT_EQ(printed.find("stopped in"), std::string::npos) << printed;
}

}  // namespace
}  // namespace korvi

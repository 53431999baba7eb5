/*
 * Runs a shell command through popen and gathers its standard output in blocks, and returns what
 * was read even when the exit status fails the test.
 */
#include "support/CommandOutput.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace korvi::test {

std::string CommandOutput(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return out;
    }
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    EXPECT_EQ(pclose(pipe), 0) << command;
    return out;
}

}  // namespace korvi::test

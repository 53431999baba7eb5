#pragma once
// The standard output of a shell command that an oracle test runs.

#include <string>

namespace korvi::test {

// What the command wrote to its standard output; a failing exit status
// fails the test that ran it.
std::string CommandOutput(const std::string& command);

}  // namespace korvi::test

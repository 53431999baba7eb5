#pragma once
// What the simulation tests share: running an oracle program in a folder.

#include <string>

namespace korvi::analysis::simulation::testing {

// Runs `command` through the shell in `folder` and returns what it printed;
// a non-zero status fails the test.
std::string RunIn(const std::string& folder, const std::string& command);

}  // namespace korvi::analysis::simulation::testing

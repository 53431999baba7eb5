#pragma once
// What the simulation tests share: running an oracle program in a folder,
// and the built-in genetic codes.

#include <cstdint>
#include <string>

#include "sequence/GenCode.h"

namespace korvi::analysis::simulation::testing {

// Runs `command` through the shell in `folder` and returns what it printed;
// a non-zero status fails the test.
std::string RunIn(const std::string& folder, const std::string& command);

// The built-in genetic code of that id (1 the standard code, 2 the vertebrate
// mitochondrial, ...).
sequence::GenCodeTable BuiltInCode(std::int16_t id);

}  // namespace korvi::analysis::simulation::testing

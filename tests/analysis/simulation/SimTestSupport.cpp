/*
 * Runs outside programs for the simulation tests through a shell pipe and looks up built-in
 * genetic codes by id.
 */
#include "SimTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace korvi::analysis::simulation::testing {

std::string RunIn(const std::string& folder, const std::string& command) {
    FILE* pipe = popen(("cd '" + folder + "' && " + command).c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot start: " << command;
        return {};
    }
    std::string output;
    char buffer[4096];
    while (std::size_t got = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, got);
    // The output is read to its end first, since a command facing a full pipe would block and
    // pclose would wait for it.
    EXPECT_EQ(pclose(pipe), 0) << command << "\n" << output;
    return output;
}

sequence::GenCodeTable BuiltInCode(std::int16_t id) {
    sequence::GenCodeTable code;
    std::string shortName;
    sequence::GetGenCode(id, code, shortName);
    return code;
}

}  // namespace korvi::analysis::simulation::testing

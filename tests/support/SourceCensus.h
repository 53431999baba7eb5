#pragma once
// The program's own source as a census reads it: every line of code under
// src/ that a pattern finds, so that a guard covers a class as the code
// states it, not a list kept beside it.

#include <map>
#include <regex>
#include <string>
#include <vector>

namespace korvi::test {

// Each line of `folder` (src/ unless told; *.cpp, *.h and *.py, comment
// lines left out) that holds one of `wanted` and that `skipped` does not
// find, known as "<folder>/<file>: <the line, trimmed>", with the places
// ("<folder>/<file>:<number>") where it stands.
std::map<std::string, std::vector<std::string>> SourceLines(const std::vector<std::string>& wanted,
                                                            const std::regex& skipped,
                                                            const std::string& folder = "src");

// Whether tests/ holds the test "Suite.Name".
bool TestExists(const std::string& name);

}  // namespace korvi::test

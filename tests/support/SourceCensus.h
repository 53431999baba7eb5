#pragma once
// The program's own source as a census reads it, so that a guard covers a
// class of calls as the code states it, not a list kept beside it: every
// line of src/, or the lines that a pattern finds.

#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace korvi::test {

// Calls `visit` with each line of every .cpp and .h file under src/, the
// file's path below src/ ("foundation/Random.cpp") and the line's 1-based
// number; returns the number of files read.
int ForEachSourceLine(const std::function<void(const std::string& file, int number, const std::string& line)>& visit);

// The source a file's lines count for, by its path below the project
// ("src/..."): a header's, the source beside it where there is one.
std::string UnitOf(const std::string& file);

// The line up to its "//" comment.
std::string WithoutComment(const std::string& line);

// Each line of `folder` (src/ unless told; *.cpp, *.h and *.py, comment
// lines left out) that holds one of `wanted` and that `skipped` does not
// find, known as "<folder>/<file>: <the line, trimmed>", with the places
// ("<folder>/<file>:<number>") where it stands.
std::map<std::string, std::vector<std::string>> SourceLines(const std::vector<std::string>& wanted,
                                                            const std::regex& skipped,
                                                            const std::string& folder = "src");

// Whether tests/ holds the test "Suite.Name".
bool TestExists(const std::string& name);

// Whether the test file (a path below the project, "tests/...") defines the
// test "Suite.Name".
bool FileDefinesTest(const std::string& file, const std::string& name);

}  // namespace korvi::test

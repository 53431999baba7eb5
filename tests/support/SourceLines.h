#pragma once
// The guards that read the program's sources for a kind of call: every line
// of every .cpp and .h file under src/.

#include <functional>
#include <string>

namespace korvi::test {

// Calls `visit` with each line, the file's path below src/ ("foundation/Random.cpp")
// and the line's 1-based number; returns the number of files read.
int ForEachSourceLine(const std::function<void(const std::string& file, int number, const std::string& line)>& visit);

// The line up to its "//" comment.
std::string WithoutComment(const std::string& line);

}  // namespace korvi::test

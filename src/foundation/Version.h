#pragma once
// The program's version. Only what shows it includes this header, so that a
// new version rebuilds only those files; CMakeLists.txt takes the project's
// version from kKorviVersion below.

#include <string>

namespace korvi {

inline constexpr const char kKorviVersion[] = "1.0.1";

// The three numbers of a version text such as "1.0.1", as plain integers
// joined by points (missing or unreadable ones are 0).
std::string VersionNumbers(const std::string& version);
// "Version " and VersionNumbers.
std::string VersionLabel(const std::string& version);

}  // namespace korvi

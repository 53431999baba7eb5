#pragma once
// Dates in reports and file headers, in the words of the C locale whatever
// the user's: the English around them stays English ("Output on Saturday,
// December 12, 2026"), and the same run writes the same bytes on every
// machine.

#include <ctime>
#include <string>

namespace korvi {

// The local time of `when` in strftime's format ("%A, %B %d, %Y").
std::string DateText(std::time_t when, const char* format);

}  // namespace korvi

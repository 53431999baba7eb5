#pragma once
// The line break of every report and file this program writes. Kept in a
// header of its own so that the error boxes can use it without the text
// helpers, which themselves report through the error handler.

#include <string>

namespace korvi {

inline const std::string kCrLf = "\r\n";

}  // namespace korvi

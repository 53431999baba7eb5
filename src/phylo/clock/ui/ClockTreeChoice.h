#pragma once
// The tree of the clock windows: a star tree of the names, or the tree of a
// tree file, edited in the tree editor until its root has two descendants;
// handed back in both forms with the names as placeholders.

#include <cstdint>
#include <string>
#include <vector>

class QWidget;

namespace korvi::phylo::clock {

// True when the user exported a tree: `unrooted` ends with ";", `rooted`
// is the rooted form. A cancelled dialog or editor gives false quietly; a
// tree file that does not fit the names gives false after its message.
bool ChooseClockTree(bool fromFile, const std::vector<std::string>& names, std::int32_t n, QWidget* parent,
                     std::string& unrooted, std::string& rooted);

}  // namespace korvi::phylo::clock

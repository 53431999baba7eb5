#pragma once
// The tree of the clock windows: a star tree of the names, or the tree of a
// tree file, edited in the tree editor until its root has two descendants;
// handed back in both forms with the names as placeholders.

#include <cstdint>
#include <string>
#include <vector>

#include "phylo/clock/DatingLS.h"

class QWidget;

namespace korvi::phylo::clock {

// True when the user exported a tree: `unrooted` ends with ";", `rooted`
// is the rooted form. A cancelled dialog or editor gives false quietly; a
// tree file that does not fit the names gives false after its message.
// A non-empty `newTree` starts the editor on that tree in place of the star.
bool ChooseClockTree(bool fromFile, const std::vector<std::string>& names, std::int32_t n, QWidget* parent,
                     std::string& unrooted, std::string& rooted, const std::string& newTree = "");

// The tree with calibration points for dating: the editor in calibration
// mode on the star tree or a tree file's tree. False when cancelled or when
// the editor was left without exporting (after a message).
bool ChooseCalibratedTree(bool fromFile, const std::vector<std::string>& names, std::int32_t n, QWidget* parent,
                          CalibratedTree& tree);

}  // namespace korvi::phylo::clock

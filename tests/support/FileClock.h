#pragma once
// The file system stamps a change with a clock that moves in ticks: a few
// milliseconds on most, a whole second on some (ext2's small inodes, say).
// Two changes within one tick give a file the same change time. A test that
// tells a change by that time lets the clock tick first.

#include <string>

namespace korvi::test {

// Returns once the file system's clock has moved past the file's change
// time, found by stamping the file's folder, a moment apart once a stamp
// shows the clock has not moved; false when it has not moved although the
// machine's clock is well past a tick of any file system's (a few seconds).
bool LetTheFileClockTick(const std::string& file);

}  // namespace korvi::test

#pragma once
// The file system stamps a change with a clock that moves in ticks: a few
// milliseconds on most, a whole second on some (ext2's small inodes, say).
// Two changes within one tick give a file the same change time. A test that
// tells a change by that time lets the clock tick first.

#include <functional>
#include <string>
#include <vector>

namespace korvi::test {

// Returns once the file system's clock has moved past the file's change
// time, found by stamping the file's folder, a moment apart once a stamp
// shows the clock has not moved; false when it has not moved although the
// machine's clock is well past a tick of any file system's (a few seconds).
bool LetTheFileClockTick(const std::string& file);

// A way a file may change under a reader that knows it, its modification
// time put back afterwards as `touch -r` and `cp -p` put it back.
struct FileChange {
    std::string what;
    // Whether only the change time tells it: the clock must tick before it.
    bool sameSizeInPlace = false;
    std::function<void(const std::string& file)> make;
};

// Written over in place longer, shorter and with the same size, and replaced
// by another file of the same size under its name.
const std::vector<FileChange>& ChangesThatKeepTheTime();

// Makes the change, letting the clock tick first when only the change time
// tells it, and puts the file's modification time back; false when the file
// cannot be looked at or stamped.
bool MakeChangeKeepingTheTime(const std::string& file, const FileChange& change);

}  // namespace korvi::test

#pragma once
// The file system stamps a change with a clock that moves in ticks: of a few
// milliseconds on most, of a whole second on some (ext2 with small inodes,
// FAT). Two changes within one tick give a file the same change time. A test
// that tells a change by that time lets the clock tick first.

#include <functional>
#include <string>
#include <vector>

namespace korvi::test {

// Returns true once the file system's clock has moved past the file's change
// time, found by stamping the file's folder until its change time differs,
// however long a tick lasts; false only when the file or its folder cannot
// be stamped or looked at.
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

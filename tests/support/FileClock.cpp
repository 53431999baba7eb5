/*
 * Makes edits to a file that leave its modification time as it was, and waits where the change
 * time alone must give the edit away. The wait stamps the file's folder over and over until the
 * folder's change time differs from the file's. MakeChangeKeepingTheTime ties these together: it
 * notes the times, waits if the change asks for it, makes the change and puts the times back.
 */
#include "support/FileClock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "support/TempFolder.h"

namespace korvi::test {

namespace {

// The longest tick of a file system's clock (FAT's two seconds) and more:
// the file system stamps with the machine's clock, so once that is this far
// past the file's change time a stamp that still shows it never will move.
constexpr auto kLongestTick = std::chrono::seconds(5);

// The nanosecond difference may be negative and the sum absorbs it: from 10.9 s to 12.1 s is 2 s
// less 0.8 s, so 1.2 s.
std::chrono::nanoseconds Since(const timespec& stamp) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return std::chrono::seconds(now.tv_sec - stamp.tv_sec) + std::chrono::nanoseconds(now.tv_nsec - stamp.tv_nsec);
}

}  // namespace

bool LetTheFileClockTick(const std::string& file) {
    struct stat stamped;
    if (::stat(file.c_str(), &stamped) != 0) return false;
    // A bare file name has an empty parent path, which cannot be stamped, so the file must be
    // given with its folder.
    const std::string folder = std::filesystem::path(file).parent_path().string();
    for (auto pause = std::chrono::microseconds(100);; pause = std::min(pause * 2, std::chrono::microseconds(50000))) {
        // Stamping the folder instead of the file leaves the file's own change time, the one
        // compared against, untouched.
        if (::utimensat(AT_FDCWD, folder.c_str(), nullptr, 0) != 0) return false;
        struct stat now;
        if (::stat(folder.c_str(), &now) != 0) return false;
        if (now.st_ctim.tv_sec != stamped.st_ctim.tv_sec || now.st_ctim.tv_nsec != stamped.st_ctim.tv_nsec)
            return true;
        if (Since(stamped.st_ctim) > kLongestTick) return false;
        std::this_thread::sleep_for(pause);
    }
}

const std::vector<FileChange>& ChangesThatKeepTheTime() {
    static const std::vector<FileChange> changes = {
        {"written over in place, longer", false,
         [](const std::string& file) { WriteWholeFile(file, ReadWholeFile(file) + "\n"); }},
        {"written over in place, shorter", false,
         [](const std::string& file) {
             const std::string bytes = ReadWholeFile(file);
             WriteWholeFile(file, bytes.substr(0, bytes.size() - 1));
         }},
        {"written over in place, the same size", true,
         [](const std::string& file) {
             std::string bytes = ReadWholeFile(file);
             // Rotating by one byte keeps the size and alters the content unless all bytes are
             // equal: "abc" becomes "bca".
             std::rotate(bytes.begin(), bytes.begin() + 1, bytes.end());
             WriteWholeFile(file, bytes);
         }},
        {"replaced by another file of the same size", false,
         [](const std::string& file) {
             // Written beside the old file, so that the rename stays within one folder and puts a
             // different inode under the name.
             WriteWholeFile(file + ".new", ReadWholeFile(file));
             std::filesystem::rename(file + ".new", file);
         }},
    };
    return changes;
}

bool MakeChangeKeepingTheTime(const std::string& file, const FileChange& change) {
    struct stat before;
    if (::stat(file.c_str(), &before) != 0) return false;
    if (change.sameSizeInPlace && !LetTheFileClockTick(file)) return false;
    change.make(file);
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    // Setting the times itself moves the change time to now, so that stays as evidence of the
    // change.
    return ::utimensat(AT_FDCWD, file.c_str(), times, 0) == 0;
}

}  // namespace korvi::test

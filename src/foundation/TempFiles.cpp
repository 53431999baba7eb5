#include "foundation/TempFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "foundation/RaiseError.h"
#include "foundation/SignalCleanup.h"

namespace korvi {

namespace {

// A tracked file keeps a path-only descriptor of the file it names. While it
// is open the file's inode cannot be given to another file, so comparing it
// with what the name holds at exit tells our file from a later one of the
// same name (inode numbers are reused at once, birth times share a tick).
struct TrackedFile {
    std::string path;
    int handle = -1;
};

bool SameFile(const TrackedFile& file) {
    struct stat held {}, named {};
    return file.handle >= 0 && ::fstat(file.handle, &held) == 0 && ::lstat(file.path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

std::vector<TrackedFile>& Tracked() {
    static std::vector<TrackedFile> files;
    return files;
}

}  // namespace

void TrackTempFile(const std::string& path) {
    ForgetTempFile(path);
    Tracked().push_back({path, ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC)});
    RemoveAtSignal(path);
}

void ForgetTempFile(const std::string& path) {
    ForgetAtSignal(path);
    std::erase_if(Tracked(), [&](const TrackedFile& file) {
        if (file.path != path) return false;
        if (file.handle >= 0) ::close(file.handle);
        return true;
    });
}

void RemoveTempFile(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    ForgetTempFile(path);
}

std::vector<std::string> TrackedTempFiles() {
    std::vector<std::string> paths;
    for (const TrackedFile& file : Tracked()) paths.push_back(file.path);
    return paths;
}

void RemoveTrackedTempFiles() {
    for (const TrackedFile& file : std::vector<TrackedFile>(Tracked())) {
        if (SameFile(file)) {
            std::error_code ec;
            std::filesystem::remove(file.path, ec);
            if (ec)
                RaiseError(errnum::PathFileAccessError, "RemoveTrackedTempFiles",
                           "Path/File access error: " + file.path, "File: " + file.path);
        }
        ForgetTempFile(file.path);
    }
}

}  // namespace korvi

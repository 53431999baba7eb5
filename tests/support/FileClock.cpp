#include "support/FileClock.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

namespace korvi::test {

bool LetTheFileClockTick(const std::string& file) {
    struct stat stamped;
    if (::stat(file.c_str(), &stamped) != 0) return false;
    const std::string folder = std::filesystem::path(file).parent_path().string();
    for (int stamp = 0; stamp < 100000; ++stamp) {
        if (::utimensat(AT_FDCWD, folder.c_str(), nullptr, 0) != 0) return false;
        struct stat now;
        if (::stat(folder.c_str(), &now) != 0) return false;
        if (now.st_ctim.tv_sec != stamped.st_ctim.tv_sec || now.st_ctim.tv_nsec != stamped.st_ctim.tv_nsec)
            return true;
    }
    return false;
}

}  // namespace korvi::test

#pragma once
// A file the user may not read, while one of these lives: its permission
// bits are all cleared. Tests may run as root, whom permission bits do not
// stop; then the calling thread's file accesses are checked as an ordinary
// user's meanwhile (Linux's file-system user), so that the file refuses
// that thread as it refuses the user. Its folders must let others pass.

#include <string>
#include <sys/types.h>

namespace korvi::test {

class UnreadableFile {
public:
    explicit UnreadableFile(const std::string& path);
    ~UnreadableFile();
    UnreadableFile(const UnreadableFile&) = delete;
    UnreadableFile& operator=(const UnreadableFile&) = delete;

private:
    std::string path_;
    mode_t mode_;
    bool asUser_;
};

}  // namespace korvi::test

#include "support/UnreadableFile.h"

#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvi::test {

namespace {

// The user and group "nobody" of Debian.
constexpr uid_t kOrdinaryUser = 65534;
constexpr gid_t kOrdinaryGroup = 65534;

}  // namespace

UnreadableFile::UnreadableFile(const std::string& path) : path_(path), mode_(0), asUser_(::geteuid() == 0) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) ADD_FAILURE() << "UnreadableFile: no file " << path;
    mode_ = info.st_mode & 07777;
    ::chmod(path.c_str(), 0);
    if (asUser_) {
        ::setfsgid(kOrdinaryGroup);
        ::setfsuid(kOrdinaryUser);
        // An invalid id changes nothing and answers the one in force.
        if (::setfsuid(static_cast<uid_t>(-1)) != static_cast<int>(kOrdinaryUser))
            ADD_FAILURE() << "UnreadableFile: this thread still reads files as root";
    }
}

UnreadableFile::~UnreadableFile() {
    if (asUser_) {
        ::setfsuid(0);
        ::setfsgid(0);
    }
    ::chmod(path_.c_str(), mode_);
}

}  // namespace korvi::test

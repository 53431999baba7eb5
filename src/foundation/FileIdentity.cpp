/*
 * Builds file identities from stat data, taken either from an open descriptor, which stays with
 * the file it opened, or from a path, which may name another file by now.
 */
#include "foundation/FileIdentity.h"

#include <cerrno>

#include "foundation/FileUtil.h"

namespace korvi {

namespace {

std::int64_t Nanoseconds(const struct timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

}  // namespace

FileIdentity IdentityOf(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
            static_cast<std::uint64_t>(info.st_size), Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim)};
}

FileIdentity IdentityOfOpenFile(int fd, const std::string& source, const std::string& path) {
    struct stat info;
    if (::fstat(fd, &info) != 0) RaiseFileErrorAt(source, path, errno);
    return IdentityOf(info);
}

std::optional<FileIdentity> IdentityAtPath(const std::string& source, const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) == 0) return IdentityOf(info);
    // A name that is not there, or a path part that is no folder, is an answer and gives no
    // identity; other failures, such as a refused permission, raise.
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    RaiseFileErrorAt(source, path, errno);
}

}  // namespace korvi

#pragma once
// What tells a file from any other and from itself before a change, for the
// readers that keep what they learnt of a file (where its lines or records
// lie) and read it again later.

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>

namespace korvi {

// Where the file lives (device and inode), its size and the times of its
// last modification and of its last change (in nanoseconds). A change time
// cannot be set back as a modification time can (touch -r, cp -p, an
// archive); a rewrite within one tick of the file system's clock leaves
// both times as they were, and only the size may tell it.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity a stat() or fstat() of the file gave.
FileIdentity IdentityOf(const struct stat& info);

// The identity of the file an open descriptor reads; a failure raises the
// platform's file error of `source`, naming the path.
FileIdentity IdentityOfOpenFile(int fd, const std::string& source, const std::string& path);

// The identity of the file the path names now; nothing when it names none
// any more (a failure otherwise raises as above).
std::optional<FileIdentity> IdentityAtPath(const std::string& source, const std::string& path);

}  // namespace korvi

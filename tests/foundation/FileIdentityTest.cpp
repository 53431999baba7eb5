// A file's identity: every change a reader that keeps the file's offsets
// must notice gives the file another one, even where the file system's clock
// did not tick between (a rewrite that changed the size) and where the
// modification time was put back.

#include "foundation/FileIdentity.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/FileClock.h"
#include "support/TempFolder.h"

namespace korvi {
namespace {

struct stat StatOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info;
}

TEST(FileIdentity, EveryChangeGivesAnotherIdentityEvenWithinOneTickOfTheClock) {
    for (const test::FileChange& change : test::ChangesThatKeepTheTime()) {
        SCOPED_TRACE(change.what);
        const test::TempFolder folder;
        const std::string file = folder / "known.txt";
        test::WriteWholeFile(file, "LOCUS       A 4 bp\nORIGIN\n        1 acgt\n//\n");
        const struct stat before = StatOf(file);
        const FileIdentity known = IdentityOf(before);
        EXPECT_EQ(IdentityAtPath("test", file), known);
        ASSERT_TRUE(test::MakeChangeKeepingTheTime(file, change));
        struct stat after = StatOf(file);
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        EXPECT_NE(IdentityAtPath("test", file), known);
        if (change.sameSizeInPlace) continue;  // the change time alone tells it
        // The change as it is within one tick: both times as they were.
        after.st_ctim = before.st_ctim;
        EXPECT_NE(IdentityOf(after), known);
    }
}

TEST(FileIdentity, APathThatNamesNothingHasNoneAndAnOpenFileKeepsItsOwn) {
    const test::TempFolder folder;
    const std::string file = folder / "a.txt";
    test::WriteWholeFile(file, "abc");
    EXPECT_EQ(IdentityAtPath("test", folder / "missing.txt"), std::nullopt);
    EXPECT_EQ(IdentityAtPath("test", file + "/below"), std::nullopt);
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(IdentityOfOpenFile(fd, "test", file), IdentityAtPath("test", file));
    ::close(fd);
}

}  // namespace
}  // namespace korvi

// A run of sequence contexts that finds nothing still replaces the two files
// the user named, and by the same road as a run with records: whole or not at
// all, and through a symbolic link to the file it points to.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/motifs/SeqContext.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "support/MendingHost.h"
#include "support/RunErrorChecks.h"
#include "support/TempFolder.h"

namespace korvi::motifs {
namespace {

namespace fs = std::filesystem;

const std::string kOld = ">kept 3 bases\r\nUGG\r\n\r\n";

// No sequence begins with AUG: both files come out empty.
void RunFindingNothing(const std::string& first, const std::string& other) {
    SeqContextJob job;
    job.sFile1 = first;
    job.sFile2 = other;
    ExtractAUGContext({"CCCAUGCCC"}, {"s0"}, 1, job, host().progress());
}

TEST(SeqContextSave, AFolderRefusingNewFilesLeavesTheOldFileAndNamesIt) {
    test::TempFolder folder;
    test::WriteWholeFile(folder / "first.fas", kOld);
    CaughtError error;
    {
        PlannedFileFault refusing({FileStep::Create, EACCES, 0});
        error = test::Raised([&] { RunFindingNothing(folder / "first.fas", folder / "other.fas"); });
    }
    EXPECT_EQ(error.number, errnum::PermissionDenied);
    EXPECT_FALSE(error.refusal) << "a platform file error gets the box with Retry";
    EXPECT_TRUE(test::SaysOnce(error.context, folder / "first.fas")) << error.context;
    EXPECT_EQ(test::ReadWholeFile(folder / "first.fas"), kOld);
    EXPECT_EQ(test::MendingHost::Names(folder.path()), std::vector<std::string>{"first.fas"});
}

TEST(SeqContextSave, AnEmptyResultThroughALinkEmptiesTheLinkedFileAndKeepsTheLink) {
    test::TempFolder folder;
    fs::create_directory(folder / "data");
    test::WriteWholeFile(folder / "data/real.fas", kOld);
    fs::create_symlink("data/real.fas", folder / "first.fas");
    RunFindingNothing(folder / "first.fas", folder / "other.fas");
    ASSERT_TRUE(fs::is_symlink(folder / "first.fas"));
    EXPECT_EQ(test::ReadWholeFile(folder / "data/real.fas"), "");
    EXPECT_EQ(test::ReadWholeFile(folder / "other.fas"), "");
}

}  // namespace
}  // namespace korvi::motifs

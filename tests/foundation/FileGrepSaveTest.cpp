// The search-and-copy job replaces a file the user agreed to replace whole or
// not at all: a full disk leaves the old file and nothing else, and the job
// lists the file; a link in the destination keeps pointing to the file that
// takes the copy.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/FileGrep.h"
#include "foundation/FileUtil.h"
#include "support/MendingHost.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi {
namespace {

namespace fs = std::filesystem;

const std::string kFound = "LOCUS y\r\nORGANISM  Mus musculus\r\n";
const std::string kOld = "the user's own mouse.gbk";

TEST(FileGrepSave, AFullDiskLeavesTheReplacedFileAsItWasAndListsIt) {
    test::TempFolder folder;
    fs::create_directories(folder / "source");
    fs::create_directories(folder / "destination");
    test::WriteWholeFile(folder / "source/mouse.gbk", kFound);
    test::WriteWholeFile(folder / "destination/mouse.gbk", kOld);
    test::ScriptedHost ui;
    test::UseHost use(ui);
    ui.answerMessage(MsgResult::Yes);  // replace it
    GrepCopyResult result;
    {
        PlannedFileFault full({FileStep::Write, ENOSPC, 8});
        result = GrepAndCopyFiles(folder / "source", "gbk", folder / "destination", "ORGANISM", true);
    }
    EXPECT_EQ(result.handled, 0);
    EXPECT_EQ(result.failed, std::vector<std::string>{"mouse.gbk: Disk full"});
    EXPECT_EQ(test::ReadWholeFile(folder / "destination/mouse.gbk"), kOld);
    EXPECT_EQ(test::MendingHost::Names(folder / "destination"), std::vector<std::string>{"mouse.gbk"});
}

TEST(FileGrepSave, ACopyOverALinkWritesTheLinkedFileAndKeepsTheLink) {
    test::TempFolder folder;
    fs::create_directories(folder / "source");
    fs::create_directories(folder / "destination");
    fs::create_directories(folder / "kept");
    test::WriteWholeFile(folder / "source/mouse.gbk", kFound);
    test::WriteWholeFile(folder / "kept/mouse.gbk", kOld);
    fs::create_symlink("../kept/mouse.gbk", folder / "destination/mouse.gbk");
    test::ScriptedHost ui;
    test::UseHost use(ui);
    ui.answerMessage(MsgResult::Yes);  // replace it
    const GrepCopyResult result = GrepAndCopyFiles(folder / "source", "gbk", folder / "destination", "ORGANISM", true);
    EXPECT_EQ(result.handled, 1);
    ASSERT_TRUE(fs::is_symlink(folder / "destination/mouse.gbk"));
    EXPECT_EQ(test::ReadWholeFile(folder / "kept/mouse.gbk"), kFound);
    EXPECT_EQ(test::MendingHost::Names(folder / "kept"), std::vector<std::string>{"mouse.gbk"});
}

}  // namespace
}  // namespace korvi

// A file the user names is replaced whole or left as it was: a save that
// fails on a full disk, in a folder that refuses new files or at the rename
// leaves the old bytes and no other file, and its error names the user's
// file; a save through a symbolic link changes the linked file and keeps the
// link.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/DisplayText.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/FileUtilDepend.h"
#include "foundation/HostRequests.h"
#include "support/MendingHost.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

using namespace korvi;
namespace fs = std::filesystem;

namespace {

const std::string kOldBytes = "((old_a:1,old_b:2):3,old_c:4);\n";
const std::string kNewText = "((new_a:1,new_b:2):3,new_c:4,new_d:5);";

struct Road {
    const char* name;
    std::function<void(const std::string& path)> save;
};

const std::vector<Road>& Roads() {
    static const std::vector<Road> roads = {
        {"ReplaceTextFile", [](const std::string& path) { ReplaceTextFile(path, kNewText); }},
        {"SaveTextSafe",
         [](const std::string& path) {
             std::string asked = path;
             bool existed = false;
             std::string backup;
             SaveTextSafe(asked, kNewText, existed, backup);
             EXPECT_EQ(asked, path) << "the user's path is never swapped for another";
         }},
    };
    return roads;
}

struct Fault {
    const char* what;
    FileFault fault;
    int number;
};

const std::vector<Fault>& Faults() {
    static const std::vector<Fault> faults = {
        {"full disk", {FileStep::Write, ENOSPC, 12}, errnum::DiskFull},
        {"full disk before the first byte", {FileStep::Write, ENOSPC, 0}, errnum::DiskFull},
        {"read-only folder", {FileStep::Create, EACCES, 0}, errnum::PermissionDenied},
        {"rename refused", {FileStep::Rename, EACCES, 0}, errnum::PermissionDenied},
    };
    return faults;
}

std::vector<std::string> Listing(const std::string& folder) { return test::MendingHost::Names(folder); }

}  // namespace

TEST(WholeSave, AFailedSaveLeavesTheOldFileAndNothingElseAndNamesTheUsersFile) {
    for (const Road& road : Roads())
        for (const Fault& fault : Faults()) {
            SCOPED_TRACE(std::string(road.name) + ", " + fault.what);
            test::TempFolder folder;
            test::ScriptedHost ui;
            test::UseHost use(ui);
            const std::string path = folder / "old.nwk";
            test::WriteWholeFile(path, kOldBytes);
            CaughtError error;
            {
                PlannedFileFault planned(fault.fault);
                error = test::Raised([&] { road.save(path); });
            }
            EXPECT_EQ(error.number, fault.number);
            EXPECT_FALSE(error.refusal) << "a platform file error gets the box with Retry";
            EXPECT_TRUE(test::SaysOnce(error.context, path)) << error.context;
            EXPECT_EQ(test::ReadWholeFile(path), kOldBytes);
            EXPECT_EQ(Listing(folder.path()), std::vector<std::string>{"old.nwk"});
            EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
        }
}

// The road of File > Save display buffer: the box names the user's file
// (never a temporary one) and its Retry, once the cause is mended, writes it.
TEST(WholeSave, RetryAfterTheCauseIsMendedWritesTheDisplayIntoTheUsersFile) {
    for (const Fault& fault : Faults()) {
        SCOPED_TRACE(fault.what);
        test::TempFolder folder;
        test::MendingHost ui;
        test::UseHost use(ui);
        const std::string path = folder / "report.txt";
        test::WriteWholeFile(path, kOldBytes);
        ui.watched = path;
        ui.answerFile(path);
        ui.answerMessage(MsgResult::Yes);    // overwrite the existing file
        ui.answerMessage(MsgResult::Retry);  // the error box
        ui.answerMessage(MsgResult::OK);     // saved
        ui.fault.emplace(fault.fault);
        SaveDisplayBuffer("", kNewText);
        ASSERT_EQ(ui.messages.size(), 3u);
        EXPECT_EQ(ui.fileAtBox[1], kOldBytes) << "while the box is up the old file is whole";
        EXPECT_EQ(ui.folderAtBox[1], std::vector<std::string>{"report.txt"});
        const MessageBoxRequest& box = ui.messages[1];
        const ErrorBox expected = ErrorBoxFor(fault.number, nullptr);
        EXPECT_EQ(box.title, expected.title);
        EXPECT_TRUE(test::SaysOnce(box.text, path)) << box.text;
        EXPECT_EQ(box.buttons, MsgButtons::AbortRetryIgnore);
        EXPECT_EQ(ui.messages[2].text, "Buffer has been saved to " + path + " in text format.");
        EXPECT_EQ(test::ReadWholeFile(path), kNewText + "\r\n");
        EXPECT_EQ(Listing(folder.path()), std::vector<std::string>{"report.txt"});
    }
}

// Saving through a link writes the file it points to, as editors do: the
// link stays a link to the same place, the linked file keeps its
// permissions, and a dangling link gets its file made.
TEST(WholeSave, ASaveThroughASymbolicLinkWritesTheLinkedFileAndKeepsTheLink) {
    struct Link {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;  // name -> what it says
        const char* target;                                      // the file written
        bool targetExists;
    };
    const std::vector<Link> cases = {
        {"absolute", {{"link.nwk", "@/data/real.nwk"}}, "data/real.nwk", true},
        {"relative", {{"link.nwk", "data/real.nwk"}}, "data/real.nwk", true},
        {"relative from a folder", {{"data/link.nwk", "real.nwk"}}, "data/real.nwk", true},
        {"a link to a link", {{"link.nwk", "second.nwk"}, {"second.nwk", "data/real.nwk"}}, "data/real.nwk", true},
        {"dangling", {{"link.nwk", "data/new.nwk"}}, "data/new.nwk", false},
    };
    for (const Road& road : Roads())
        for (const Link& c : cases) {
            SCOPED_TRACE(std::string(road.name) + ", " + c.what);
            test::TempFolder folder;
            fs::create_directory(folder / "data");
            if (c.targetExists) {
                test::WriteWholeFile(folder / c.target, kOldBytes);
                ::chmod((folder / c.target).c_str(), 0640);
            }
            for (const auto& [name, says] : c.links)
                fs::create_symlink(says[0] == '@' ? folder.path() + says.substr(1) : says, folder / name);
            const std::string link = folder / c.links.front().first;
            road.save(link);
            for (const auto& [name, says] : c.links) {
                ASSERT_TRUE(fs::is_symlink(folder / name)) << name << " was replaced by a plain file";
                EXPECT_EQ(fs::read_symlink(folder / name).string(),
                          says[0] == '@' ? folder.path() + says.substr(1) : says);
            }
            EXPECT_EQ(test::ReadWholeFile(folder / c.target), kNewText + "\r\n");
            if (c.targetExists) {
                struct stat info;
                ASSERT_EQ(::stat((folder / c.target).c_str(), &info), 0);
                EXPECT_EQ(info.st_mode & 07777, 0640u);
            }
        }
}

// A failed save through a link names the link the user chose and leaves the
// linked folder clean.
TEST(WholeSave, AFailedSaveThroughALinkNamesTheLinkAndLeavesTheLinkedFile) {
    test::TempFolder folder;
    fs::create_directory(folder / "data");
    test::WriteWholeFile(folder / "data/real.nwk", kOldBytes);
    fs::create_symlink("data/real.nwk", folder / "link.nwk");
    CaughtError error;
    {
        PlannedFileFault full({FileStep::Write, ENOSPC, 5});
        error = test::Raised([&] { ReplaceTextFile(folder / "link.nwk", kNewText); });
    }
    EXPECT_EQ(error.number, errnum::DiskFull);
    EXPECT_TRUE(test::SaysOnce(error.context, folder / "link.nwk")) << error.context;
    EXPECT_EQ(test::ReadWholeFile(folder / "data/real.nwk"), kOldBytes);
    EXPECT_EQ(Listing(folder / "data"), std::vector<std::string>{"real.nwk"});
    EXPECT_TRUE(fs::is_symlink(folder / "link.nwk"));
}

// The program's own working files keep the plain write: a full disk cuts
// them, which is why no file the user names goes that way.
TEST(WholeSave, ThePlainWritesAreCutByAFullDiskAndNameTheirFile) {
    const std::vector<std::function<void(const std::string&)>> writes{
        [](const std::string& path) { WriteTextFile(path, kNewText); },
        [](const std::string& path) { WriteFileContent(path, kNewText); }};
    for (const auto& write : writes) {
        test::TempFolder folder;
        const std::string path = folder / "infile";
        test::WriteWholeFile(path, kOldBytes);
        CaughtError error;
        {
            PlannedFileFault full({FileStep::Write, ENOSPC, 7});
            error = test::Raised([&] { write(path); });
        }
        EXPECT_EQ(error.number, errnum::DiskFull);
        EXPECT_TRUE(test::SaysOnce(error.context, path)) << error.context;
        EXPECT_EQ(test::ReadWholeFile(path), kNewText.substr(0, 7));
    }
}

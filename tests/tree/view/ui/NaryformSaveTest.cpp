// The tree window's saves on a full disk: the user's file stays whole while
// the error box is up, and Retry writes it once there is room.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>

#include <cerrno>
#include <string>
#include <vector>

#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/RaiseError.h"
#include "support/MendingHost.h"
#include "support/QtApp.h"
#include "support/TempFolder.h"
#include "tree/view/Caterpillar.h"
#include "tree/view/ui/Naryform.h"

namespace korvi::tree {
namespace {

TEST(NaryformSave, AFullDiskLeavesTheOldFileWholeAndRetryWritesTheTree) {
    struct Case {
        const char* command;
        // Compared over its own length only, so the SVG case checks just the XML opening while the
        // FileSave case checks the whole tree and its line end.
        std::string expected;  // the file's start after the save
    };
    const std::string tree = test::Caterpillar(1700);
    // The tree has to be far longer than the 8192 bytes the fault lets through, so that the write
    // breaks off part way.
    ASSERT_GT(tree.size(), 24000u);
    const std::vector<Case> cases = {
        {"FileSave", tree + "\r\n"},
        {"FileSaveSVG", "<?xml"},
    };
    QApplication& app = test::EnsureQApplication();
    (void)app;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        test::TempFolder folder;
        test::MendingHost ui;
        test::UseHost use(ui);
        Naryform form;
        form.PlotTree(TreeTypeNH0Dated1MRC2::NH, tree, false, false, false, nullptr, false);
        const std::string path = folder / "old.nwk";
        const std::string old = "((old_a:1,old_b:2):3,old_c:4);\n";
        test::WriteWholeFile(path, old);
        ui.watched = path;
        ui.fault.emplace(FileFault{FileStep::Write, ENOSPC, 8192});  // a disk with 8 KB left
        // The answers are queued in the order the boxes come up, before the command starts: the
        // file name, Retry for the error box, then OK for the box that only FileSave shows.
        ui.answerFile(path);
        ui.answerMessage(MsgResult::Retry);
        if (std::string(c.command) == "FileSave") ui.answerMessage(MsgResult::OK);  // "saved"
        form.findChild<QAction*>(c.command)->trigger();

        ASSERT_GE(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].title, ErrorBoxFor(errnum::DiskFull, nullptr).title);
        EXPECT_NE(ui.messages[0].text.find("File: " + path), std::string::npos) << ui.messages[0].text;
        // Compares the whole content, so a file cut short or partly overwritten fails; the message
        // gives the size instead of thousands of characters.
        EXPECT_TRUE(ui.fileAtBox[0] == old) << "while the box was up the old file held " << ui.fileAtBox[0].size()
                                            << " bytes of something else";
        // No half-written file may lie beside the old one while the box is up, and none may be
        // left after the retry.
        EXPECT_EQ(ui.folderAtBox[0], std::vector<std::string>{"old.nwk"});
        EXPECT_EQ(test::ReadWholeFile(path).substr(0, c.expected.size()), c.expected);
        EXPECT_EQ(test::MendingHost::Names(folder.path()), std::vector<std::string>{"old.nwk"});
    }
}

}  // namespace
}  // namespace korvi::tree

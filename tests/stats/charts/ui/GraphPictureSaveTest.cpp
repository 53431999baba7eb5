// The graph window's picture saves over the user's file: on a full disk or in
// a folder that refuses new files the box names the user's file, the old file
// stays whole while it is up, Retry writes the picture and nothing else is
// left; through a symbolic link the linked file takes the picture.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>

#include <filesystem>
#include <string>
#include <vector>

#include "numeric/Matrix.h"
#include "stats/charts/ui/frmGraphics.h"
#include "support/MendingHost.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::stats::charts {
namespace {

namespace fs = std::filesystem;

struct PictureCase {
    const char* command;
    std::string start;  // how a file of its kind begins
};

const std::vector<PictureCase>& PictureCases() {
    static const std::vector<PictureCase> cases = {
        {"FileSaveBitMap", "\x89PNG"},
        {"FileSaveSVG", "<?xml"},
        {"FileSavePDF", "%PDF-"},
        {"FileSaveMetafile", std::string("\x01\0\0\0", 4)},  // the metafile's header record
    };
    return cases;
}

const std::string kOld = "the picture saved last week";

// A window with a line graph drawn, and its save command run.
void DrawAndSave(const char* command) {
    frmGraphics window;
    window.setShowsWindow(false);
    window.resize(800, 600);
    numeric::Matrix z(3, 1);
    z(0, 0) = 1.5, z(1, 0) = 0.5, z(2, 0) = 2.5;
    window.DrawGraph({1, 2, 3}, z, 3, 1, "Site", "Rate", 6, nullptr, false, true);
    window.findChild<QAction*>(command)->trigger();
}

TEST(GraphPictureSave, AFailedSaveKeepsTheOldFileAndRetryWritesThePicture) {
    test::EnsureQApplication();
    for (const PictureCase& c : PictureCases())
        for (const test::SaveFault& f : test::SaveFaults()) {
            SCOPED_TRACE(std::string(c.command) + ", " + f.what);
            test::TempFolder folder;
            test::MendingHost ui;
            test::UseHost use(ui);
            const std::string path = folder / "old.pic";
            test::WriteWholeFile(path, kOld);
            ui.watched = path;
            ui.fault.emplace(f.fault);
            ui.answerFile(path);
            ui.answerMessage(MsgResult::Retry);
            DrawAndSave(c.command);

            EXPECT_EQ(ui.messages.size(), 1u);
            test::ExpectRetriedSave(ui, f, kOld);
            EXPECT_EQ(test::ReadWholeFile(path).substr(0, c.start.size()), c.start);
        }
}

TEST(GraphPictureSave, ASaveThroughALinkWritesTheLinkedFileAndKeepsTheLink) {
    test::EnsureQApplication();
    for (const PictureCase& c : PictureCases()) {
        SCOPED_TRACE(c.command);
        test::TempFolder folder;
        test::ScriptedHost ui;
        test::UseHost use(ui);
        fs::create_directory(folder / "data");
        test::WriteWholeFile(folder / "data/real.pic", kOld);
        fs::create_symlink("data/real.pic", folder / "link.pic");
        ui.answerFile(folder / "link.pic");
        DrawAndSave(c.command);

        ASSERT_TRUE(fs::is_symlink(folder / "link.pic"));
        EXPECT_EQ(fs::read_symlink(folder / "link.pic"), "data/real.pic");
        EXPECT_EQ(test::ReadWholeFile(folder / "data/real.pic").substr(0, c.start.size()), c.start);
        EXPECT_EQ(test::MendingHost::Names(folder / "data"), std::vector<std::string>{"real.pic"});
    }
}

}  // namespace
}  // namespace korvi::stats::charts

// File > Save data of the RNA plot window over the user's file: on a full disk
// or in a folder that refuses new files the box names the user's file, the
// old file stays whole while it is up, and Retry writes the plot data without
// asking for the name again; through a symbolic link the linked file takes it.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>

#include <filesystem>
#include <string>
#include <vector>

#include "analysis/structure/RNAPlotLayout.h"
#include "analysis/structure/ui/RNAPlot.h"
#include "support/MendingHost.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::analysis::structure {
namespace {

namespace fs = std::filesystem;

const std::string kOld = "plot data saved last week";

// The plot window with a hairpin drawn, closed again at the end.
class PlottedHairpins {
public:
    PlottedHairpins() {
        test::EnsureQApplication();
        RNAPlot::PlotRNA({"GGGGAAACCCCAUUUGGGGAAACCCCAAAGGGCGAAAGCCC"}, {"hairpins"}, 1);
    }
    ~PlottedHairpins() {
        plot().close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    RNAPlot& plot() { return *RNAPlot::Instance(); }
    void save() { plot().findChild<QAction*>("mnuFileSave")->trigger(); }
};

TEST(RNAPlotSave, AFailedSaveKeepsTheOldFileAndRetryWritesWithoutAskingTheNameAgain) {
    for (const test::SaveFault& f : test::SaveFaults()) {
        SCOPED_TRACE(f.what);
        test::TempFolder folder;
        test::MendingHost ui;
        test::UseHost use(ui);
        PlottedHairpins window;
        const std::string path = folder / "old.RNAPLotData";
        test::WriteWholeFile(path, kOld);
        ui.watched = path;
        ui.fault.emplace(f.fault);
        ui.answerFile(path);
        ui.answerMessage(MsgResult::Retry);
        ui.answerMessage(MsgResult::OK);  // saved
        window.save();

        test::ExpectRetriedSave(ui, f, kOld);
        ASSERT_EQ(ui.messages.size(), 2u);
        EXPECT_EQ(ui.messages[1].title, "File Saved");
        EXPECT_EQ(ui.fileDialogs.size(), 1u) << "Retry asked for the file name again";
        EXPECT_EQ(test::ReadWholeFile(path), RNAPlotDataBytes(window.plot().layout()));
    }
}

TEST(RNAPlotSave, ASaveThroughALinkWritesTheLinkedFileAndKeepsTheLink) {
    test::TempFolder folder;
    test::ScriptedHost ui;
    test::UseHost use(ui);
    PlottedHairpins window;
    fs::create_directory(folder / "data");
    test::WriteWholeFile(folder / "data/real.RNAPLotData", kOld);
    fs::create_symlink("data/real.RNAPLotData", folder / "link.RNAPLotData");
    ui.answerFile(folder / "link.RNAPLotData");
    ui.answerMessage(MsgResult::OK);  // saved
    window.save();

    ASSERT_TRUE(fs::is_symlink(folder / "link.RNAPLotData"));
    EXPECT_EQ(fs::read_symlink(folder / "link.RNAPLotData"), "data/real.RNAPLotData");
    EXPECT_EQ(test::ReadWholeFile(folder / "data/real.RNAPLotData"), RNAPlotDataBytes(window.plot().layout()));
    EXPECT_EQ(test::MendingHost::Names(folder / "data"), std::vector<std::string>{"real.RNAPLotData"});
}

}  // namespace
}  // namespace korvi::analysis::structure

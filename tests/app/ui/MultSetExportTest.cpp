// File > multiple data sets > "Convert file format": the sets are written
// into as many files as the job chooser's "Number of output files" says,
// whether the sets are aligned or not.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QSpinBox>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/frmStart.h"
#include "seqio/buffer/MultSetData.h"
#include "seqio/buffer/ui/frmMultFileTask.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"

namespace korvi::app {
namespace {

// The FASTA files the folder holds, by name, each with its number of records.
std::vector<std::pair<std::string, long>> FastaFiles(const std::string& folder) {
    std::vector<std::pair<std::string, long>> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("out")) continue;
        const std::string text = test::ReadWholeFile(entry.path().string());
        files.emplace_back(name, std::count(text.begin(), text.end(), '>'));
    }
    std::ranges::sort(files);
    return files;
}

TEST(MultSetExport, TheSetsGoIntoTheNumberOfFilesChosen) {
    test::EnsureQApplication();
    struct Case {
        const char* what;
        std::string set;  // one set of four sequences, three times in the file
        bool aligned;     // closing the chooser on aligned sets asks first
    };
    const std::vector<Case> cases{
        {"aligned", ">a\nACGTA\n>b\nACGTT\n>c\nACGTC\n>d\nACGAA\n", true},
        {"unaligned", ">a\nACGTA\n>b\nACGTTT\n>c\nACGTCGA\n>d\nACGAAGAT\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScriptedHost ui;
        test::UseHost use(ui);
        test::TempFolder folder;
        const std::string file = folder / "sets.fas";
        test::WriteWholeFile(file, c.set + c.set + c.set);
        frmStart window;
        ui.answerMessage(MsgResult::Yes);  // read several sets
        ui.answerFile(file);
        ui.answerInput("4");               // sequences per set
        ui.answerMessage(MsgResult::OK);   // the sets go to three files named out_i.fas
        ui.answerFile(folder / "out.fas");
        ui.answerMessage(MsgResult::OK);   // what was written
        if (c.aligned) ui.answerMessage(MsgResult::Yes);  // closing the chooser loses nothing saved
        test::OnceShown<seqio::frmMultFileTask>([](seqio::frmMultFileTask& chooser) {
            auto* jobs = test::Control<QComboBox>(chooser, "cboJob");
            jobs->setCurrentIndex(static_cast<int>(seqio::MultJob::Convert));
            emit jobs->activated(jobs->currentIndex());
            test::Control<QSpinBox>(chooser, "udNumOutFile")->setValue(3);
            // The chooser comes back after the files are written.
            test::OnceShown<seqio::frmMultFileTask>(
                [](seqio::frmMultFileTask& again) { test::Click(again, "cmdClose"); });
            test::Click(chooser, "cmdRun");
        });
        window.runCommand("FileOpenMultSet");
        seqio::tMultSet() = seqio::MultSetData{};
        EXPECT_EQ(FastaFiles(folder.path()),
                  (std::vector<std::pair<std::string, long>>{{"out_1.fas", 4}, {"out_2.fas", 4}, {"out_3.fas", 4}}));
    }
}

}  // namespace
}  // namespace korvi::app

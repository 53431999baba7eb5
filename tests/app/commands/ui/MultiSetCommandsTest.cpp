// File > multiple data sets: "Convert file format" writes the sets into as
// many files as the job chooser's "Number of output files" says, whether the
// sets are aligned or not, and the parsimony job opens the parsimony window on
// every set and its report reaches the display.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimer>

#include "app/frmStart.h"
#include "phylo/ml/ui/frmDNAMLOpt.h"
#include "seqio/buffer/MultSetData.h"
#include "seqio/buffer/ui/frmGetSeqType.h"
#include "seqio/buffer/ui/frmMultFileTask.h"
#include "sequence/SeqBuffer.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"
#include "tree/build/ui/frmDistOpt.h"
#include "tree/build/ui/frmMPOpt.h"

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
        test::WhenShown<seqio::frmMultFileTask>([](seqio::frmMultFileTask& chooser) {
            auto* jobs = test::Control<QComboBox>(chooser, "cboJob");
            jobs->setCurrentIndex(static_cast<int>(seqio::MultJob::Convert));
            emit jobs->activated(jobs->currentIndex());
            test::Control<QSpinBox>(chooser, "udNumOutFile")->setValue(3);
            // The chooser comes back after the files are written.
            test::WhenShown<seqio::frmMultFileTask>(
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

namespace korvi::app {
namespace {

// Reads the sets of the FASTA text (four sequences each) through File >
// multiple data sets, chooses `job` and works its window with `drive`; the
// display's text afterwards. Only sets whose lengths could be codons ask
// for their kind (`asksType`).
template <class W>
std::string RunSetsJob(test::ScriptedHost& ui, const std::string& fasta, bool asksType, seqio::MultJob job,
                       std::function<void(W&)> drive) {
    test::TempFolder folder;
    const std::string file = folder / "sets.fas";
    test::WriteWholeFile(file, fasta);
    frmStart window;
    ui.answerMessage(MsgResult::Yes);  // read several sets
    ui.answerFile(file);
    ui.answerInput("4");               // sequences per set
    ui.answerMessage(MsgResult::No);   // no saving of the report
    if (asksType)
        test::WhenShown<seqio::frmGetSeqType>([](seqio::frmGetSeqType& type) {
            test::Click(type, "Option1(0)");  // non-coding nucleotides
            test::Click(type, "cmdDone");
        });
    test::WhenShown<seqio::frmMultFileTask>([job](seqio::frmMultFileTask& chooser) {
        auto* jobs = test::Control<QComboBox>(chooser, "cboJob");
        jobs->setCurrentIndex(static_cast<int>(job));
        emit jobs->activated(jobs->currentIndex());
        test::Click(chooser, "cmdRun");
    });
    test::WhenShown<W>(std::move(drive));
    window.runCommand("FileOpenMultSet");
    seqio::tMultSet() = seqio::MultSetData{};
    return window.RichTextBox1()->toPlainText().toStdString();
}

TEST(MultSetParsimony, EverySetIsSearchedAndTheReportIsShown) {
    test::EnsureQApplication();
    test::ScriptedHost ui;
    test::UseHost use(ui);
    const std::string shown = RunSetsJob<tree::frmMPOpt>(
        ui, ">A\nAAC\n>B\nAAC\n>C\nCCC\n>D\nCCA\n>A\nAAG\n>B\nAAG\n>C\nCCG\n>D\nCCG\n", true,
        seqio::MultJob::ParsimonyOrAlign, [](tree::frmMPOpt& options) {
            EXPECT_EQ(test::Control<QComboBox>(options, "cboOG")->count(), 4);
            test::Click(options, "cmdDone");
        });
    EXPECT_NE(shown.find("maximum parsimony methods on 2 of aligned sequences"), std::string::npos) << shown;
    const std::size_t raw = shown.find("Raw tree output from MP:");
    ASSERT_NE(raw, std::string::npos) << shown;
    EXPECT_NE(shown.find("(A,(B,(C,D)));", raw), std::string::npos) << shown;
    EXPECT_EQ(ui.messages.back().text, "Do you wish to save the output?");
}

// The likelihood job opens the likelihood search window on every set.
TEST(MultSetParsimony, TheLikelihoodJobSearchesEverySet) {
    test::EnsureQApplication();
    test::ScriptedHost ui;
    test::UseHost use(ui);
    std::string shown = RunSetsJob<phylo::frmDNAMLOpt>(
        ui,
        ">A\nAACGUAGC\n>B\nAACGUAGG\n>C\nCCCGAAGC\n>D\nCCAGAAGC\n"
        ">A\nAAGGUACC\n>B\nAAGGUACC\n>C\nCCGGAACG\n>D\nCCGGAUCG\n",
        false, seqio::MultJob::LikelihoodTrees, [](phylo::frmDNAMLOpt& options) {
            EXPECT_EQ(test::Control<QComboBox>(options, "cboOutGroup")->count(), 4);
            test::Click(options, "cmdGo");
        });
    for (char& c : shown)
        if (c == '\n') c = ' ';
    EXPECT_NE(shown.find("Phylogenetic analysis of 2 sets of aligned sequences"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Raw trees:"), std::string::npos) << shown;
    ASSERT_EQ(ui.trees.size(), 1u);
    EXPECT_EQ(ui.trees[0].treeType, 2);
}

// A gamma shape that is no number is refused by name; the window closed
// then has built nothing, and the job ends without an error in the display.
TEST(MultSetParsimony, TheDistanceWindowClosedAfterARefusalLeavesNoReport) {
    test::EnsureQApplication();
    test::ScriptedHost ui;
    test::UseHost use(ui);
    const std::string shown = RunSetsJob<tree::frmDistOpt>(
        ui, ">A\nAAC\n>B\nAAC\n>C\nCCC\n>D\nCCA\n>A\nAAG\n>B\nAAG\n>C\nCCG\n>D\nCCG\n", true,
        seqio::MultJob::DistanceTrees, [](tree::frmDistOpt& options) {
            auto* list = test::Control<QComboBox>(options, "cboNucAADis");
            list->setCurrentIndex(list->findText("F84"));
            test::Control<QLineEdit>(options, "txtAlpha")->setText("abc");
            test::Click(options, "cmdDone");  // answered by the "No" meant for the save question
            EXPECT_TRUE(options.isVisible());
            test::Click(options, "cmdCancel");
        });
    EXPECT_EQ(ui.messages.back().text, "The box \"Alpha parameter\" holds \"abc\", which is not a number.");
    EXPECT_EQ(shown.find("Error"), std::string::npos) << shown;
}

}  // namespace
}  // namespace korvi::app

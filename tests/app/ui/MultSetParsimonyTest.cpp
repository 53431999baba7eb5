// File > multiple data sets > maximum parsimony: the job chooser's parsimony
// job opens the parsimony window on every set and its report reaches the
// display.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTextEdit>
#include <QTimer>

#include <functional>
#include <memory>

#include "app/frmStart.h"
#include "seqio/buffer/MultSetData.h"
#include "seqio/buffer/ui/frmGetSeqType.h"
#include "seqio/buffer/ui/frmMultFileTask.h"
#include "sequence/SeqBuffer.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"
#include "phylo/ml/ui/frmDNAMLOpt.h"
#include "tree/build/ui/frmDistOpt.h"
#include "tree/build/ui/frmMPOpt.h"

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
        test::OnceShown<seqio::frmGetSeqType>([](seqio::frmGetSeqType& type) {
            test::Click(type, "Option1(0)");  // non-coding nucleotides
            test::Click(type, "cmdDone");
        });
    test::OnceShown<seqio::frmMultFileTask>([job](seqio::frmMultFileTask& chooser) {
        auto* jobs = test::Control<QComboBox>(chooser, "cboJob");
        jobs->setCurrentIndex(static_cast<int>(job));
        emit jobs->activated(jobs->currentIndex());
        test::Click(chooser, "cmdRun");
    });
    test::OnceShown<W>(std::move(drive));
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

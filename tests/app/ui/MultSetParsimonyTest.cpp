// File > multiple data sets > maximum parsimony: the job chooser's parsimony
// job opens the parsimony window on every set and its report reaches the
// display.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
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
#include "tree/build/ui/frmMPOpt.h"

namespace korvi::app {
namespace {

TEST(MultSetParsimony, EverySetIsSearchedAndTheReportIsShown) {
    test::EnsureQApplication();
    test::ScriptedHost ui;
    test::UseHost use(ui);
    test::TempFolder folder;
    const std::string file = folder / "sets.fas";
    test::WriteWholeFile(file, ">A\nAAC\n>B\nAAC\n>C\nCCC\n>D\nCCA\n>A\nAAG\n>B\nAAG\n>C\nCCG\n>D\nCCG\n");
    frmStart window;
    ui.answerMessage(MsgResult::Yes);  // read several sets
    ui.answerFile(file);
    ui.answerInput("4");               // sequences per set
    ui.answerMessage(MsgResult::No);   // no saving of the report
    test::OnceShown<seqio::frmGetSeqType>([](seqio::frmGetSeqType& type) {
        test::Click(type, "Option1(0)");  // non-coding nucleotides
        test::Click(type, "cmdDone");
    });
    test::OnceShown<seqio::frmMultFileTask>([](seqio::frmMultFileTask& chooser) {
        auto* jobs = test::Control<QComboBox>(chooser, "cboJob");
        jobs->setCurrentIndex(static_cast<int>(seqio::MultJob::ParsimonyOrAlign));
        emit jobs->activated(jobs->currentIndex());
        test::Click(chooser, "cmdRun");
    });
    test::OnceShown<tree::frmMPOpt>([](tree::frmMPOpt& options) {
        EXPECT_EQ(test::Control<QComboBox>(options, "cboOG")->count(), 4);
        test::Click(options, "cmdDone");
    });
    window.runCommand("FileOpenMultSet");
    const std::string shown = window.RichTextBox1()->toPlainText().toStdString();
    EXPECT_NE(shown.find("maximum parsimony methods on 2 of aligned sequences"), std::string::npos) << shown;
    const std::size_t raw = shown.find("Raw tree output from MP:");
    ASSERT_NE(raw, std::string::npos) << shown;
    EXPECT_NE(shown.find("(A,(B,(C,D)));", raw), std::string::npos) << shown;
    EXPECT_EQ(ui.messages.back().text, "Do you wish to save the output?");
    seqio::tMultSet() = seqio::MultSetData{};
}

}  // namespace
}  // namespace korvi::app

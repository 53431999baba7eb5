// "Evaluate a multiple alignment" on the main window: refused for amino
// acids, nothing without a tree file, the report in the display otherwise.

#include <gtest/gtest.h>

#include <QTextEdit>

#include "app/frmStart.h"
#include "seqio/buffer/RecordingBufferWindow.h"
#include "sequence/SeqBuffer.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::align {
namespace {

TEST(EvalCommand, ReportReplacesTheDisplay) {
    test::EnsureQApplication();
    test::ScriptedHost ui;
    test::UseHost use(ui);
    test::TempFolder folder;
    app::frmStart window;
    // Reads the display anew at each call, so the checks see what the last command left there.
    const auto display = [&] { return window.RichTextBox1()->toPlainText().toStdString(); };
    sequence::tSeq() = test::MakeBuffer({"a", "b", "c"}, {"MKV", "MKL", "MRV"}, "AA");
    // Answers are queued before the command, because the box comes up inside runCommand.
    ui.answerMessage(MsgResult::OK);
    window.runCommand("AlignEval");
    EXPECT_EQ(ui.messages.back().text, "This function is at present for nucleotide sequences only.");
    // No file dialog has been opened, so the refusal of amino acids comes before the question for
    // a tree.
    EXPECT_TRUE(ui.fileDialogs.empty());

    const std::vector<std::string> seqs{"ACGUACGUAC-U", "ACGUACGAACGU", "ACGAACGUAC-U", "UCGUACGUNCGU"};
    sequence::tSeq() = test::MakeBuffer({"p one", "two", "three", "four"}, seqs);
    window.RichTextBox1()->setPlainText("before");
    // An empty file name is a dialog closed without a choice; the text set just before must
    // survive it.
    ui.answerFile("");
    ui.answerMessage(MsgResult::OK);
    window.runCommand("AlignEval");
    EXPECT_EQ(ui.messages.back().text, "No tree file is chosen.");
    EXPECT_EQ(display(), "before");

    // The tree writes p_one where the buffer has "p one", since an unquoted Newick name cannot
    // hold a blank. The names must be matched without changing the buffer, as checked at the end.
    test::WriteWholeFile(folder / "t.nwk", "((p_one:0.1,two:0.1):0.05,three:0.1,four:0.2);");
    ui.answerFile(folder / "t.nwk");
    window.runCommand("AlignEval");
    const std::string report = display();
    EXPECT_EQ(report.substr(0, 19), "Entropy statistics ");
    EXPECT_NE(report.find("NumSite:  12"), std::string::npos) << report;
    EXPECT_NE(report.find("((p_one:0.1,two:0.1):0.05,three:0.1,four:0.2);"), std::string::npos) << report;
    // Only the sign is checked: the logarithm of a likelihood below one is negative.
    EXPECT_NE(report.find("lnL:     -"), std::string::npos) << report;
    EXPECT_EQ(sequence::tSeq().sSeqName[0], "p one");  // the buffer's names stay
    // The buffer and its undo copies outlive this test, so they are cleared for the tests that
    // follow.
    sequence::ClearSeqUndo(sequence::tSeq(), sequence::tSeqUndo1(), sequence::tSeqUndo2(), sequence::tSeqUndo3());
}

}  // namespace
}  // namespace korvi::align

// Edit > "Editting Sequences" on a loaded file: the editor on the buffer, and
// the buffer's post-processing once the edits are accepted.

#include <gtest/gtest.h>

#include <QAction>
#include <QTest>
#include <QTextEdit>

#include <cstdlib>

#include "app/commands/SeqFileCommands.h"
#include "app/frmStart.h"
#include "foundation/clsIni.h"
#include "seqio/buffer/ui/frmGetSeqType.h"
#include "sequence/SeqBuffer.h"
#include "sequence/editing/ui/SeqEditPanelView.h"
#include "sequence/editing/ui/frmSeqEdit.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"

namespace korvi::app {
namespace {

using namespace sequence;
using Strings = std::vector<std::string>;

// Loads a small FASTA file through the real open command, edits it by hand in the sequence editor
// and checks what reaches the global buffer. The buffer, its undo levels and the configuration
// folder outlive a test, so they are reset or restored on both sides of it. Window handlers and
// message answers are set up before each command, because the command does not return until its
// windows have closed.
class SeqEditCommand : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQApplication();
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) savedConfig_ = old;
        // Settings are looked up under the temporary folder from here on. CloseIni follows, so
        // that settings opened earlier are not carried into this test.
        setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        CloseIni();
        ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
        window = std::make_unique<frmStart>();
        test::WriteWholeFile(folder / "three.fas", ">one\nACGTAC\n>two\nACGTA\n>three\nAAGTA\n");
        ui.answerFile(folder / "three.fas");
        // The type window opens during FileOpenSeqFile, so its handler has to be waiting
        // beforehand.
        test::WhenShown<seqio::frmGetSeqType>([](seqio::frmGetSeqType& w) { test::Click(w, "cmdDone"); });
        FileOpenSeqFile(*window);
    }
    void TearDown() override {
        window.reset();
        ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
        CloseIni();
        // The optional tells a variable that was unset from one that held a value, so an unset one
        // is removed again.
        savedConfig_ ? setenv("XDG_CONFIG_HOME", savedConfig_->c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
    }
    std::string Display() const { return window->RichTextBox1()->toPlainText().toStdString(); }

    test::TempFolder folder;
    test::ScriptedHost ui;
    test::UseHost use{ui};
    std::unique_ptr<frmStart> window;
    std::optional<std::string> savedConfig_;
};

// Gaps typed in "Align only" at the ends of the two short sequences.
void AlignByHand(frmSeqEdit& w) {
    test::Control<QAction>(w, "EditAlignOnly")->trigger();
    auto* seqs = w.findChild<SeqEditPanelView*>("rtfSeq");
    for (std::int64_t line : {3, 4}) {
        // Both sequences have five letters, so column 5 lies just past the last one and the minus
        // becomes the sixth character: ACGUA turns into ACGUA-.
        w.panels().panel(EditPanel::Seqs).moveTo({line, 5}, false);
        QTest::keyClick(seqs, Qt::Key_Minus);
    }
    test::Control<QAction>(w, "SeqExit")->trigger();
}

TEST_F(SeqEditCommand, AcceptedEditsArePostProcessedIntoTheBuffer) {
    // The file's T is held as U in the buffer, while the display writes T again.
    ASSERT_EQ(tSeq().sSeq, (Strings{"ACGUAC", "ACGUA", "AAGUA"}));
    // Adds an undo level, so that the count of 0 after the edit proves that accepting it discards
    // the older levels.
    PushSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    ui.answerMessage(MsgResult::Yes);  // replace the sequences in memory
    test::WhenShown<frmSeqEdit>(AlignByHand);
    // The type is asked a second time, now for the edited sequences, after the editor has closed.
    test::WhenShown<seqio::frmGetSeqType>([](seqio::frmGetSeqType& w) { test::Click(w, "cmdDone"); });
    window->runCommand("SeqEdit");
    EXPECT_EQ(tSeq().sSeq, (Strings{"ACGUAC", "ACGUA-", "AAGUA-"}));
    EXPECT_EQ(tSeq().sSeqName, (Strings{"one", "two", "three"}));
    EXPECT_EQ(tSeq().lSeqLen, 6);
    // The lengths were 6, 5 and 5; with one gap added to each short sequence they are equal.
    EXPECT_TRUE(tSeq().bAligned);
    EXPECT_EQ(iNumUndo(), 0);
    EXPECT_NE(Display().find("three AAGTA-"), std::string::npos) << Display();  // the view writes T
}

TEST_F(SeqEditCommand, LeavingWithNoKeepsEverything) {
    const SeqBuffer before = tSeq();
    const std::string shown = Display();
    ui.answerMessage(MsgResult::Yes);  // accept: then cancel the type window
    test::WhenShown<frmSeqEdit>(AlignByHand);
    // Closing the type window abandons edits that were already accepted, so the buffer must equal
    // the copy taken before the editor opened.
    test::WhenShown<seqio::frmGetSeqType>([](seqio::frmGetSeqType& w) { w.close(); });
    ui.answerMessage(MsgResult::OK);  // "Operation cancelled."
    window->runCommand("SeqEdit");
    EXPECT_EQ(tSeq(), before);

    // Answering No ends the command at once: neither a type window nor a further message is
    // prepared for.
    ui.answerMessage(MsgResult::No);
    test::WhenShown<frmSeqEdit>(AlignByHand);
    window->runCommand("SeqEdit");
    EXPECT_EQ(tSeq(), before);
    EXPECT_EQ(Display(), shown);
}

}  // namespace
}  // namespace korvi::app

// "Sequence manipulation" on the main window with the scripted Host: the
// window's options, each way of closing it, and the undo level it leaves.

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>

#include "app/frmStart.h"
#include "seqio/buffer/RecordingBufferWindow.h"
#include "sequence/SeqBuffer.h"
#include "sequence/editing/ui/frmSeqManipulate.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/ui/WindowDriving.h"

namespace korvi::app {
namespace {

using namespace sequence;
using Strings = std::vector<std::string>;

// Runs the sequence manipulation window against a small buffer and checks what each way of leaving
// it does to the data, the undo levels and the messages. Run registers a drive and starts the
// command; the drive clicks options by their indexed names, and the test then reads the global
// buffer and the host's message list. Answers must be queued beforehand in the order the messages
// appear. Since that list grows through a test, messages are looked up from its end, where the
// restore hint comes last after a run that reached it.
constexpr const char* kRestoreHint = "You can restore the original sequence by clicking 'Sequences|Restore sequences'";

class SeqManipulateCommand : public ::testing::Test {
protected:
    // The names are out of order so that sorting shows. Column 2 holds a "?" and column 3 only
    // gaps, which gives the deletions something to remove.
    void SetUp() override {
        test::EnsureQApplication();
        ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
        // The chosen deletion outlives the window that set it, so it is put back here or one test
        // would decide what the next one starts with.
        frmSeqManipulate::chosenDeletion() = RidWhat::AllGaps;
        window = std::make_unique<frmStart>();
        tSeq() = test::MakeBuffer({"b", "a", "c"}, {"AC-GU", "AC-GA", "A?-GA"});
    }
    void TearDown() override {
        window.reset();
        ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    }
    std::string Display() const { return window->RichTextBox1()->toPlainText().toStdString(); }
    // The drive is registered before the command starts, because the window appears while
    // runCommand is working. Once Run returns, the results can be checked.
    void Run(std::function<void(frmSeqManipulate&)> drive) {
        test::WhenShown<frmSeqManipulate>(std::move(drive));
        window->runCommand("SeqManipulate");
    }

    test::ScriptedHost ui;
    test::UseHost use{ui};
    std::unique_ptr<frmStart> window;
};

TEST_F(SeqManipulateCommand, ARunChangesTheBufferAndLeavesOneUndoLevel) {
    ui.answerMessage(MsgResult::OK);  // the restore hint
    Run([](frmSeqManipulate& w) {
        EXPECT_TRUE(test::Control<QRadioButton>(w, "optDoWhat(6)")->isChecked());
        EXPECT_FALSE(test::Control<QGroupBox>(w, "frRidWhat")->isVisible());
        // Option 0 sorts by name: b, a, c becomes a, b, c, while the first undo level keeps the
        // old order.
        test::Click(w, "optDoWhat(0)");
        test::Click(w, "cmdRun");
    });
    EXPECT_EQ(tSeq().sSeqName, (Strings{"a", "b", "c"}));
    EXPECT_EQ(iNumUndo(), 1);
    EXPECT_EQ(tSeqUndo1().sSeqName, (Strings{"b", "a", "c"}));
    EXPECT_EQ(ui.messages.back().text, kRestoreHint);
    EXPECT_TRUE(window->menuEnabled("SeqRes"));
    // Panel 3 shows the sequence length and panel 4 the number of sequences, here 5 sites and 3
    // sequences.
    EXPECT_EQ(window->panelText(3), "5");
    EXPECT_EQ(window->panelText(4), "3");
    EXPECT_NE(Display().find("a "), std::string::npos);

    // A deletion that leaves identical sequences says so; the choice of
    // deletion is kept for the next opening, where no deletion shows chosen.
    ui.answerMessage(MsgResult::Yes);  // site-wise
    ui.answerMessage(MsgResult::OK);   // identical sequences
    ui.answerMessage(MsgResult::OK);   // restore hint
    Run([](frmSeqManipulate& w) {
        test::Click(w, "optDoWhat(10)");
        EXPECT_TRUE(test::Control<QGroupBox>(w, "frRidWhat")->isVisible());
        test::Click(w, "optRidWhat(5)");
        test::Click(w, "cmdRun");
    });
    // Columns 1, 4 and 5 remain. In sorted order AC-GA gives AGA, AC-GU gives AGU and A?-GA gives
    // AGA, so the first and third are now identical.
    EXPECT_EQ(tSeq().sSeq, (Strings{"AGA", "AGU", "AGA"}));  // the columns holding "?" or "-" gone
    EXPECT_NE(ui.messages[ui.messages.size() - 2].text.find("Some sequences have become identical"), std::string::npos);
    EXPECT_EQ(iNumUndo(), 2);
    ui.answerMessage(MsgResult::Yes);  // site-wise again: the remembered deletion runs
    ui.answerMessage(MsgResult::OK);   // identical sequences
    ui.answerMessage(MsgResult::OK);   // restore hint
    Run([](frmSeqManipulate& w) {
        // The button is unchecked although its choice is remembered, so the drive runs the
        // deletion without clicking it again.
        EXPECT_FALSE(test::Control<QRadioButton>(w, "optRidWhat(5)")->isChecked());
        test::Click(w, "optDoWhat(10)");
        test::Click(w, "cmdRun");
    });
    EXPECT_EQ(ui.messages[ui.messages.size() - 3].text.substr(0, 18), "Sitewise deletion?");
    // No "?" or "-" was left to delete, yet the run still adds an undo level.
    EXPECT_EQ(iNumUndo(), 3);
}

TEST_F(SeqManipulateCommand, ClosingWithoutARunRestoresEverything) {
    // Fills all three undo levels, so one more push would drop the oldest.
    for (int level = 0; level < 3; ++level) PushSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    // Marks the oldest level. If opening the window shifted the levels and closing it put back
    // only the newest, this name would be lost.
    tSeqUndo3().sSeqName = {"oldest"};
    const SeqBuffer before = tSeq();
    ui.answerMessage(MsgResult::OK);
    Run([](frmSeqManipulate& w) { w.close(); });
    EXPECT_EQ(ui.messages.back().text, "Error occurred in frmSeqManipulate.SeqManipulate.\r\nOriginal sequences restored.");
    EXPECT_EQ(tSeq(), before);
    EXPECT_EQ(iNumUndo(), 3);
    EXPECT_EQ(tSeqUndo3().sSeqName, (Strings{"oldest"}));

    // A run stopped by its message, then the close box: the buffer counts as
    // changed (unchanged here), with its undo level and the hint.
    ui.answerMessage(MsgResult::OK);  // "Nothing needs to be done."
    ui.answerMessage(MsgResult::OK);  // restore hint
    Run([](frmSeqManipulate& w) {
        test::Click(w, "optDoWhat(7)");
        // The buffer is aligned and already 5 sites long, so cutting it at 5 leaves nothing to do.
        test::Control<QLineEdit>(w, "txtRightMost")->setText("5");
        test::Click(w, "cmdRun");
        EXPECT_TRUE(w.isVisible());
    });
    EXPECT_EQ(tSeq().sSeq, before.sSeq);
    EXPECT_EQ(ui.messages[ui.messages.size() - 2].text,
              "You have aligned sequences that are exactly 5 sites long. Nothing needs to be done.");
    EXPECT_EQ(ui.messages.back().text, kRestoreHint);

    // A run the user stopped ends the window as if it had never run, without
    // a word.
    tSeq().bAligned = false;
    tSeq().sSeqType = "Standard";
    const SeqBuffer unaligned = tSeq();
    // Read afresh, because the run above added an undo level and may have pushed the marked one
    // out.
    const SeqBuffer oldest = tSeqUndo3();
    const std::size_t said = ui.messages.size();
    // No answer is queued for this run, and the message count taken just before must still hold
    // after it.
    ui.requestCancelAfter(0);
    Run([](frmSeqManipulate& w) {
        test::Click(w, "optDoWhat(10)");
        test::Click(w, "optRidWhat(5)");  // unaligned codons: each sequence trimmed to its own frame
        test::Click(w, "cmdRun");
        // Unlike the run stopped by a message, a cancelled run closes the window by itself.
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_EQ(tSeq(), unaligned);
    EXPECT_EQ(iNumUndo(), 3);
    EXPECT_EQ(tSeqUndo3(), oldest);
    EXPECT_EQ(ui.messages.size(), said);
}

TEST_F(SeqManipulateCommand, ANumberBoxRefusesWhatIsNoWholeNumberNamingIt) {
    const SeqBuffer before = tSeq();
    // Pairs an option with the number box it reads, so both boxes go through the same checks.
    struct Box {
        const char* option;
        const char* name;
    };
    for (const Box box : {Box{"optDoWhat(7)", "txtRightMost"}, Box{"optDoWhat(6)", "txtSeqLenThreshold"}}) {
        // No number at all, a fraction, a number with a tail that a lenient parser would read as
        // 2, and a decimal comma. With two boxes this makes eight runs, none of which may alter
        // the buffer.
        for (const char* typed : {"abc", "2.5", "2abc", "0,5"}) {
            ui.answerMessage(MsgResult::OK);  // the refusal
            ui.answerMessage(MsgResult::OK);  // restore hint
            // Capturing by reference works because the drive is finished before Run returns, while
            // box and typed are still alive.
            Run([&](frmSeqManipulate& w) {
                test::Click(w, box.option);
                test::Control<QLineEdit>(w, box.name)->setText(typed);
                test::Click(w, "cmdRun");
                EXPECT_TRUE(w.isVisible()) << typed;
            });
            EXPECT_EQ(tSeq(), before) << typed;
            EXPECT_NE(ui.messages[ui.messages.size() - 2].text.find(std::string("holds \"") + typed + "\""),
                      std::string::npos)
                << ui.messages[ui.messages.size() - 2].text;
            // The refusal must be an ordinary message, not an error box offering Abort, Retry and
            // Ignore.
            EXPECT_NE(ui.messages[ui.messages.size() - 2].buttons, MsgButtons::AbortRetryIgnore);
        }
    }
}

TEST_F(SeqManipulateCommand, OptionsFollowTheDataAndEmptyBuffersAreRefused) {
    tSeq() = test::MakeBuffer({"p", "q"}, {"MKV", "MKL"}, "AA");
    ui.answerMessage(MsgResult::OK);
    Run([](frmSeqManipulate& w) {
        EXPECT_FALSE(test::Control<QRadioButton>(w, "optDoWhat(2)")->isEnabled());
        EXPECT_FALSE(test::Control<QRadioButton>(w, "optDoWhat(3)")->isEnabled());
        EXPECT_TRUE(test::Control<QRadioButton>(w, "optRidWhat(6)")->isEnabled());
        test::Click(w, "optDoWhat(8)");
        EXPECT_TRUE(test::Control<QPlainTextEdit>(w, "txtSeqToKeep")->isVisible());
        // Only q is in the buffer. The unknown name zz is passed over without stopping the run,
        // and p, which is not listed, is removed.
        test::Control<QPlainTextEdit>(w, "txtSeqToKeep")->setPlainText("q\nzz");
        test::Click(w, "cmdRun");
    });
    EXPECT_EQ(tSeq().sSeqName, (Strings{"q"}));

    // Nucleotides of unequal length, 3 and 2 sites, where the amino acids above were both 3 long.
    tSeq() = test::MakeBuffer({"p", "q"}, {"ACG", "AC"});
    ui.answerMessage(MsgResult::OK);  // closed without a run
    Run([](frmSeqManipulate& w) {
        EXPECT_FALSE(test::Control<QRadioButton>(w, "optRidWhat(6)")->isEnabled());
        w.close();
    });

    ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    ui.answerMessage(MsgResult::OK);
    // Called without Run, since an empty buffer is refused before the window opens and a drive
    // would find nothing to act on.
    window->runCommand("SeqManipulate");
    EXPECT_EQ(ui.messages.back().text, "There is no sequence in KORVI's buffer.");
}

}  // namespace
}  // namespace korvi::app

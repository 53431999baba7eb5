// The Sequences menu's commands that make or change sequences, on the main
// window through their option windows with the scripted Host: random
// nucleotide, amino-acid and codon sequences, simulated evolution,
// complements, and sequence manipulation with the undo level it leaves.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTextEdit>

#include "analysis/simulation/ui/frmEvolver.h"
#include "analysis/simulation/ui/frmRandCodSeq.h"
#include "analysis/simulation/ui/frmRandSeq.h"
#include "analysis/simulation/ui/frmSeqMult.h"
#include "app/frmStart.h"
#include "foundation/Random.h"
#include "seqio/buffer/MultSetData.h"
#include "seqio/buffer/RecordingBufferWindow.h"
#include "sequence/GenCode.h"
#include "sequence/SeqBuffer.h"
#include "sequence/editing/ui/frmGetComp.h"
#include "sequence/editing/ui/frmSeqManipulate.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"

namespace korvi::app {
namespace {

using analysis::simulation::frmEvolver;
using analysis::simulation::frmRandSeq;
using analysis::simulation::frmSeqMult;
using namespace sequence;

// Runs the sequence-making and sequence-changing commands through the main window and checks the
// global buffer, the display and the messages. Each fixture clears the buffer and its undo levels
// before and after a test, and those whose commands use the genetic code put the old one back. A
// test first registers what to do in the option window and queues the message answers, then runs
// the command, which returns once the window is done. Message checks near the end of a run count
// back from the last message, so the order of the answers matters.
void Press(QWidget& w, const char* name) { w.findChild<QPushButton*>(name)->click(); }
// The name must be that of a QLineEdit below w, as the result of the lookup is used directly.
// setText replaces the whole content, so defaults need no clearing.
void Write(QWidget& w, const char* name, const char* text) { w.findChild<QLineEdit*>(name)->setText(text); }

// Keeps copies of the global data-set record and genetic code, because a simulation can change the
// program's code, as the codon run below does. The fixed random seed makes the generated sequences
// repeatable.
class SeqMakeCommand : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQApplication();
        Random::global().seed(3);
        ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
        savedSets_ = seqio::tMultSet();
        savedCode_ = sequence::tGenCode();
        window = std::make_unique<frmStart>();
        // A known text in the display lets a test tell a command that empties it from one that
        // leaves it alone.
        window->RichTextBox1()->setPlainText("before");
        // The four leaf names return later as the names of the simulated sequences.
        test::WriteWholeFile(folder / "tree.nhm", "((one:0.1,two:0.2):0.1,(three:0.1,four:0.3):0.1);");
    }
    void TearDown() override {
        // The window goes before the globals are reset, so it is never alive over a buffer that
        // has been emptied beneath it.
        window.reset();
        ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
        seqio::tMultSet() = savedSets_;
        sequence::tGenCode() = savedCode_;
    }
    std::string Display() const { return window->RichTextBox1()->toPlainText().toStdString(); }

    test::ScriptedHost ui;
    test::UseHost use{ui};
    test::TempFolder folder;
    std::unique_ptr<frmStart> window;

private:
    seqio::MultSetData savedSets_;
    sequence::GenCodeTable savedCode_;
};

TEST_F(SeqMakeCommand, RandomSequencesReplaceJoinOrAreRefused) {
    // Pressing the button without touching a field tests the defaults: 10 sequences of 1000 sites.
    test::WhenShown<frmRandSeq>([](frmRandSeq& w) { Press(w, "cmdGo"); });
    window->runCommand("SeqRandomSeq");
    EXPECT_EQ(tSeq().lNumSeq, 10);
    EXPECT_EQ(tSeq().lSeqLen, 1000);
    EXPECT_EQ(tSeq().sSeqType, "NonProtein");
    EXPECT_EQ(tSeq().sSeqName[9], "RndSeq10");
    EXPECT_NE(Display().find("RndSeq10"), std::string::npos);
    EXPECT_TRUE(window->menuEnabled("SeqViewPlain"));

    // Three more, joined to the ten, take the numbers 11 to 13.
    test::WhenShown<frmRandSeq>([](frmRandSeq& w) {
        // The number box opens at 10 again; it does not follow the ten sequences now loaded.
        EXPECT_EQ(w.findChild<QLineEdit*>("txtNumSeq")->text(), "10");
        test::Click(w, "optSameLen");
        Write(w, "txtNumSeq", "3");
        Write(w, "txtSeqLen", "40");
        Press(w, "cmdGo");
    });
    window->runCommand("SeqRandomSeq");
    EXPECT_EQ(tSeq().lNumSeq, 13);
    EXPECT_EQ(tSeq().sSeqName[12], "RndSeq13");
    // The ten older sequences have 1000 sites and the new ones 40, so the buffer can no longer
    // count as aligned.
    EXPECT_FALSE(tSeq().bAligned);

    // Amino acids cannot join nucleotides: the buffer stays.
    const SeqBuffer before = tSeq();
    ui.answerMessage(MsgResult::OK);
    // The type is changed to amino acids while nucleotides are loaded. The refusal comes after the
    // button is pressed, so the window has to be driven in full.
    test::WhenShown<frmRandSeq>([](frmRandSeq& w) {
        test::Click(w, "optSeqType1");
        test::Click(w, "optSameLen");
        Write(w, "txtNumSeq", "2");
        Press(w, "cmdGo");
    });
    window->runCommand("SeqRandomSeq");
    EXPECT_EQ(tSeq(), before);
    EXPECT_EQ(ui.messages.back().text, "Random amino acid sequences cannot be added to nucleotide sequences.");

    test::WhenShown<frmRandSeq>([](frmRandSeq& w) { Press(w, "cmdCancel"); });
    window->runCommand("SeqRandomSeq");
    EXPECT_EQ(tSeq(), before);
    EXPECT_NE(Display().find("RndSeq13"), std::string::npos);  // shown again
}

TEST_F(SeqMakeCommand, SimulationReplacesTheBufferOrReportsSeveralSets) {
    // An amino-acid buffer with recognisable sequences, so that a run which should not touch it
    // can be checked by its first sequence.
    tSeq() = test::MakeBuffer({"a", "b", "c", "d"}, {"MKTAYIAK", "MKTAHIAK", "MRTAYLAK", "MKSAYIAR"}, "AA");
    // Cancel empties the display and leaves the buffer.
    test::WhenShown<frmEvolver>([](frmEvolver& w) { Press(w, "cmdCancel"); });
    window->runCommand("FileSimulate");
    EXPECT_EQ(Display(), "");
    EXPECT_EQ(tSeq().lNumSeq, 4);

    // Several amino-acid sets: the report, the buffer as it was.
    ui.answerFile(folder / "tree.nhm");
    ui.answerInput("1");
    test::WhenShown<frmEvolver>([](frmEvolver& w) {
        test::Click(w, "optTree0");
        Write(w, "txtNumSet", "3");
        Write(w, "txtSeqLen", "200");
        // The second window opens from inside the press of cmdDone below, so its handler is
        // registered within the first handler and before that press.
        test::WhenShown<frmSeqMult>([](frmSeqMult& m) {
            test::Click(m, "optMethodNJ");
            Press(m, "cmdDone");
        });
        Press(w, "cmdDone");
    });
    window->runCommand("FileSimulate");
    EXPECT_NE(Display().find("Majority-rule consensus tree from 3 data sets."), std::string::npos) << Display();
    // With three sets the outcome is a report, so the loaded sequences stay although the
    // simulation succeeded.
    EXPECT_EQ(tSeq().sSeq[0], "MKTAYIAK");

    // One codon set replaces the buffer under the code the window shows.
    test::WhenShown<frmEvolver>([](frmEvolver& w) {
        w.findChild<QTabBar*>("TabStrip1")->setCurrentIndex(2);
        // The tab handler is called directly after the bar has moved, so the page change does not
        // depend on the bar's signal.
        w.TabStrip1_Click(2);
        Write(w, "txtSeqLen", "30");
        Write(w, "txtNumSet", "1");
        Press(w, "cmdDone");
    });
    window->runCommand("FileSimulate");
    EXPECT_EQ(tSeq().lNumSeq, 4);
    // The length is counted in nucleotides, not codons: 30 sites make 10 codons.
    EXPECT_EQ(tSeq().lSeqLen, 30);
    // These are the leaves of tree.nhm, although this run is given no tree file.
    EXPECT_EQ(tSeq().sSeqName, (std::vector<std::string>{"one", "two", "three", "four"}));
    EXPECT_EQ(tSeq().sSeqType, "VertMtDNA");
    EXPECT_EQ(sequence::tGenCode().lTransTableID, 2);  // the program's code is the new data's
    EXPECT_EQ(tSeq().iReadingFrame, 1);
    EXPECT_TRUE(tSeq().bIsRNA);
    EXPECT_NE(Display().find("three"), std::string::npos);
}

TEST_F(SeqMakeCommand, ComplementsOfChosenSequences) {
    tSeq() = test::MakeBuffer({"one", "two", "three"}, {"ACGU-N", "AAAA", "CCGU"}, "NonProtein");
    // The two answers serve different presses of the same button: the first with an empty choice,
    // which leaves the window open, the second after a sequence was chosen.
    ui.answerMessage(MsgResult::OK);  // "Go!" with nothing chosen
    ui.answerMessage(MsgResult::OK);  // done
    test::WhenShown<sequence::frmGetComp>([](sequence::frmGetComp& w) {
        auto* available = w.findChild<QListWidget*>("List1");
        // A failed ASSERT leaves just this handler, not the test. It guards the item lookups
        // below, which need three entries.
        ASSERT_EQ(available->count(), 3);
        EXPECT_EQ(available->item(0)->text(), "1. one");
        Press(w, "cmdDone");
        EXPECT_TRUE(w.isVisible());
        // List rows count from 0 while the labels count from 1, so row 2 is "3. three".
        available->item(2)->setSelected(true);
        Press(w, "cmdShiftRight");
        EXPECT_EQ(w.findChild<QListWidget*>("List2")->item(0)->text(), "3. three");
        Press(w, "cmdDone");
    });
    window->runCommand("SeqGetComp");
    EXPECT_EQ(ui.messages[0].title, "Help");
    EXPECT_EQ(ui.messages[1].text, "It's done. You should now realign the sequences using CLUSTAL");
    // The chosen sequence is complemented and also reversed: CCGU gives GGCA, which read backwards
    // is ACGG. The two sequences not chosen stay as they were.
    EXPECT_EQ(tSeq().sSeq, (std::vector<std::string>{"ACGU-N", "AAAA", "ACGG"}));
    EXPECT_NE(Display().find("three"), std::string::npos);

    // The close box changes nothing; amino acids are refused before the chooser.
    const SeqBuffer before = tSeq();
    test::WhenShown<sequence::frmGetComp>([](sequence::frmGetComp& w) { w.close(); });
    window->runCommand("SeqGetComp");
    EXPECT_EQ(tSeq(), before);
    // Changing the type alone is enough for the refusal; the letters are still nucleotides. No
    // window handler is registered, since the chooser must not open.
    tSeq().sSeqType = "AA";
    ui.answerMessage(MsgResult::OK);
    window->runCommand("SeqGetComp");
    EXPECT_NE(ui.messages.back().text.find("Amino acid sequences have no complementary sequences"), std::string::npos);
}

}  // namespace
}  // namespace korvi::app

namespace korvi::app {
namespace {

using analysis::simulation::frmRandCodSeq;
using namespace sequence;

// Works under genetic code 2, in which more codons are stops than in the standard code, so a
// generator that ignored the current code would be found out by the stop check.
class RandomCodonCommand : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQApplication();
        Random::global().seed(115);
        // The copy has to be taken before GetGenCode overwrites the global table.
        savedCode_ = tGenCode();
        std::string shortName;
        GetGenCode(2, tGenCode(), shortName);  // vertebrate mitochondrial: AGA and AGG are stops too
        ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
        window = std::make_unique<frmStart>();
        window->RichTextBox1()->setPlainText("before");
    }
    void TearDown() override {
        window.reset();
        ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
        tGenCode() = savedCode_;
    }
    // Reads every sequence in steps of three and looks each codon up in the current code, where
    // '*' marks a stop. It passes on an empty buffer, so callers assert the number of sequences
    // first.
    static void ExpectNoStopCodon() {
        for (const std::string& s : tSeq().sSeq) {
            // A length divisible by three keeps s[k + 1] and s[k + 2] inside the sequence in the
            // loop below.
            ASSERT_EQ(s.size() % 3, 0u);
            EXPECT_EQ(s.find_first_not_of("ACGU"), std::string::npos);
            for (std::size_t k = 0; k < s.size(); k += 3)
                EXPECT_NE(tGenCode().AAByCodon[CodonIndex(s[k], s[k + 1], s[k + 2])], '*') << s.substr(k, 3);
        }
    }

    test::ScriptedHost ui;
    test::UseHost use{ui};
    std::unique_ptr<frmStart> window;

private:
    GenCodeTable savedCode_;
};

TEST_F(RandomCodonCommand, RefusedForAminoAcidsThenMadeThenAdded) {
    // The buffer holds no sequences, so the refusal rests on the type alone.
    tSeq().sSeqType = "AA";
    ui.answerMessage(MsgResult::OK);
    window->runCommand("SeqRandomCodSeq");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("This function is for generating codon sequences."), std::string::npos);
    EXPECT_EQ(tSeq().lNumSeq, 0);

    // Nothing loaded: ten sequences of 333 codons at equal frequencies.
    tSeq().sSeqType = "";
    test::WhenShown<frmRandCodSeq>([](frmRandCodSeq& w) { w.findChild<QPushButton*>("cmdGo")->click(); });
    window->runCommand("SeqRandomCodSeq");
    ASSERT_EQ(tSeq().lNumSeq, 10);
    // 333 codons of three sites each give 999.
    EXPECT_EQ(tSeq().lSeqLen, 999);
    EXPECT_EQ(tSeq().sSeqName[9], "RndSeq10");
    EXPECT_TRUE(tSeq().bAligned);
    ExpectNoStopCodon();

    // Two more from the loaded codon frequencies, joined to the ten.
    test::WhenShown<frmRandCodSeq>([](frmRandCodSeq& w) {
        w.findChild<QLineEdit*>("txtNumSeq")->setText("2");
        w.findChild<QCheckBox*>("chkAdd")->setChecked(true);
        w.findChild<QPushButton*>("cmdGo")->click();
    });
    window->runCommand("SeqRandomCodSeq");
    ASSERT_EQ(tSeq().lNumSeq, 12);
    // Joined sequences are numbered from 1 under a different prefix, RandSeq and not RndSeq, so
    // they do not continue the first ten.
    EXPECT_EQ(tSeq().sSeqName[10], "RandSeq1");
    EXPECT_EQ(tSeq().sSeqName[11], "RandSeq2");
    EXPECT_EQ(tSeq().sSeq[11].size(), 999u);
    ExpectNoStopCodon();
}

}  // namespace
}  // namespace korvi::app

namespace korvi::app {
namespace {

using namespace sequence;
using Strings = std::vector<std::string>;

constexpr const char* kRestoreHint = "You can restore the original sequence by clicking 'Sequences|Restore sequences'";

// Covers one option window whose runs each leave an undo level. The chosen deletion is kept
// outside the window and survives it, so SetUp resets it; otherwise a test would start with the
// choice of the one before.
class SeqManipulateCommand : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQApplication();
        ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
        frmSeqManipulate::chosenDeletion() = RidWhat::AllGaps;
        window = std::make_unique<frmStart>();
        // The names are out of order and the columns hold both "-" and "?", so sorting and
        // deletion each have a visible effect.
        tSeq() = test::MakeBuffer({"b", "a", "c"}, {"AC-GU", "AC-GA", "A?-GA"});
    }
    void TearDown() override {
        window.reset();
        ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    }
    std::string Display() const { return window->RichTextBox1()->toPlainText().toStdString(); }
    // Registers the handler before starting the command. The command ends before Run returns, so a
    // handler may refer to the caller's local variables.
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
        // The group of deletion choices shows only while the deletion option is selected; it
        // appears after optDoWhat(10) below.
        EXPECT_FALSE(test::Control<QGroupBox>(w, "frRidWhat")->isVisible());
        test::Click(w, "optDoWhat(0)");
        test::Click(w, "cmdRun");
    });
    EXPECT_EQ(tSeq().sSeqName, (Strings{"a", "b", "c"}));
    EXPECT_EQ(iNumUndo(), 1);
    // The first undo level holds the order before sorting, which is what a restore would bring
    // back.
    EXPECT_EQ(tSeqUndo1().sSeqName, (Strings{"b", "a", "c"}));
    EXPECT_EQ(ui.messages.back().text, kRestoreHint);
    EXPECT_TRUE(window->menuEnabled("SeqRes"));
    // Panel 3 shows the 5 sites and panel 4 the 3 sequences.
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
    // After sorting the rows are AC-GU for b, with AC-GA above and A?-GA below. Column 2 falls for
    // its "?" and column 3 for its "-", leaving columns 1, 4 and 5, so a and c both become AGA.
    EXPECT_EQ(tSeq().sSeq, (Strings{"AGA", "AGU", "AGA"}));  // the columns holding "?" or "-" gone
    // The restore hint is the last message, so the warning about identical sequences is the one
    // before it.
    EXPECT_NE(ui.messages[ui.messages.size() - 2].text.find("Some sequences have become identical"), std::string::npos);
    EXPECT_EQ(iNumUndo(), 2);
    ui.answerMessage(MsgResult::Yes);  // site-wise again: the remembered deletion runs
    ui.answerMessage(MsgResult::OK);   // identical sequences
    ui.answerMessage(MsgResult::OK);   // restore hint
    Run([](frmSeqManipulate& w) {
        // No button shows the remembered choice, yet the run uses it: the site-wise question is
        // asked without a new click on a deletion.
        EXPECT_FALSE(test::Control<QRadioButton>(w, "optRidWhat(5)")->isChecked());
        test::Click(w, "optDoWhat(10)");
        test::Click(w, "cmdRun");
    });
    EXPECT_EQ(ui.messages[ui.messages.size() - 3].text.substr(0, 18), "Sitewise deletion?");
    // No column holds a gap or "?" any more, but the run still adds an undo level.
    EXPECT_EQ(iNumUndo(), 3);
}

TEST_F(SeqManipulateCommand, ClosingWithoutARunRestoresEverything) {
    for (int level = 0; level < 3; ++level) PushSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    // Marks the oldest of the three levels, the one at risk if a new level were pushed and not
    // fully taken back.
    tSeqUndo3().sSeqName = {"oldest"};
    const SeqBuffer before = tSeq();
    ui.answerMessage(MsgResult::OK);
    Run([](frmSeqManipulate& w) { w.close(); });
    // Closing the window without a run is reported in the words of an error, and the undo levels
    // return along with the sequences.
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
        // The sequences already have 5 sites, so the run stops with a message and the window stays
        // open.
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
    // Both this type and the aligned flag are changed before the copy below is taken, so the
    // comparison is with the state the command started from.
    tSeq().sSeqType = "Standard";
    const SeqBuffer unaligned = tSeq();
    // Copied afresh, because the run before this one left an undo level of its own.
    const SeqBuffer oldest = tSeqUndo3();
    const std::size_t said = ui.messages.size();
    // The request is in place before the window opens, so it is in force when the run starts.
    ui.requestCancelAfter(0);
    Run([](frmSeqManipulate& w) {
        test::Click(w, "optDoWhat(10)");
        test::Click(w, "optRidWhat(5)");  // unaligned codons: each sequence trimmed to its own frame
        test::Click(w, "cmdRun");
        // Unlike a run stopped by its message, a cancelled one closes the window itself.
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_EQ(tSeq(), unaligned);
    EXPECT_EQ(iNumUndo(), 3);
    EXPECT_EQ(tSeqUndo3(), oldest);
    // Neither the restore hint nor the notice of restored sequences may appear, and no answer is
    // queued for one.
    EXPECT_EQ(ui.messages.size(), said);
}

TEST_F(SeqManipulateCommand, ANumberBoxRefusesWhatIsNoWholeNumberNamingIt) {
    const SeqBuffer before = tSeq();
    struct Box {
        const char* option;
        const char* name;
    };
    for (const Box box : {Box{"optDoWhat(7)", "txtRightMost"}, Box{"optDoWhat(6)", "txtSeqLenThreshold"}}) {
        // Three of the four texts begin with a whole number, so a parser that stopped at the first
        // odd character would accept them. With two boxes this makes eight runs.
        for (const char* typed : {"abc", "2.5", "2abc", "0,5"}) {
            ui.answerMessage(MsgResult::OK);  // the refusal
            ui.answerMessage(MsgResult::OK);  // restore hint
            Run([&](frmSeqManipulate& w) {
                test::Click(w, box.option);
                test::Control<QLineEdit>(w, box.name)->setText(typed);
                test::Click(w, "cmdRun");
                // The refusal leaves the window open, so the user could correct the entry.
                EXPECT_TRUE(w.isVisible()) << typed;
            });
            EXPECT_EQ(tSeq(), before) << typed;
            EXPECT_NE(ui.messages[ui.messages.size() - 2].text.find(std::string("holds \"") + typed + "\""),
                      std::string::npos)
                << ui.messages[ui.messages.size() - 2].text;
            // The refusal must be an ordinary message and not the box offering to abort, retry or
            // ignore.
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
        // The second line names no loaded sequence. It is passed over, and q alone is kept.
        test::Control<QPlainTextEdit>(w, "txtSeqToKeep")->setPlainText("q\nzz");
        test::Click(w, "cmdRun");
    });
    EXPECT_EQ(tSeq().sSeqName, (Strings{"q"}));

    // A buffer without amino acids, for which optRidWhat(6) is disabled, the reverse of the case
    // above.
    tSeq() = test::MakeBuffer({"p", "q"}, {"ACG", "AC"});
    ui.answerMessage(MsgResult::OK);  // closed without a run
    Run([](frmSeqManipulate& w) {
        EXPECT_FALSE(test::Control<QRadioButton>(w, "optRidWhat(6)")->isEnabled());
        w.close();
    });

    ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    ui.answerMessage(MsgResult::OK);
    // No handler is registered: the empty buffer is refused with a message before an option window
    // would open.
    window->runCommand("SeqManipulate");
    EXPECT_EQ(ui.messages.back().text, "There is no sequence in KORVI's buffer.");
}

}  // namespace
}  // namespace korvi::app

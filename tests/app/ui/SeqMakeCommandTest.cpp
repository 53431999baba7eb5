// "Generate random Nuc/AA sequences" and "Simulate sequence evolution" on
// the main window, through their option windows with the scripted Host.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTextEdit>

#include "analysis/simulation/ui/frmEvolver.h"
#include "analysis/simulation/ui/frmRandSeq.h"
#include "analysis/simulation/ui/frmSeqMult.h"
#include "app/frmStart.h"
#include "foundation/Random.h"
#include "seqio/buffer/MultSetData.h"
#include "seqio/buffer/RecordingBufferWindow.h"
#include "sequence/GenCode.h"
#include "sequence/SeqBuffer.h"
#include "sequence/editing/ui/frmGetComp.h"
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

// Drives the random-sequence, evolution and complement commands from the main window to their
// result, checking the shared sequence buffer, the display text and the messages. Each test queues
// its answers on the scripted host and registers a drive for the option window before runCommand,
// because the checks right after that call count on the command being finished. The buffer, its
// undo levels, the set data and the genetic code are global, so the fixture clears or restores
// them around each test. Within a test, later commands start from the buffer the earlier ones
// left.
void Press(QWidget& w, const char* name) { w.findChild<QPushButton*>(name)->click(); }
// The name must be the object name of a line edit inside the window, since findChild returns null
// when nothing matches. setText replaces the default already in the box instead of adding to it.
void Write(QWidget& w, const char* name, const char* text) { w.findChild<QLineEdit*>(name)->setText(text); }

class SeqMakeCommand : public ::testing::Test {
protected:
    // The application object has to exist before frmStart, as Qt allows no widget without one.
    void SetUp() override {
        test::EnsureQApplication();
        // A fixed seed gives the generators the same draws on every run.
        Random::global().seed(3);
        ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
        savedSets_ = seqio::tMultSet();
        savedCode_ = sequence::tGenCode();
        window = std::make_unique<frmStart>();
        // Known text lets a test tell an emptied or rewritten display from an untouched one.
        window->RichTextBox1()->setPlainText("before");
        // The four tips become the sequence names that the codon simulation is checked against.
        test::WriteWholeFile(folder / "tree.nhm", "((one:0.1,two:0.2):0.1,(three:0.1,four:0.3):0.1);");
    }
    // The window is destroyed first, so it never outlives the data it was showing.
    void TearDown() override {
        window.reset();
        ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
        seqio::tMultSet() = savedSets_;
        sequence::tGenCode() = savedCode_;
    }
    std::string Display() const { return window->RichTextBox1()->toPlainText().toStdString(); }

    test::ScriptedHost ui;
    // Refers to ui and so must be declared after it: members are built in declaration order and
    // destroyed in reverse.
    test::UseHost use{ui};
    test::TempFolder folder;
    std::unique_ptr<frmStart> window;

private:
    // Copies taken in SetUp, because a simulation can change the program's genetic code and later
    // tests would inherit it.
    seqio::MultSetData savedSets_;
    sequence::GenCodeTable savedCode_;
};

TEST_F(SeqMakeCommand, RandomSequencesReplaceJoinOrAreRefused) {
    test::WhenShown<frmRandSeq>([](frmRandSeq& w) { Press(w, "cmdGo"); });
    window->runCommand("SeqRandomSeq");
    // Nothing is typed before cmdGo, so 10 sequences of 1000 sites are the window's own starting
    // values.
    EXPECT_EQ(tSeq().lNumSeq, 10);
    EXPECT_EQ(tSeq().lSeqLen, 1000);
    EXPECT_EQ(tSeq().sSeqType, "NonProtein");
    EXPECT_EQ(tSeq().sSeqName[9], "RndSeq10");
    EXPECT_NE(Display().find("RndSeq10"), std::string::npos);
    EXPECT_TRUE(window->menuEnabled("SeqViewPlain"));

    // Three more, joined to the ten, take the numbers 11 to 13.
    test::WhenShown<frmRandSeq>([](frmRandSeq& w) {
        EXPECT_EQ(w.findChild<QLineEdit*>("txtNumSeq")->text(), "10");
        test::Click(w, "optSameLen");
        Write(w, "txtNumSeq", "3");
        Write(w, "txtSeqLen", "40");
        Press(w, "cmdGo");
    });
    window->runCommand("SeqRandomSeq");
    EXPECT_EQ(tSeq().lNumSeq, 13);
    EXPECT_EQ(tSeq().sSeqName[12], "RndSeq13");
    // The ten old sequences have 1000 sites and the new ones were asked for with 40, so the joined
    // buffer cannot count as aligned.
    EXPECT_FALSE(tSeq().bAligned);

    // Amino acids cannot join nucleotides: the buffer stays.
    const SeqBuffer before = tSeq();
    ui.answerMessage(MsgResult::OK);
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
    // Four sequences of a known type and content, so that both a kept and a replaced buffer can be
    // recognised.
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
        // Registered inside the outer drive, before cmdDone, because finishing the first window
        // with several sets is what brings up the second.
        test::WhenShown<frmSeqMult>([](frmSeqMult& m) {
            test::Click(m, "optMethodNJ");
            Press(m, "cmdDone");
        });
        Press(w, "cmdDone");
    });
    window->runCommand("FileSimulate");
    EXPECT_NE(Display().find("Majority-rule consensus tree from 3 data sets."), std::string::npos) << Display();
    // The first sequence is still the one set above: three simulated sets are only reported on,
    // never loaded.
    EXPECT_EQ(tSeq().sSeq[0], "MKTAYIAK");

    // One codon set replaces the buffer under the code the window shows.
    test::WhenShown<frmEvolver>([](frmEvolver& w) {
        w.findChild<QTabBar*>("TabStrip1")->setCurrentIndex(2);
        // Called directly, so the drive does not depend on which tab bar signal leads to the
        // handler.
        w.TabStrip1_Click(2);
        Write(w, "txtSeqLen", "30");
        Write(w, "txtNumSet", "1");
        Press(w, "cmdDone");
    });
    window->runCommand("FileSimulate");
    EXPECT_EQ(tSeq().lNumSeq, 4);
    // The length typed is the length stored: 30, not 90, even for codon data.
    EXPECT_EQ(tSeq().lSeqLen, 30);
    // The tips of tree.nhm in file order, although this drive picks no tree itself.
    EXPECT_EQ(tSeq().sSeqName, (std::vector<std::string>{"one", "two", "three", "four"}));
    EXPECT_EQ(tSeq().sSeqType, "VertMtDNA");
    EXPECT_EQ(sequence::tGenCode().lTransTableID, 2);  // the program's code is the new data's
    EXPECT_EQ(tSeq().iReadingFrame, 1);
    EXPECT_TRUE(tSeq().bIsRNA);
    EXPECT_NE(Display().find("three"), std::string::npos);
}

TEST_F(SeqMakeCommand, ComplementsOfChosenSequences) {
    tSeq() = test::MakeBuffer({"one", "two", "three"}, {"ACGU-N", "AAAA", "CCGU"}, "NonProtein");
    ui.answerMessage(MsgResult::OK);  // "Go!" with nothing chosen
    ui.answerMessage(MsgResult::OK);  // done
    test::WhenShown<sequence::frmGetComp>([](sequence::frmGetComp& w) {
        auto* available = w.findChild<QListWidget*>("List1");
        // A failed ASSERT leaves only this lambda, which is enough to keep item(2) below from
        // being read out of a shorter list.
        ASSERT_EQ(available->count(), 3);
        EXPECT_EQ(available->item(0)->text(), "1. one");
        Press(w, "cmdDone");
        // Done with nothing chosen gives the Help message and keeps the window open for another
        // try.
        EXPECT_TRUE(w.isVisible());
        available->item(2)->setSelected(true);
        Press(w, "cmdShiftRight");
        // The entry keeps its buffer number 3 although it is first in the second list.
        EXPECT_EQ(w.findChild<QListWidget*>("List2")->item(0)->text(), "3. three");
        Press(w, "cmdDone");
    });
    window->runCommand("SeqGetComp");
    EXPECT_EQ(ui.messages[0].title, "Help");
    EXPECT_EQ(ui.messages[1].text, "It's done. You should now realign the sequences using CLUSTAL");
    // Only the chosen sequence changes, and it is reversed as well as complemented: CCGU read
    // backwards is UGCC, whose complement is ACGG. Complementing alone would give GGCA.
    EXPECT_EQ(tSeq().sSeq, (std::vector<std::string>{"ACGU-N", "AAAA", "ACGG"}));
    EXPECT_NE(Display().find("three"), std::string::npos);

    // The close box changes nothing; amino acids are refused before the chooser.
    const SeqBuffer before = tSeq();
    test::WhenShown<sequence::frmGetComp>([](sequence::frmGetComp& w) { w.close(); });
    window->runCommand("SeqGetComp");
    EXPECT_EQ(tSeq(), before);
    // Only the type is changed and the letters stay nucleotides, so the refusal rests on sSeqType.
    // No drive is registered, as no window should open.
    tSeq().sSeqType = "AA";
    ui.answerMessage(MsgResult::OK);
    window->runCommand("SeqGetComp");
    EXPECT_NE(ui.messages.back().text.find("Amino acid sequences have no complementary sequences"), std::string::npos);
}

}  // namespace
}  // namespace korvi::app

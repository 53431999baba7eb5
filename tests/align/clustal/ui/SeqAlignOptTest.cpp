// "Choose Alignment Options" in its two modes, and "Align Sequences Using
// Clustalw" on the main window end to end: the buffer equals clustalw run
// by hand, a refused value keeps the window open, a failure or Cancel keeps
// the buffer, no temporary file remains, and real files opened as a user
// opens them ("?" for unresolved bases, RNA) come back in their own letters.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "align/clustal/AlignedReadBack.h"
#include "align/clustal/ui/SeqAlignOpt.h"
#include "app/commands/SeqFileCommands.h"
#include "app/frmStart.h"
#include "foundation/DOSOutput.h"
#include "foundation/FileUtil.h"
#include "seqio/buffer/RecordingBufferWindow.h"
#include "seqio/buffer/ui/frmGetSeqType.h"
#include "seqio/formats/ReadSeqFasta.h"
#include "seqio/formats/ReadSeqGCG.h"
#include "sequence/SeqBuffer.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/TmpDirSwap.h"
#include "support/ui/WindowDriving.h"

namespace korvi::align {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Drives the real Qt windows by the names of their controls. A window opened by a call holds that
// call until it closes, so WhenShown gets the user's actions beforehand, and the answers to
// messages and file dialogs are queued in the scripted host. The first tests use the options
// window alone. The later ones run the "AlignClustal" command of the main window, which takes its
// sequences from the shared buffer and puts the aligned rows back there. That buffer outlives a
// test, so it is cleared or restored at the end of each.
void PressGo(QWidget& w) { w.findChild<QPushButton*>("cmdDone")->click(); }

class SeqAlignOptWindow : public ::testing::Test {
protected:
    // Qt needs its application object before the first widget is made, so this comes before any
    // window in a test.
    void SetUp() override { test::EnsureQApplication(); }
    void TearDown() override {
        // The buffer and its undo copies belong to the whole process. Left filled, they would be
        // the starting state of the next test.
        sequence::ClearSeqUndo(sequence::tSeq(), sequence::tSeqUndo1(), sequence::tSeqUndo2(), sequence::tSeqUndo3());
    }
    bool TempIsEmpty() const { return tmp.empty(); }

    test::TempFolder temp;
    test::TmpDirSwap tmp{temp / "t mp"};
    test::ScriptedHost ui;
    test::UseHost use{ui};
};

TEST_F(SeqAlignOptWindow, RowsListsAndModesFollowTheDataKind) {
    SeqAlignOpt protein(true, false), dna(false, true);
    EXPECT_EQ(protein.windowTitle(), "Choose Alignment Options");
    // A protein window has no such field at all, so the search must give nullptr. The DNA window
    // has it, holding 0.5, the default transition weight.
    EXPECT_EQ(protein.findChild<QLineEdit*>("txtMult4"), nullptr);
    auto* list = test::Control<QComboBox>(protein, "cboMult");
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->itemText(0), "BLOSUM");
    EXPECT_EQ(list->currentText(), "GONNET");
    EXPECT_TRUE(test::Control<QCheckBox>(protein, "chkKeepOrder")->isEnabled());
    EXPECT_EQ(test::Control<QLineEdit>(dna, "txtMult4")->text(), "0.5");
    EXPECT_EQ(test::Control<QComboBox>(dna, "cboPair")->currentText(), "IUB");
    // The box is locked but ticked, so this window is bound to the input order.
    EXPECT_FALSE(test::Control<QCheckBox>(dna, "chkKeepOrder")->isEnabled());
    EXPECT_TRUE(test::Control<QCheckBox>(dna, "chkKeepOrder")->isChecked());
    const ClustalChoices c = protein.choices();
    EXPECT_EQ(c.pairGapExt, "0.1");
    EXPECT_EQ(c.multGapExt, "0.2");
    EXPECT_EQ(c.maxDiv, "30");
}

TEST_F(SeqAlignOptWindow, OptionOnlyModeChecksValuesAndHandsBackTheArguments) {
    // The old contents show that a successful call replaces the list and clears the tree path, and
    // doesn't add to them.
    Strings pieces{"old"};
    std::string line, tree = "stale";
    bool delGap = false;
    ui.answerMessage(MsgResult::OK);
    test::WhenShown<SeqAlignOpt>([&](SeqAlignOpt& w) {
        // Both values are wrong, but a press of Go reports just the first, so one queued OK is
        // enough. The second press finds " 5 " and 30 and closes the window.
        test::Control<QLineEdit>(w, "txtMult1")->setText("-1");
        test::Control<QLineEdit>(w, "txtMult2")->setText("300");
        PressGo(w);
        EXPECT_TRUE(w.isVisible());  // the window stays for a better value
        test::Control<QLineEdit>(w, "txtMult1")->setText(" 5 ");
        test::Control<QLineEdit>(w, "txtMult2")->setText("30");
        test::Click(w, "chkDelGap");
        PressGo(w);
    });
    ASSERT_TRUE(SeqAlignOpt::GetAlignOption(false, pieces, line, temp / "in put.fas", temp / "out.aln", tree, delGap,
                                            {"a", "b"}));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Wrong value for gap extension penalty! \"-1\" is not a number from 0 to 10.");
    EXPECT_EQ(ui.messages[0].title, "Error!");
    // These are the twelve DNA arguments: input at 0, order at 6, gap extension at 10 and /MAXDIV
    // at 11. The typed " 5 " arrives as "/GAPEXT=5".
    EXPECT_EQ(pieces.size(), 12u);
    EXPECT_EQ(pieces[0], temp / "in put.fas");
    EXPECT_EQ(pieces[6], "/OUTORDER=INPUT");
    EXPECT_EQ(pieces[10], "/GAPEXT=5");
    EXPECT_EQ(line.substr(line.size() - 10), "/MAXDIV=30");
    EXPECT_EQ(tree, "");
    EXPECT_TRUE(delGap);

    // Closing the window without Go counts as a refusal: the call returns false and the caller's
    // list stays as it was.
    test::WhenShown<SeqAlignOpt>([](SeqAlignOpt& w) { w.close(); });
    pieces = {"kept"};
    EXPECT_FALSE(SeqAlignOpt::GetAlignOption(true, pieces, line, "i", "o", tree, delGap, {}));
    EXPECT_EQ(pieces, Strings{"kept"});
}

TEST_F(SeqAlignOptWindow, UserTreeIsCheckedShownAndGivenLengths) {
    // The text after the semicolon does not keep the tree from being accepted.
    test::WriteWholeFile(temp / "guide.dnd", "((a,c),(b,d));\nrest");
    // Ticking the box opens the file dialog at once and then asks about the tree, so both answers
    // must be waiting before the click.
    ui.answerFile(temp / "guide.dnd");
    ui.answerMessage(MsgResult::Yes);
    SeqAlignOpt w(false, false);
    test::Click(w, "chkUsertree");
    EXPECT_TRUE(test::Control<QCheckBox>(w, "chkUsertree")->isChecked());
    EXPECT_EQ(test::Control<QLabel>(w, "lblUserTree")->text().toStdString(), temp / "guide.dnd");
    ASSERT_EQ(ui.trees.size(), 1u);
    EXPECT_EQ(ui.messages.back().text, "Are you happy with the tree?");
    // No: the box is cleared; ticking it again asks for the file again.
    ui.answerFile(temp / "guide.dnd");
    ui.answerMessage(MsgResult::No);
    test::Click(w, "chkUsertree");  // clears
    test::Click(w, "chkUsertree");
    EXPECT_FALSE(test::Control<QCheckBox>(w, "chkUsertree")->isChecked());
    EXPECT_EQ(ui.fileDialogs.size(), 2u);
}

// A user tree cut by a full disk is never handed on: Go ends in the file
// error naming the tree's file, and nothing is accepted.
TEST_F(SeqAlignOptWindow, AFullDiskWhileWritingTheUserTreeIsTheFileErrorAndNothingIsAccepted) {
    test::WriteWholeFile(temp / "guide.dnd", "((a,c),(b,d));\n");
    ui.answerFile(temp / "guide.dnd");
    // Answers are used in the order given: Yes for the tree question, then Abort for the file
    // error that Go brings up.
    ui.answerMessage(MsgResult::Yes);  // happy with the tree
    ui.answerMessage(MsgResult::Abort);
    Strings pieces{"kept"};
    std::string line, tree;
    bool delGap = false;
    test::WhenShown<SeqAlignOpt>([&](SeqAlignOpt& w) {
        test::Click(w, "chkUsertree");
        {
            // The fault covers the press of Go alone. The tree was read before it, so reading is
            // not affected.
            PlannedFileFault full({FileStep::Write, ENOSPC, 3});
            PressGo(w);
        }
        EXPECT_TRUE(w.isVisible());
        // Abort leaves the window open, so it has to be closed here, or GetAlignOption would not
        // return.
        w.close();
    });
    EXPECT_FALSE(SeqAlignOpt::GetAlignOption(false, pieces, line, temp / "in put.fas", temp / "out.aln", tree, delGap,
                                             {"a", "b", "c", "d"}));
    EXPECT_EQ(pieces, Strings{"kept"});
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].buttons, MsgButtons::AbortRetryIgnore);
    // The user tree is written beside the input, under the input's full name with ".dnd" added.
    EXPECT_NE(ui.messages[1].text.find("in put.fas.dnd"), std::string::npos) << ui.messages[1].text;
}

class ClustalCommand : public SeqAlignOptWindow {
protected:
    void SetUp() override {
        // The base comes first because it makes the application object that the main window needs.
        // The window is a member of the derived class and so is destroyed before the scripted host
        // in the base.
        SeqAlignOptWindow::SetUp();
        main = std::make_unique<app::frmStart>();
    }
    std::string Display() const { return main->RichTextBox1()->toPlainText().toStdString(); }
    std::unique_ptr<app::frmStart> main;
};

const Strings kSeqs{"ACGUACGUAGCUAGCUAGCAUUGACCA", "ACGUACGAGCUAGCUAGCUUGACCA", "ACGUCGUAGCUAGUAGCAUUGCCA",
                    "ACGAACGUAGCUAGCUAGCAUUGACA"};

TEST_F(ClustalCommand, AlignsTheBufferAsClustalwDoesByHand) {
    // The last name, "S1", is also the placeholder of the second sequence, "two". A mix-up of the
    // two kinds of names would show in the check of sSeqName below.
    sequence::tSeq() = test::MakeBuffer({"one", "two", "th ree", "S1"}, kSeqs);
    ui.answerMessage(MsgResult::No);  // the guide tree is not viewed
    test::WhenShown<SeqAlignOpt>([](SeqAlignOpt& w) { PressGo(w); });
    main->runCommand("AlignClustal");
    const sequence::SeqBuffer& b = sequence::tSeq();
    ASSERT_TRUE(b.bAligned);
    EXPECT_EQ(ui.messages.at(0).text, "Do you wish to view the tree used for multiple alignment?");

    // clustalw itself, with the window's defaults.
    seqio::WriteFASTA(temp / "hand.fas", kSeqs, {"S0", "S1", "S2", "S3"}, 4, true);
    ConsoleCommand c;
    c.arguments = {"clustalw", "-INFILE=" + (temp / "hand.fas"), "-OUTFILE=" + (temp / "hand.aln"), "-TYPE=DNA",
                   "-PWDNAMATRIX=iub", "-DNAMATRIX=iub", "-TRANSWEIGHT=0.5", "-OUTORDER=INPUT", "-PWGAPOPEN=10",
                   "-PWGAPEXT=0.1", "-GAPOPEN=10", "-GAPEXT=0.2", "-MAXDIV=30"};
    DOSOutput dos;
    std::string err, out;
    ASSERT_TRUE(dos.ExecuteCommand(c, err, true, out)) << err;
    const seqio::SeqRecords hand = seqio::ReadClustal(test::ReadWholeFile(temp / "hand.aln"));
    EXPECT_EQ(b.sSeq, hand.sSeq);
    EXPECT_EQ(b.sSeqName, Strings({"one", "two", "th ree", "S1"}));
    EXPECT_EQ(b.lSeqLen, static_cast<std::int32_t>(hand.sSeq[0].size()));
    EXPECT_NE(Display().find("th ree"), std::string::npos);
    EXPECT_TRUE(TempIsEmpty());
}

TEST_F(ClustalCommand, RefusalsFailuresAndCancelKeepTheBuffer) {
    // The five answers fit the messages to come: one for the single sequence, two for the empty
    // sequence and Cancel, and two for the failing program.
    for (int k = 0; k < 5; ++k) ui.answerMessage(MsgResult::OK);
    sequence::tSeq() = test::MakeBuffer({"only"}, {"ACGUACGUACGUACGU"});
    main->runCommand("AlignClustal");
    EXPECT_EQ(ui.messages.back().text, "You need to have at least two sequences to align.");
    EXPECT_EQ(ui.messages.back().title, "KORVI");

    // A copy is kept, because the command works on the shared buffer itself and the comparison
    // needs its earlier state.
    const sequence::SeqBuffer before = test::MakeBuffer({"a", "b"}, {"ACGUACGUACGUAC", "---"});
    sequence::tSeq() = before;
    test::WhenShown<SeqAlignOpt>([](SeqAlignOpt& w) {
        PressGo(w);  // an empty sequence: refused, the window stays open
        EXPECT_TRUE(w.isVisible());
        // The refusal leaves the window open, so Cancel is needed to let the command return. It
        // also brings the closing message, which is why the refusal is looked up as the last but
        // one.
        w.findChild<QPushButton*>("cmdCancel")->click();
    });
    main->runCommand("AlignClustal");
    EXPECT_EQ(ui.messages.at(ui.messages.size() - 2).text, "Sequence 2 (b) is empty.");
    EXPECT_EQ(ui.messages.back().text, "Alignment unsuccessful. Sequences in the buffer not changed.");
    EXPECT_EQ(sequence::tSeq(), before);

    // clustalw itself fails: its message, then the buffer as it was.
    const char* path = std::getenv("PATH");
    const std::string savedPath = path ? path : "";
    // With this PATH no clustalw can be found. The old value is put back as soon as the command
    // returns, before the checks.
    setenv("PATH", "/nonexistent", 1);
    sequence::tSeq() = test::MakeBuffer({"a", "b"}, {"ACGUACGUACGUAC", "ACGUACGUACGUA"});
    const sequence::SeqBuffer two = sequence::tSeq();
    test::WhenShown<SeqAlignOpt>([](SeqAlignOpt& w) { PressGo(w); });
    main->runCommand("AlignClustal");
    setenv("PATH", savedPath.c_str(), 1);
    const std::string failure = ui.messages.at(ui.messages.size() - 2).text;
    // The first 30 characters are the fixed opening of the message. The rest must name the package
    // to install.
    EXPECT_EQ(failure.substr(0, 30), "Error encountered in alignment");
    EXPECT_NE(failure.find("Debian package clustalw"), std::string::npos) << failure;
    EXPECT_EQ(ui.messages.back().text, "Alignment unsuccessful. Sequences in the buffer not changed.");
    EXPECT_EQ(sequence::tSeq(), two);
    EXPECT_TRUE(TempIsEmpty());
}

// A file opened as a user opens it, with settings of the test's own.
class ClustalOnOpenedFiles : public test::BufferTest {
protected:
    void SetUp() override {
        test::BufferTest::SetUp();
        test::EnsureQApplication();
        main = std::make_unique<app::frmStart>();
    }
    void TearDown() override {
        // The main window is destroyed before the base clears up, while the scripted host is still
        // in place.
        main.reset();
        test::BufferTest::TearDown();
    }
    test::ScriptedHost ui;
    test::UseHost use{ui};
    std::unique_ptr<app::frmStart> main;
};

TEST_F(ClustalOnOpenedFiles, UnresolvedBasesAndRnaAlignAndKeepTheirLetters) {
    const std::string data = KORVI_TEST_DATA;
    const std::pair<std::string, bool> files[] = {{data + "/align/woodmouse5.fas", true},
                                                  {data + "/structure/ct_trna.fasta", false}};
    for (const auto& [file, unresolved] : files) {
        SCOPED_TRACE(file);
        ui.answerFile(file);
        // The question about unresolved bases is answered only for the file that has them. For the
        // other file the answer would stay in the queue.
        if (unresolved) ui.answerInput("1");  // coded as "?"
        test::WhenShown<seqio::frmGetSeqType>([](seqio::frmGetSeqType& w) { test::Click(w, "cmdDone"); });
        app::FileOpenSeqFile(*main);
        const sequence::SeqBuffer& b = sequence::tSeq();
        // The rows are copied because b refers to the shared buffer, which the alignment
        // overwrites. Only the first lNumSeq entries are taken, as that count says how many are in
        // use.
        const Strings loaded(b.sSeq.begin(), b.sSeq.begin() + b.lNumSeq);
        EXPECT_NE(loaded[0].find('U'), std::string::npos);
        if (unresolved) { EXPECT_NE(loaded[0].find('?'), std::string::npos); }
        ui.answerMessage(MsgResult::No);  // the guide tree is not viewed
        test::WhenShown<SeqAlignOpt>([](SeqAlignOpt& w) { PressGo(w); });
        main->runCommand("AlignClustal");
        // The tree question being the last message shows that no failure was reported after it.
        EXPECT_EQ(ui.messages.back().text, "Do you wish to view the tree used for multiple alignment?");
        ASSERT_EQ(b.lNumSeq, static_cast<std::int32_t>(loaded.size()));
        for (std::size_t k = 0; k < loaded.size(); ++k) {
            // Taking out the gaps must give the loaded text exactly, "?" and U included, and each
            // row must have the common length.
            EXPECT_EQ(WithoutGaps(b.sSeq[k]), loaded[k]) << k;
            EXPECT_EQ(static_cast<std::int32_t>(b.sSeq[k].size()), b.lSeqLen) << k;
        }
    }
}

}  // namespace
}  // namespace korvi::align

// Phylogenetics > Test Molecular Clock > Least square method: the buffer
// checks, the window with a tree from a file and from the editor, its
// refusals and its cancel, with the scripted Host.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>

#include <fstream>
#include <functional>

#include "app/frmStart.h"
#include "phylo/clock/ui/frmClockLS.h"
#include "phylo/clock/ui/frmMLClockOptions.h"
#include "sequence/SeqBuffer.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"
#include "tree/view/ui/frmUserTree.h"

namespace korvi::app {
namespace {

using Strings = std::vector<std::string>;

// Fills the process-wide buffer by hand, so no sequence file is read. The length is taken from the
// first sequence alone, so the callers pass strings of equal length. Names run from "a" in input
// order: six sequences become a to f, which are the leaves of the tree files written in this
// fixture.
void LoadForClock(const Strings& seqs, const std::string& type, bool aligned = true) {
    using namespace sequence;
    // The undo levels are shared between tests, so they are cleared before the new data goes in.
    ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    SeqBuffer& b = tSeq();
    b.lNumSeq = static_cast<std::int32_t>(seqs.size());
    // front() on an empty vector is undefined, and the "no data" case does pass an empty list, so
    // that case is given length 0.
    b.lSeqLen = seqs.empty() ? 0 : static_cast<std::int32_t>(seqs.front().size());
    b.sSeq = seqs;
    b.sSeqName.clear();
    for (std::size_t k = 0; k < seqs.size(); ++k) b.sSeqName.push_back(std::string(1, static_cast<char>('a' + k)));
    b.bAligned = aligned;
    b.sSeqType = type;
}

// Works the modal window of type W once it is up.
template <class W>
void WhenModal(std::function<void(W&)> work) {
    // Has to be called before the command that opens the window: the command does not return while
    // the modal window is up, so work set afterwards would come too late.
    test::WhenShown<W>(std::move(work));
}

// The tree editor hands the tree back as it is.
void ExportTreeWhenShown() {
    // Set from inside the work of another window, just before the click that opens the editor.
    // That click returns after the editor has closed, so the next statement already sees the
    // accepted tree.
    WhenModal<tree::frmUserTree>([](tree::frmUserTree& w) { w.findChild<QAction*>("FileExit")->trigger(); });
}

// Six rows of 20 sites without gaps, made to suit the tree ((((a,b),c),(d,e)),f): a and b differ
// at one site, d and e at one, a and f at eight. The order of the rows matters, because the names
// are given by position.
const Strings kClockNuc{"ACGUACGUACGUACGUACGU", "ACGUACGUACGUACGUACGA", "ACGUACGAACGUACGUACGA",
                   "ACGAACGUACGUUCGUACGU", "ACGAACGUACGUUCGUACCU", "UCGAUCGUACGAUCGUUCCA"};

class ClockCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs an application object before the first widget is constructed, so this precedes
        // frmStart.
        test::EnsureQApplication();
        window = std::make_unique<frmStart>();
        // A marker: a command that is refused or cancelled must leave exactly this text in the
        // display.
        window->RichTextBox1()->setPlainText("before");
        treeFile = folder.path() + "/six.nhm";
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before a test can read it.
        std::ofstream(treeFile) << "((((a,b),c),(d,e)),f);\n";
    }
    void TearDown() override {
        using namespace sequence;
        // The window goes while the scripted Host is still in place, since the members are
        // destroyed after TearDown, and before the buffer is cleared.
        window.reset();
        ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    }
    std::string Display() const { return window->RichTextBox1()->toPlainText().toStdString(); }

    test::TempFolder folder;
    std::string treeFile;
    test::ScriptedHost ui;
    // Declared after ui, so it is built from a finished ScriptedHost and is destroyed before it.
    // Keep the two in this order.
    test::UseHost use{ui};
    std::unique_ptr<frmStart> window;
};

TEST_F(ClockCommand, ATreeFromAFileGivesTheReport) {
    for (const char* type : {"NonProtein", "AA"}) {
        // One side is made a std::string so that the characters are compared; two const char
        // pointers would be compared by address.
        LoadForClock(type == std::string("AA") ? Strings{"MKVLAG", "MKLLAG", "MRLLAG", "MRLAAG", "MRLAAS", "WRLAVS"}
                                               : kClockNuc,
                     type);
        // Answers are queued ahead, because they are used up while runCommand is still running.
        ui.answerFile(treeFile);
        WhenModal<phylo::clock::frmClockLS>([type](phylo::clock::frmClockLS& w) {
            if (type == std::string("NonProtein")) {
                // The nucleotide pass moves away from the default entry, so finding JC69 in the
                // report proves that the choice in the list reached the calculation. The
                // amino-acid pass keeps its default, which is reported as P.
                auto* list = w.findChild<QComboBox*>("cboNucAADis");
                EXPECT_EQ(list->currentText(), "MLCompositeF84");
                list->setCurrentIndex(2);  // JC69
            }
            // The editor's work must be waiting before the click, which takes the scripted file
            // and opens the editor in one go.
            ExportTreeWhenShown();
            w.findChild<QRadioButton*>("optUserTree")->click();
            EXPECT_FALSE(w.findChild<QRadioButton*>("optNewTree")->isEnabled());
            w.findChild<QPushButton*>("cmdDone")->click();
        });
        window->runCommand("PhylMolClockLS");
        const std::string report = Display();
        // The newline after P is part of the search, so a longer distance name that merely starts
        // with P does not pass.
        EXPECT_NE(report.find(type == std::string("AA") ? "Genetic distance: P\n" : "Genetic distance: JC69"),
                  std::string::npos)
            << report;
        EXPECT_NE(report.find("Re-evaluated rooted tree: "), std::string::npos);
        EXPECT_NE(report.find("(((("), std::string::npos);
        // The streamed part is evaluated on failure alone, so front() is not called on the empty
        // list when the check holds.
        EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
    }
}

TEST_F(ClockCommand, RefusalsAndCancelLeaveTheDisplayAlone) {
    // No data, unaligned data.
    LoadForClock({}, "NonProtein");
    // One OK for the one refusal box. No work is set for a window in this run or the next, as both
    // end before a window is needed.
    ui.answerMessage(MsgResult::OK);
    window->runCommand("PhylMolClockLS");
    EXPECT_EQ(ui.messages.back().text, "There is no sequence to test the molecular clock hypothesis.");
    LoadForClock(kClockNuc, "NonProtein", false);
    ui.answerMessage(MsgResult::OK);
    window->runCommand("PhylMolClockLS");
    EXPECT_EQ(ui.messages.back().text, "Please align the sequences first by clicking\r\n\r\n  Sequence|Align sequences with Clustal");

    // Run without a tree, a power that is no number, then the close box.
    LoadForClock(kClockNuc, "NonProtein");
    // Drops the two earlier refusals, so that indices 0 and 1 below belong to this run.
    ui.messages.clear();
    ui.answerMessage(MsgResult::OK);
    ui.answerMessage(MsgResult::OK);
    ui.answerFile(treeFile);
    WhenModal<phylo::clock::frmClockLS>([](phylo::clock::frmClockLS& w) {
        // The first press comes before a tree is chosen and the second with a bad power. Both
        // leave the window open, which lets one window serve both refusals until it is closed.
        w.findChild<QPushButton*>("cmdDone")->click();
        ExportTreeWhenShown();
        w.findChild<QRadioButton*>("optUserTree")->click();
        w.findChild<QLineEdit*>("txtPower")->setText("two");
        w.findChild<QPushButton*>("cmdDone")->click();
        w.close();
    });
    window->runCommand("PhylMolClockLS");
    // ASSERT stops the test here if a box is absent; the indexing below would otherwise read past
    // the end.
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "Please choose a tree first: \"New tree\" or \"Tree from tree file\".");
    EXPECT_EQ(ui.messages[1].text, "The power must be a number; \"two\" is not.");
    EXPECT_EQ(Display(), "before");
}

// The alpha box is read whole: "nan", "0x1A", "0,2"... are refused quoting
// them, and nothing runs.
TEST_F(ClockCommand, TheAlphaBoxIsReadWhole) {
    LoadForClock(kClockNuc, "NonProtein");
    // Inputs a lenient parser would let through: strtod stops early and gives 0 for "0,2", 1.5 for
    // "1.5abc" and 1 for "1 000", while it accepts "nan", "-inf" and "0x1A" (26) in full.
    const std::vector<std::string> typed{"0,2", "nan", "0x1A", "1.5abc", "1 000", "-inf"};
    for (std::size_t i = 0; i < typed.size(); ++i) ui.answerMessage(MsgResult::OK);
    ui.answerFile(treeFile);
    WhenModal<phylo::clock::frmClockLS>([&typed](phylo::clock::frmClockLS& w) {
        auto* list = w.findChild<QComboBox*>("cboNucAADis");
        // findText matches the whole entry by default, so this does not land on "MLCompositeF84".
        // The alpha box is expected to be on view with this choice.
        list->setCurrentIndex(list->findText("F84"));
        EXPECT_TRUE(w.findChild<QLineEdit*>("txtAlpha")->isVisibleTo(&w));
        ExportTreeWhenShown();
        w.findChild<QRadioButton*>("optUserTree")->click();
        // The tree is chosen once, and the window survives each refusal, so all six texts go
        // through the same window and give six boxes in typing order.
        for (const std::string& text : typed) {
            w.findChild<QLineEdit*>("txtAlpha")->setText(QString::fromStdString(text));
            w.findChild<QPushButton*>("cmdDone")->click();
        }
        w.close();
    });
    window->runCommand("PhylMolClockLS");
    ASSERT_EQ(ui.messages.size(), typed.size());
    for (std::size_t i = 0; i < typed.size(); ++i)
        EXPECT_EQ(ui.messages[i].text, "The alpha parameter must be a number; \"" + typed[i] + "\" is not.");
    EXPECT_EQ(Display(), "before");
}

TEST_F(ClockCommand, ATreeFileThatDoesNotMatchIsRefused) {
    LoadForClock(kClockNuc, "NonProtein");
    const std::string five = folder.path() + "/five.nhm";
    std::ofstream(five) << "(((a,b),c),(d,e));\n";
    // Six leaves, so the count agrees, but F is not f: this file gets past the count and is
    // stopped by the names, which are compared with case.
    const std::string renamed = folder.path() + "/renamed.nhm";
    std::ofstream(renamed) << "((((a,b),c),(d,e)),F);\n";
    ui.answerFile(five);
    ui.answerMessage(MsgResult::OK);
    ui.answerFile(renamed);
    ui.answerMessage(MsgResult::OK);
    WhenModal<phylo::clock::frmClockLS>([](phylo::clock::frmClockLS& w) {
        auto* option = w.findChild<QRadioButton*>("optUserTree");
        option->click();
        // A refused file leaves the option off again, so the second click is a fresh choice and
        // takes the second scripted file. No work is set for the editor, because neither tree gets
        // that far.
        EXPECT_FALSE(option->isChecked());
        option->click();
        w.findChild<QPushButton*>("cmdCancel")->click();
    });
    window->runCommand("PhylMolClockLS");
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "Number of sequences: 6\r\nNumber of OTUs in the input tree: 5\r\nNumber of sequences "
                                   "and the number of OTUs in the tree should be the same.");
    // rfind with position 0 tests for a prefix: the result is 0 when the message starts with the
    // text. f is the sixth sequence, hence #6.
    EXPECT_EQ(ui.messages[1].text.rfind("OTU name #6: f is not found in the user tree.", 0), 0u);
    EXPECT_EQ(Display(), "before");
}

TEST_F(ClockCommand, TheLikelihoodRatioTestRunsBasemlOnTheChosenTree) {
    LoadForClock(kClockNuc, "NonProtein");
    ui.answerMessage(MsgResult::No);  // go on despite the indel note
    ui.answerMessage(MsgResult::OK);  // Go! before a tree is chosen
    ui.answerFile(treeFile);
    WhenModal<phylo::clock::frmMLClockOptions>([](phylo::clock::frmMLClockOptions& w) {
        EXPECT_EQ(w.findChild<QComboBox*>("cboModel")->currentText(), "TN93");
        // Leaves the default TN93 for the entry that the report must name as K80.
        w.findChild<QComboBox*>("cboModel")->setCurrentIndex(1);
        // Without a tree, Go is answered by a box and the rate option stays disabled; it becomes
        // available once the tree has been accepted.
        w.findChild<QPushButton*>("cmdGo")->click();
        EXPECT_FALSE(w.findChild<QCheckBox*>("chkVarRate")->isEnabled());
        ExportTreeWhenShown();
        w.findChild<QRadioButton*>("optUserTree")->click();
        EXPECT_TRUE(w.findChild<QCheckBox*>("chkVarRate")->isEnabled());
        // The alpha box is read whole.
        w.findChild<QCheckBox*>("chkVarRate")->click();
        for (const char* typed : {"nan", "0x1A"}) {
            w.findChild<QLineEdit*>("txtAlpha")->setText(typed);
            w.findChild<QPushButton*>("cmdGo")->click();
        }
        // Switches the rate option off again. "0x1A" is still in the alpha box, yet the next Go
        // runs, so the box is not read while the option is off.
        w.findChild<QCheckBox*>("chkVarRate")->click();
        w.findChild<QPushButton*>("cmdGo")->click();
    });
    // These two OKs answer the refused alphas. They may be queued after the window's work is set,
    // since nothing is used before runCommand. With the indel note and the missing tree they make
    // the four messages counted below.
    ui.answerMessage(MsgResult::OK);
    ui.answerMessage(MsgResult::OK);
    window->runCommand("PhylMolClockLRT");
    ASSERT_EQ(ui.messages.size(), 4u);
    EXPECT_EQ(ui.messages[1].text.rfind("You should select 'New tree' or 'Tree from tree file'", 0), 0u);
    EXPECT_EQ(ui.messages[2].text, "The alpha parameter must be a number; \"nan\" is not.");
    EXPECT_EQ(ui.messages[3].text, "The alpha parameter must be a number; \"0x1A\" is not.");
    const std::string report = Display();
    EXPECT_EQ(report.rfind("Testing the null hypothesis that different lineages evolve at the same rate.", 0), 0u)
        << report;
    EXPECT_NE(report.find("((((a,b),c),(d,e)),f);"), std::string::npos);
    EXPECT_NE(report.find("Substitution model:                     K80"), std::string::npos);
    EXPECT_NE(report.find("PAML"), std::string::npos);
}

TEST_F(ClockCommand, TheLikelihoodRatioTestRefusesAminoAcidsAndKeepsTheDisplayOnClose) {
    LoadForClock({"MKVLAG", "MKLLAG", "MRLLAG"}, "AA");
    // Yes ends the run at the question, so no window has to be driven. The same answer ends the
    // second run, and No in the third lets the options window open.
    ui.answerMessage(MsgResult::Yes);
    window->runCommand("PhylMolClockLRT");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::YesNo);
    LoadForClock(kClockNuc, "NonProtein");
    ui.answerMessage(MsgResult::Yes);  // quit to check the sequences
    window->runCommand("PhylMolClockLRT");
    ui.answerMessage(MsgResult::No);
    WhenModal<phylo::clock::frmMLClockOptions>([](phylo::clock::frmMLClockOptions& w) { w.close(); });
    window->runCommand("PhylMolClockLRT");
    // Checked once for all three runs, as nothing resets the display between them.
    EXPECT_EQ(Display(), "before");
}

}  // namespace
}  // namespace korvi::app

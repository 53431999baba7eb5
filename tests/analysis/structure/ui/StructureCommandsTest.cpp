// The Structure menu's folding commands and the structure road of
// Phylogenetics > "2ndary Structure->edit dist->tree", driven end to end
// through the main window with the scripted Host.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

#include <fstream>
#include <functional>

#include "analysis/structure/RnaFold.h"
#include "analysis/structure/ui/frmRNAMFE.h"
#include "app/frmStart.h"
#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"
#include "sequence/SeqBuffer.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"
#include "tree/build/ui/frmDistOpt.h"

namespace korvi::analysis::structure {
namespace {

using Strings = std::vector<std::string>;

// Replaces the shared buffer that the commands read. lSeqLen comes from the first sequence,
// although most tests here load sequences of unequal length.
void Load(Strings names, Strings seqs, bool aligned = false) {
    using namespace sequence;
    ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    SeqBuffer& b = tSeq();
    // Sizes are taken before the moves below, which leave both vectors with unspecified contents.
    b.lNumSeq = static_cast<std::int32_t>(names.size());
    b.lSeqLen = seqs.empty() ? 0 : static_cast<std::int32_t>(seqs.front().size());
    b.sSeqName = std::move(names);
    b.sSeq = std::move(seqs);
    b.bAligned = aligned;
    b.sSeqType = "NonProtein";
}

// Works the modal window of type W once it shows; `press` names the button
// that ends it.
template <class W>
void WhenShown(std::function<void(W&)> look, const char* press) {
    // `look` and `press` are captured by value because the callback runs after this function has
    // returned, once the command opens its window.
    test::WhenShown<W>([look, press](W& w) {
        look(w);
        w.template findChild<QPushButton*>(press)->click();
    });
}

void SetText(QWidget& w, const char* box, const char* text) { w.findChild<QLineEdit*>(box)->setText(text); }

// A modal window blocks runCommand, so each test arms WhenShown and queues its host answers first,
// runs the command, and only then reads the display. The text "before" shows whether a command
// left the display alone.
class StructureCommands : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQApplication();
        window = std::make_unique<app::frmStart>();
        window->RichTextBox1()->setPlainText("before");
    }
    void TearDown() override {
        using namespace sequence;
        // The main window is destroyed while the buffer is still filled, and the buffer is emptied
        // after it.
        window.reset();
        ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    }
    std::string Display() const { return window->RichTextBox1()->toPlainText().toStdString(); }

    test::ScriptedHost ui;
    test::UseHost use{ui};
    std::unique_ptr<app::frmStart> window;
};

const Strings kNames{"first", "b", "third", "d", "e", "f"};
// Lengths run from 18 to 25 bases, so the tree test cannot rely on sequences that already line up.
const Strings kSeqs{"GGGGAAACCCCAUAGGGAAACCCUA", "GGGAAACCCAAAGGGCGAAAGCCC", "GCGCAAAAGCGCAUAUAUAUAUGCA",
                    "GGGGCGCAAAAGCGCCCC", "ACGUACGUACGUACGUGGGAAACCC", "UUUUGGGGAAAACCCCAAAAGGGG"};

TEST_F(StructureCommands, FoldsTheBufferWholeOrInWindowsAndCancelLeavesTheDisplay) {
    Load({"first", "b"}, {kSeqs[0], kSeqs[1]});
    // The window is cancelled without a change, so the display must keep its earlier text.
    WhenShown<frmRNAMFE>([](frmRNAMFE&) {}, "cmdCancel");
    window->runCommand("AnaRNAMFE");
    EXPECT_EQ(Display(), "before");

    WhenShown<frmRNAMFE>([](frmRNAMFE&) {}, "cmdRun");
    window->runCommand("AnaRNAMFE");
    const FoldResult f0 = FoldMFE(kSeqs[0], {false, false, true}, 37);
    const FoldResult f1 = FoldMFE(kSeqs[1], {false, false, true}, 37);
    // Names are padded to the longest one, here the 5 letters of "first", and energies take 8
    // columns with two decimals.
    EXPECT_EQ(Display(), "first" + FormatNumFixed(f0.energy, 8, 2) + " " + f0.structure + "\nb    " +
                             FormatNumFixed(f1.energy, 8, 2) + " " + f1.structure + "\n");

    WhenShown<frmRNAMFE>(
        [](frmRNAMFE& w) {
            // Sliding windows are switched on before their size and step are typed.
            w.findChild<QCheckBox*>("chkSlidingWindow")->click();
            SetText(w, "txtWinSize", "20");
            SetText(w, "txtStepSize", "3");
        },
        "cmdRun");
    window->runCommand("AnaRNAMFE");
    const std::string shown = Display();
    // The heading must quote the typed values. With size 20 and step 3, the 25 bases of the first
    // sequence hold whole windows ending at bases 20 and 23; a third would end at 26.
    EXPECT_EQ(shown.substr(0, shown.find('\n')), "Minimum folding energy based on window size of 20, and step size of 3");
    EXPECT_NE(shown.find("Seq       Win1    Win2"), std::string::npos);
}

TEST_F(StructureCommands, LongSequencesGetTheHintAndAnEmptyBufferAMessage) {
    Load({}, {});
    ui.answerMessage(MsgResult::OK);
    window->runCommand("AnaRNAMFE");
    EXPECT_EQ(ui.messages.at(0).text, "Please read a sequence file first.");

    // 201 bases are enough to bring the hint. It only advises: the option window still opens
    // afterwards and is cancelled here.
    Load({"long"}, {std::string(201, 'A')});
    ui.answerMessage(MsgResult::OK);
    WhenShown<frmRNAMFE>([](frmRNAMFE&) {}, "cmdCancel");
    window->runCommand("AnaRNAMFE");
    EXPECT_EQ(ui.messages.at(1).text,
              "This function is slow with long sequences. You are advised to use sliding windows in the option dialog");
}

TEST_F(StructureCommands, EvaluatesTheStructuresOfAFileAndStopsAtABadEntry) {
    test::TempFolder folder;
    const std::string good = folder.path() + "/good.fstr", bad = folder.path() + "/bad.fstr";
    // The first entry has its structure on a line of its own, the second has it straight after the
    // bases. The second fits in length, 9 and 9, but has two opening and three closing brackets,
    // so it gets an error line in the report and does not stop the run.
    std::ofstream(good) << ">hp a hairpin\nGGGAAACCC\n(((...)))\n>wrong\nGGGAAACCC((....)))\n";
    // Entry "one" fits with 4 bases and 4 characters, so the refusal must name the second entry,
    // with 3 and 5. Its 8 characters could be halved, but the split has to follow the bases and
    // brackets.
    std::ofstream(bad) << ">one\nGGAA((..\n>two\nGGA(((..\n";

    // Answers are used in the order the command asks: the file to read, the temperature, then the
    // name for saving, left empty to skip it.
    ui.answerFile(good);
    ui.answerInput("37");
    ui.answerFile("");  // no save
    window->runCommand("AnaRNAMFEStruct");
    const std::string shown = Display();
    // The name column is 30 wide: 2 letters and 28 blanks here, 5 and 25 for "wrong".
    EXPECT_NE(shown.find("hp" + std::string(28, ' ') + "     -0.9000"), std::string::npos) << shown;
    EXPECT_NE(shown.find("wrong" + std::string(25, ' ') + " Error: unbalanced brackets"), std::string::npos);
    EXPECT_EQ(ui.fileDialogs.at(1).request.title, "Save result");

    // A temperature that is not a number is refused in a plain box, and the
    // display stays as it was.
    const std::string before = Display();
    ui.answerFile(good);
    ui.answerInput("warm");
    ui.answerMessage(MsgResult::OK);
    window->runCommand("AnaRNAMFEStruct");
    EXPECT_EQ(ui.messages.back().buttons, MsgButtons::OK);
    EXPECT_EQ(ui.messages.back().text,
              "The fold temperature \"warm\" is not a number. Please type a temperature in Celsius, such as 37.");
    EXPECT_EQ(Display(), before);

    // No temperature is queued, because the lengths are checked before one is asked for.
    ui.answerFile(bad);
    ui.answerMessage(MsgResult::OK);
    window->runCommand("AnaRNAMFEStruct");
    EXPECT_EQ(ui.messages.back().text, "Entry 2 (\"two\") of the file " + bad +
                                           " holds a sequence of 3 bases and a structure of 5 characters; the "
                                           "structure needs one character per base. Please correct the file.");
    // The name of the bad entry is left selected in the display, so the user can go straight to
    // it.
    EXPECT_EQ(window->RichTextBox1()->textCursor().selectedText().toStdString(), "two");
}

// An entry whose structure is longer than its sequence is named with both
// lengths, whether its body is odd or even; a body without a structure
// cannot be split at all.
TEST_F(StructureCommands, StructuresThatDoNotFitTheirSequenceAreNamed) {
    test::TempFolder folder;
    const std::string path = folder.path() + "/long.fstr";
    // The first body has 14 characters and the second 15, so neither an even nor an odd total may
    // hide the mismatch. The third holds bases only.
    const struct {
        std::string body, says;
    } cases[] = {
        {"GGAA\n(((....)))", "holds a sequence of 4 bases and a structure of 10 characters"},
        {"GGAAC\n(((....)))", "holds a sequence of 5 bases and a structure of 10 characters"},
        {"GGAACC", "cannot be split into a sequence and a dot-bracket structure of the same length"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the command reads it. Each round overwrites the last.
        std::ofstream(path) << ">fine\nGGGAAACCC(((...)))\n>hp\n" << c.body << "\n";
        ui.answerFile(path);
        ui.answerMessage(MsgResult::OK);
        window->runCommand("AnaRNAMFEStruct");
        ASSERT_FALSE(ui.messages.empty());
        // Position 0 makes this a test of how the message starts, so the entry, the file and the
        // lengths must come in this order.
        EXPECT_EQ(ui.messages.back().text.rfind("Entry 2 (\"hp\") of the file " + path + " " + c.says, 0), 0u)
            << ui.messages.back().text;
        EXPECT_TRUE(ui.inputs.empty()) << "no temperature is asked for";
    }
}

// Amino acids hold no bases to fold: refused before the option window.
TEST_F(StructureCommands, MinimumFoldingEnergyRefusesAminoAcids) {
    Load({"p1", "p2"}, {"MKVLAAGIVGLLLA", "MSTNPKPQRKTKRN"});
    // Set after Load, which marks every buffer as "NonProtein".
    sequence::tSeq().sSeqType = "AA";
    ui.answerMessage(MsgResult::OK);
    window->runCommand("AnaRNAMFE");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "This function is for nucleotide sequences, not for amino acid sequences.");
    EXPECT_EQ(Display(), "before");
}

TEST_F(StructureCommands, TwoSequencesGiveTheirReportAndSixATree) {
    // Two sequences give one distance and no tree, so nothing may be handed to the host's tree
    // display.
    Load({"first", "b"}, {kSeqs[0], kSeqs[1]});
    WhenShown<tree::frmDistOpt>([](tree::frmDistOpt&) {}, "cmdDone");
    window->runCommand("PhyPheneticsRNA");
    std::string shown = Display();
    EXPECT_EQ(shown.substr(0, shown.find('\n')), "Edit distance between two structurally aligned sequences");
    EXPECT_NE(shown.find("\nDistance = "), std::string::npos);
    EXPECT_TRUE(ui.trees.empty());

    // From these six a tree is built; exactly one must reach the host.
    Load(kNames, kSeqs);
    WhenShown<tree::frmDistOpt>([](tree::frmDistOpt&) {}, "cmdDone");
    window->runCommand("PhyPheneticsRNA");
    shown = Display();
    ASSERT_EQ(ui.trees.size(), 1u);
    EXPECT_EQ(shown.substr(0, shown.find('\n')), "Phylogenetics with KORVI");
    EXPECT_NE(shown.find("II. Tree options"), std::string::npos);
    // The tree printed in the report must be the very one passed to the host.
    EXPECT_NE(shown.find("Best tree:\n" + ui.trees[0].newick), std::string::npos);
}

}  // namespace
}  // namespace korvi::analysis::structure

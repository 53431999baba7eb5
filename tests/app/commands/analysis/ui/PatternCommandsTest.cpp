// Seq. Analysis > "Poly-X stats" and "Scan for protein motif" on the main
// window: their questions, checks and reports.

#include <gtest/gtest.h>

#include <QLineEdit>

#include <random>
#include <QTextEdit>

#include "analysis/motifs/ui/frmMotif.h"
#include "analysis/motifs/ui/frmPalinOpt.h"
#include "app/frmStart.h"
#include "sequence/SeqBuffer.h"
#include "tree/build/ui/frmDistOpt.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/ui/WindowDriving.h"

namespace korvi::app {
namespace {

using motifs::frmMotif;
using Strings = std::vector<std::string>;

// Replaces the loaded data with a fresh buffer, so flags not set here, bAligned among them, fall
// back to their defaults and a test that needs them must set them after this call. The undo
// buffers are cleared too, so nothing of an earlier test stays behind. Sequences are named seq1,
// seq2 and so on, the names the reports are searched for.
void LoadPatternData(Strings seqs, const std::string& type) {
    using namespace sequence;
    ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    SeqBuffer b;
    for (std::size_t k = 0; k < seqs.size(); ++k) b.sSeqName.push_back("seq" + std::to_string(k + 1));
    b.lNumSeq = static_cast<std::int32_t>(seqs.size());
    // The length is that of the first sequence even when the others differ, and 0 for an empty
    // list, where seqs[0] would not exist.
    b.lSeqLen = seqs.empty() ? 0 : static_cast<std::int32_t>(seqs[0].size());
    // Moved after the names, count and length have been read from seqs, which this line leaves
    // unspecified.
    b.sSeq = std::move(seqs);
    b.sSeqType = type;
    b.bIsRNA = type != "AA";
    tSeq() = b;
}

class PatternCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs its application object before the first widget is built.
        test::EnsureQApplication();
        window = std::make_unique<frmStart>();
        // A marker text: a command that ends without a report is expected to leave "before"
        // standing, which tells it apart from one that empties the display.
        window->RichTextBox1()->setPlainText("before");
    }
    void TearDown() override {
        // The window goes first, so that it is no longer there when the buffers it worked on are
        // emptied.
        window.reset();
        using namespace sequence;
        ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    }
    std::string Display() const { return window->RichTextBox1()->toPlainText().toStdString(); }

    // Declared before the member built from it, because members are constructed in order of
    // declaration.
    test::ScriptedHost ui;
    test::UseHost use{ui};
    std::unique_ptr<frmStart> window;
};

TEST_F(PatternCommands, PolyXInItsThreeForms) {
    // Counted from 0, seq1 has runs of six A's at 1 and 17 and a run of seven at 9; seq2 has two
    // A's, a G and then nine A's, so no run of exactly six.
    LoadPatternData({"CAAAAAACGAAAAAAAUAAAAAA", "GAAGAAAAAAAAAGC"}, "NonProtein");
    // An empty optional stands for a cancelled input box, which must leave the display alone.
    ui.answerInput(std::nullopt);
    window->runCommand("AnaPoly");
    EXPECT_EQ(Display(), "before");
    EXPECT_EQ(ui.inputs.back().defaultText, "A,6,6");
    EXPECT_EQ(ui.inputs.back().title, "Input");

    ui.answerInput("A,6,6");
    window->runCommand("AnaPoly");
    EXPECT_NE(Display().find("seq1"), std::string::npos);
    // These positions count from 0, unlike those of the motif report, which count from 1.
    EXPECT_NE(Display().find("1,17"), std::string::npos);  // the run of seven is not one of six
    EXPECT_NE(Display().find("Observed Total: 2"), std::string::npos);

    ui.answerInput("A,2N9,10");
    window->runCommand("AnaPoly");
    EXPECT_NE(Display().find("seq2"), std::string::npos);

    ui.answerInput("A,2-29,6");
    window->runCommand("AnaPoly");
    EXPECT_NE(Display().find("LenCh"), std::string::npos);

    // An unreadable middle field ends with an empty display, whereas an unreadable last field,
    // tested below, gets a message and keeps the text.
    ui.answerInput("A,x,6");
    window->runCommand("AnaPoly");
    EXPECT_EQ(Display(), "");
}

TEST_F(PatternCommands, PolyXAnswersItCannotReadGetAMessage) {
    LoadPatternData({"CAAAAAACG"}, "NonProtein");
    // One answer has too few fields, one has three empty fields and one has a word for its last
    // number.
    for (const char* answer : {"A,6", ",,", "A,6,six"}) {
        window->RichTextBox1()->setPlainText("before");
        ui.answerInput(answer);
        ui.answerMessage(MsgResult::OK);
        window->runCommand("AnaPoly");
        EXPECT_NE(ui.messages.back().text.find("is not a query of the three forms"), std::string::npos) << answer;
        EXPECT_EQ(Display(), "before") << answer;
    }
}

TEST_F(PatternCommands, MotifScanChecksAndReports) {
    LoadPatternData({"ACGU"}, "NonProtein");
    ui.answerMessage(MsgResult::OK);
    window->runCommand("AnaMotifScan");
    EXPECT_EQ(ui.messages.back().text, "This function is for amino acid sequences only.");

    // Counted from 1, the motif fits seq1 at 2 (NGSA) and 7 (NGTA) and seq3 at 1 (NGSQ). Sequence
    // seq2 has no N, so it must be missing from the report.
    LoadPatternData({"MNGSAKNGTA", "MKPLSA", "NGSQ"}, "AA");
    ui.answerMessage(MsgResult::OK);  // the example motif
    ui.answerMessage(MsgResult::OK);  // an open bracket
    ui.answerMessage(MsgResult::OK);  // no number of motifs
    // Set up before the command runs, because the modal window holds the command until it closes.
    // Each refused OK must leave the window up for the next correction.
    test::WhenShown<frmMotif>([](frmMotif& w) {
        EXPECT_EQ(w.windowTitle(), "Protein motif scanner");
        // The box still holds its example here, which counts as no motif given.
        test::Click(w, "cmdOK");
        ASSERT_TRUE(w.isVisible());
        test::Control<QLineEdit>(w, "txtMotif")->setText("N{P}[ST");
        test::Click(w, "cmdOK");
        ASSERT_TRUE(w.isVisible());
        // The blanks around the motif must be gone in the report's first line.
        test::Control<QLineEdit>(w, "txtMotif")->setText("  N{P}[ST]{P} ");
        test::Control<QLineEdit>(w, "txtMaxMotif")->setText("0");
        test::Click(w, "cmdOK");
        ASSERT_TRUE(w.isVisible());
        // Two is just enough for both hits in seq1, so nothing is cut off.
        test::Control<QLineEdit>(w, "txtMaxMotif")->setText("2");
        test::Click(w, "cmdOK");
    });
    window->runCommand("AnaMotifScan");
    // Index 0 is the refusal of nucleotide data above; the list is not cleared in between.
    EXPECT_EQ(ui.messages[1].text, "Please specify a motif");
    EXPECT_NE(ui.messages[2].text.find("without its closing bracket"), std::string::npos);
    EXPECT_EQ(ui.messages[3].text,
              "The box \"Max motif/Seq\" holds \"0\", which is not a whole number from 1 to 1000000000.");
    EXPECT_EQ(Display(), "Genes found to have motif N{P}[ST]{P}\n" + std::string(40, '=') +
                             "\nSeqName               Motif at\n" + std::string(40, '-') +
                             "\nseq1                         2         7\nseq3                         1\n" +
                             std::string(40, '=') + "\n");

    window->RichTextBox1()->setPlainText("before");
    ui.answerMessage(MsgResult::OK);
    test::WhenShown<frmMotif>([](frmMotif& w) {
        // None of the three sequences contains a W, so the scan must end in a notice with the
        // display kept.
        test::Control<QLineEdit>(w, "txtMotif")->setText("<W");
        test::Click(w, "cmdOK");
    });
    window->runCommand("AnaMotifScan");
    EXPECT_EQ(ui.messages.back().text, "No matches found.");
    EXPECT_EQ(Display(), "before");

    test::WhenShown<frmMotif>([](frmMotif& w) {
        test::Control<QLineEdit>(w, "txtMotif")->setText("<M");
        test::Click(w, "cmdOK");
    });
    window->runCommand("AnaMotifScan");
    // The row shows the matched residue where the first scan listed positions.
    EXPECT_NE(Display().find("seq2                M "), std::string::npos);
}

// Five unaligned sequences of 300, 320, 340, 360 and 380 bases. The seed is fixed, but the
// standard leaves the distribution's algorithm to the library, so tests should not rely on
// particular bases.
Strings PalindromeSeqs() {
    std::mt19937 rng(32);
    std::uniform_int_distribution<int> base(0, 3);
    Strings seqs;
    for (int i = 0; i < 5; ++i) {
        std::string s;
        for (int k = 0; k < 300 + 20 * i; ++k) s += "ACGU"[base(rng)];
        seqs.push_back(s);
    }
    return seqs;
}

TEST_F(PatternCommands, PalindromeTreeRefusals) {
    LoadPatternData({}, "NonProtein");
    ui.answerMessage(MsgResult::OK);
    window->runCommand("PhyDistPalin");
    EXPECT_EQ(ui.messages.back().text, "Please read a sequence file first.");

    LoadPatternData({"ACGU-", "ACGUA", "ACGUU"}, "NonProtein");
    // Set after loading, since LoadPatternData replaces the whole buffer.
    sequence::tSeq().bAligned = true;
    ui.answerMessage(MsgResult::OK);
    window->runCommand("PhyDistPalin");
    EXPECT_EQ(ui.messages.back().text, "This function is for unaligned sequences with no gaps");

    LoadPatternData({"MKV", "MKL", "MRV"}, "AA");
    ui.answerMessage(MsgResult::OK);
    window->runCommand("PhyDistPalin");
    EXPECT_EQ(ui.messages.back().title, "Warning!");
    EXPECT_EQ(ui.messages.back().text,
              "You are currently working on amino acid sequences. Please choose options relevant to amino acid "
              "sequences.");
    // This refusal does change the display, which now names the sequences; hence the marker is put
    // back before the next case.
    EXPECT_NE(Display().find("seq1"), std::string::npos);

    LoadPatternData(PalindromeSeqs(), "NonProtein");
    window->RichTextBox1()->setPlainText("before");
    // Answering No ends the command before any window opens, so no window handler is set up for
    // it.
    ui.answerMessage(MsgResult::No);
    window->runCommand("PhyDistPalin");
    ui.answerMessage(MsgResult::Yes);
    test::WhenShown<motifs::frmPalinOpt>([](motifs::frmPalinOpt& w) {
        test::Control<QLineEdit>(w, "txtMinPalinLen")->setText("4.5");
        test::Click(w, "cmdOK");
        ASSERT_TRUE(w.isVisible());
        test::Click(w, "cmdCancel");
    });
    ui.answerMessage(MsgResult::OK);
    window->runCommand("PhyDistPalin");
    // Still the last message after the cancel, so cancelling the options adds none of its own.
    EXPECT_EQ(ui.messages.back().text, "The box \"Minimum palindrome length\" holds \"4.5\", which is not a whole "
                                       "number from 5 to 2147483647.");
    EXPECT_EQ(Display(), "before");
}

TEST_F(PatternCommands, PalindromeTreeForPurposeOne) {
    LoadPatternData(PalindromeSeqs(), "NonProtein");
    window->RichTextBox1()->setPlainText("before");
    // Answer 5 is refused naming the range; a cancelled box ends quietly.
    for (const std::optional<std::string>& answer : {std::optional<std::string>("5"), std::optional<std::string>()}) {
        // Cleared on each pass so that the count below covers this run alone: the question plus
        // the refusal for "5", or just the question for a cancelled box.
        ui.messages.clear();
        ui.answerMessage(MsgResult::Yes);
        ui.answerInput(answer);
        if (answer) ui.answerMessage(MsgResult::OK);
        test::WhenShown<motifs::frmPalinOpt>([](motifs::frmPalinOpt& w) { test::Click(w, "cmdOK"); });
        window->runCommand("PhyDistPalin");
        EXPECT_EQ(ui.messages.size(), answer ? 2u : 1u);
        if (answer) {
            EXPECT_NE(ui.messages.back().text.find("holds \"5\", which is not a whole number from 1 to 4"),
                      std::string::npos);
        }
        EXPECT_EQ(Display(), "before");
    }
    // The tree window cancelled: the (empty) table stays and the cancel is told.
    ui.answerMessage(MsgResult::Yes);
    ui.answerInput("1");
    ui.answerMessage(MsgResult::OK);
    test::WhenShown<motifs::frmPalinOpt>([](motifs::frmPalinOpt& w) {
        test::Click(w, "chkOut");
        test::Click(w, "cmdOK");
        // Registered while the options callback is still running, so it is in place when the
        // command goes on to the tree window.
        test::WhenShown<tree::frmDistOpt>([](tree::frmDistOpt& d) { test::Click(d, "cmdCancel"); });
    });
    window->runCommand("PhyDistPalin");
    EXPECT_EQ(ui.messages.back().text, "Operation cancelled by user.");
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // display begins with the table heading.
    EXPECT_EQ(Display().rfind("Palindrome          S1    S2    S3    S4    S5", 0), 0u);

    // Resampled: the tree window gets the replicates.
    ui.answerMessage(MsgResult::Yes);
    ui.answerInput("1");
    test::WhenShown<motifs::frmPalinOpt>([](motifs::frmPalinOpt& w) {
        test::Click(w, "chkResample");
        test::Control<QLineEdit>(w, "txtNumResample")->setText("3");
        test::Click(w, "cmdOK");
        test::WhenShown<tree::frmDistOpt>([](tree::frmDistOpt& d) { test::Click(d, "cmdDone"); });
    });
    window->runCommand("PhyDistPalin");
    // The table heading calls this sequence S5, so its full name points to the tree report.
    EXPECT_NE(Display().find("seq5"), std::string::npos) << Display();
}

}  // namespace
}  // namespace korvi::app

// Composition by codon site, di-codon frequencies, the codon-site tables and
// GC by stop codon driven through the main window and their windows with the
// scripted Host.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

#include "analysis/codonusage/ui/CodonCommandFixture.h"
#include "analysis/codonusage/ui/frmCodFreq.h"
#include "analysis/codonusage/ui/frmCodonSite.h"
#include "analysis/codonusage/ui/frmDiCodonFreq.h"
#include "support/ui/WindowDriving.h"

namespace korvi::analysis::codonusage {
namespace {

// Clicks the window's own button, so its handler does the work and not the test. findChild gives
// null for an unknown object name, so a renamed button would crash here rather than fail an
// expectation.
void TakeAll(frmCodFreq& w) { w.findChild<QPushButton*>("cmdShiftRightAll")->click(); }

// Starts its tests from the same three aligned sequences and keeps a copy of the buffer as filled,
// against which a test can show that a command left the shared buffer as it found it.
class CodonSiteCommand : public test::CodonCommandTest {
protected:
    void SetUp() override {
        // Has to come first: the base class saves the shared buffer and then empties it, so
        // sequences filled in earlier would be saved as the old contents and then wiped.
        CodonCommandTest::SetUp();
        sequence::SeqBuffer& b = sequence::tSeq();
        // Aligned in reading frame 2: one leading letter, then AUG GCx ... codons;
        // the second sequence has a gap in its third codon.
        b.sSeq = {"CAUGGCUGCCUAA", "CAUGGCC---UAA", "GAUGGCAGCAUAG"};
        b.sSeqName = {"one", "two", "three"};
        // Set by hand, so these must follow the strings: three sequences of 13 letters, which from
        // the second letter on are four codons each.
        b.lNumSeq = 3;
        b.lSeqLen = 13;
        b.bAligned = true;
        b.sSeqType = "Standard";
        b.iReadingFrame = 2;
        // Copied last, so that later comparisons cover the frame and the type as well as the
        // strings.
        saved = b;
    }
    sequence::SeqBuffer saved;
};

// Answers and window actions are laid down before each runCommand, because the command does not
// come back while its modal window is open.
TEST_F(CodonSiteCommand, NucleotidesByCodonSiteKeepTheBuffer) {
    // Yes: the codon column with the gap goes for every sequence.
    ui.answerMessage(MsgResult::Yes);
    ui.answerFile("");
    test::WhenModalThenPress<frmCodFreq>(TakeAll, "cmdDone");
    window->runCommand("AnaCodUsageNucBysite");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Info");
    EXPECT_NE(ui.messages[0].text.find("go ahead with sitewise deletion?"), std::string::npos);
    EXPECT_TRUE(Shows("Pooled output:\n"));
    // Four codon columns less the one with the gap leave three, and three sequences make nine.
    EXPECT_TRUE(Shows("\nSum               9    1.000\n"));
    EXPECT_EQ(sequence::tSeq(), saved);

    // No: each sequence is read in its own frame (here the one without stops).
    ui.answerMessage(MsgResult::No);
    ui.answerFile("");
    test::WhenModalThenPress<frmCodFreq>(TakeAll, "cmdDone");
    window->runCommand("AnaCodUsageNucBysite");
    // Read from the first letter, no sequence has a stop codon, and they hold 4, 2 and 4 whole
    // codons without a gap (the second gives CAU and GGC, then C-- and -UA), ten in all.
    EXPECT_TRUE(Shows("\nSum              10    1.000\n"));
    EXPECT_EQ(sequence::tSeq(), saved);
    EXPECT_EQ(ui.fileDialogs.size(), 2u);

    // Unaligned: nothing asked; a cancelled window leaves the display.
    window->RichTextBox1()->setPlainText("before");
    // From here the buffer differs from the saved copy on purpose, so this run is judged by the
    // display and by the message count, which stays at two.
    sequence::tSeq().bAligned = false;
    test::WhenModalThenPress<frmCodFreq>([](frmCodFreq&) {}, "cmdCancel");
    window->runCommand("AnaCodUsageNucBysite");
    EXPECT_EQ(Display(), "before");
    EXPECT_EQ(ui.messages.size(), 2u);
}

// The first pass records the window's starting choices, the second runs with them unchanged, and
// the third reverses them.
TEST_F(CodonSiteCommand, DiCodonsInMatrixOrColumnAndTheCloseBox) {
    test::WhenModalThenPress<frmDiCodonFreq>(
        [](frmDiCodonFreq& w) {
            EXPECT_EQ(w.windowTitle(), "Di-codon frequencies");
            EXPECT_TRUE(w.findChild<QRadioButton*>("optColOut")->isChecked());
            EXPECT_TRUE(w.findChild<QCheckBox*>("chkStatOut")->isChecked());
        },
        nullptr);
    window->runCommand("AnaDiCodFreq");
    EXPECT_EQ(Display(), "before");

    test::WhenModalThenPress<frmDiCodonFreq>([](frmDiCodonFreq&) {}, "cmdRun");
    window->runCommand("AnaDiCodFreq");
    EXPECT_TRUE(Shows("CodPair          N        ExpN\n"));
    EXPECT_TRUE(Shows("\nConting. coef. C"));

    test::WhenModalThenPress<frmDiCodonFreq>(
        [](frmDiCodonFreq& w) {
            w.findChild<QRadioButton*>("optMatOut")->click();
            // A click toggles, so this turns the statistics off only because the window opens with
            // the box checked, as the first pass showed.
            w.findChild<QCheckBox*>("chkStatOut")->click();
        },
        "cmdRun");
    window->runCommand("AnaDiCodFreq");
    // rfind from position 0 can match only at the very start, so 0 means that the display begins
    // with the matrix report and nothing of the column report stands above it.
    EXPECT_EQ(Display().rfind("1. Observed di-codon frequencies\n", 0), 0u);
    EXPECT_FALSE(Shows("Significance test:"));
    EXPECT_EQ(sequence::tSeq(), saved);

    // No window action is laid down for this run: with an empty buffer the command has to stop at
    // its message.
    sequence::tSeq() = {};
    ui.answerMessage(MsgResult::OK);
    window->runCommand("AnaDiCodFreq");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "There is no sequence in KORVI's buffer. Open a sequence file by click 'File|Open standard sequence file'");
}

TEST_F(CodonSiteCommand, CodonSiteTablesFromTheirWindow) {
    // These begin with AUG, so the frame goes to 1 and the length to 12 with them: AUG GCU GCC UAA
    // and AUG GCC GCA UAG. The alignment flag and the type stay as SetUp left them.
    sequence::tSeq().sSeq = {"AUGGCUGCCUAA", "AUGGCCGCAUAG"};
    sequence::tSeq().sSeqName = {"one", "two"};
    sequence::tSeq().lNumSeq = 2;
    sequence::tSeq().lSeqLen = 12;
    sequence::tSeq().iReadingFrame = 1;

    test::WhenModalThenPress<frmCodonSite>(
        [](frmCodonSite& w) {
            EXPECT_EQ(w.windowTitle(), "Comparing codon usage between two segments");
            EXPECT_TRUE(w.findChild<QRadioButton*>("optSeqByCP123")->isChecked());
            EXPECT_FALSE(w.findChild<QGroupBox*>("frSegment1Opt")->isEnabled());
            EXPECT_FALSE(w.findChild<QGroupBox*>("frSegment2Opt")->isEnabled());
        },
        "cmdCancel");
    window->runCommand("AnaSiteSpecificCF");
    EXPECT_EQ(Display(), "before");

    test::WhenModalThenPress<frmCodonSite>([](frmCodonSite&) {}, "cmdDone");
    window->runCommand("AnaSiteSpecificCF");
    EXPECT_TRUE(Shows("CodPos"));
    EXPECT_TRUE(Shows("Number of sequences: 2"));

    // Two segments: "N" (with blanks) for segment 2 after a refused text.
    test::WhenModalThenPress<frmCodonSite>(
        [this](frmCodonSite& w) {
            w.findChild<QRadioButton*>("optTwoSiteFreq")->click();
            auto* len2 = w.findChild<QLineEdit*>("txtLen2");
            EXPECT_EQ(len2->text(), "-1");
            EXPECT_EQ(w.findChild<QLineEdit*>("txtLen1")->text(), "1");
            len2->setText("x");
            // Queued before the click, since the refusal is shown while click() is still running.
            ui.answerMessage(MsgResult::OK);
            w.findChild<QPushButton*>("cmdDone")->click();
            EXPECT_TRUE(w.isVisible());
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_NE(ui.messages[0].text.find("\"x\""), std::string::npos);
            len2->setText(" N ");
        },
        "cmdDone");
    window->runCommand("AnaSiteSpecificCF");
    EXPECT_TRUE(Shows("Segment 2: Codon sites 3 to the last codon\n"));
    // Segment 2 holds GCC UAA and GCA UAG. The GCC of the second sequence is its codon 2 and lies
    // in neither segment, which is why the next line expects one GCC and not two.
    EXPECT_TRUE(Shows("\nend UAA           0           1\n"));
    EXPECT_TRUE(Shows("\nAla GCC           0           1\n"));

    // Sites i and j: both count boxes hold 1 and are disabled.
    test::WhenModalThenPress<frmCodonSite>(
        [](frmCodonSite& w) {
            // This choice also overwrites the -1 that the second length box starts with, since an
            // association is between two single codons.
            w.findChild<QRadioButton*>("optAssociation")->click();
            EXPECT_FALSE(w.findChild<QLineEdit*>("txtLen2")->isEnabled());
            EXPECT_EQ(w.findChild<QLineEdit*>("txtLen2")->text(), "1");
            w.findChild<QLineEdit*>("txtStart2")->setText("2");
        },
        "cmdDone");
    window->runCommand("AnaSiteSpecificCF");
    EXPECT_TRUE(Shows("Codon association between sites 1 and 2.\n"));
    EXPECT_EQ(sequence::tSeq().lNumSeq, 2);
}

TEST_F(CodonSiteCommand, GCByStopCodonAsksTheMinimumLength) {
    ui.answerInput(std::nullopt);
    window->runCommand("CodGCStop");
    EXPECT_EQ(Display(), "before");
    EXPECT_TRUE(ui.messages.empty());

    ui.answerInput("ten");
    ui.answerMessage(MsgResult::OK);
    window->runCommand("CodGCStop");
    EXPECT_EQ(Display(), "before");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("\"ten\" is not a number"), std::string::npos);

    // Unlike "ten", a negative number is taken without a message, so no answer is queued for one.
    // Each of the three runs asked for the length once, which puts this question at index 2.
    ui.answerInput("-5");
    window->runCommand("CodGCStop");
    ASSERT_EQ(ui.inputs.size(), 3u);
    EXPECT_EQ(ui.inputs[2].prompt, "Enter the minimum sequence length: ");
    EXPECT_EQ(ui.inputs[2].title, "Info");
    EXPECT_EQ(ui.inputs[2].defaultText, "1");
    // Reading frame 2 data: every sequence has a partial codon.
    EXPECT_TRUE(Shows("There is no sequence ending with a stop codon."));

    // Without the leading letter each sequence is 12 letters long and ends in UAA, UAA or UAG, so
    // all three count, the one with the gap included.
    for (std::string& s : sequence::tSeq().sSeq) s.erase(0, 1);
    ui.answerInput("0");
    window->runCommand("CodGCStop");
    EXPECT_TRUE(Shows("Part I: Raw output.\n"));
    EXPECT_TRUE(Shows("Number of sequences used in the operation: 3\n"));
}

}  // namespace
}  // namespace korvi::analysis::codonusage

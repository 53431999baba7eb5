// The CpG command driven through the main window and its window with the
// scripted Host: the three sections alone and together, both strands, the
// save offer of the codon section and the close box.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "analysis/codonusage/ui/CodonCommandFixture.h"
#include "analysis/motifs/cpg/ui/frmCpG.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"

namespace korvi::motifs {
namespace {

// Sets the boxes (RA, flanking, codon) and presses Run; nothing: the close box.
void OnCpGWindow(std::function<void(frmCpG&)> look, bool run = true) {
    // The look function runs while the command's window is open, before the button press, so what
    // it sets is what Run reads.
    test::WhenModalThenPress<frmCpG>(std::move(look), run ? "cmdRun" : "");
}

// Returns the setter rather than setting the boxes, because no window exists yet when a test calls
// this. The three flags are captured by value, as the setter runs later, inside runCommand.
auto Boxes(bool ra, bool flanking, bool codon) {
    return [=](frmCpG& w) {
        w.findChild<QCheckBox*>("chkRA")->setChecked(ra);
        w.findChild<QCheckBox*>("chkFlanking")->setChecked(flanking);
        w.findChild<QCheckBox*>("chkCodon")->setChecked(codon);
    };
}

class CpGCommand : public test::CodonCommandTest {
protected:
    // The buffer is filled after the base set-up, so these sequences are the ones the command
    // reads.
    void SetUp() override {
        CodonCommandTest::SetUp();
        SetCodingBuffer();
    }
    // Static and apart from SetUp, so that a test which has emptied the buffer can fill it again.
    // The fields must agree with each other: two names and lNumSeq 2 for two sequences, and
    // lSeqLen 24 for the eight codons of each, from AUG to a stop codon.
    static void SetCodingBuffer() {
        sequence::SeqBuffer& b = sequence::tSeq();
        b.sSeq = {"AUGCGACGCGCAUUGCAAGCGUAA", "AUGGCGCGAUCGCAGUACGUGUGA"};
        b.sSeqName = {"one", "two"};
        b.lNumSeq = 2;
        b.lSeqLen = 24;
        b.bAligned = true;
        b.sSeqType = "Standard";
    }
    // Binary mode keeps the line ends as they were written.
    std::string FileText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    test::TempFolder dir;
};

TEST_F(CpGCommand, CloseBoxNothingCheckedAndEachSectionAlone) {
    OnCpGWindow([](frmCpG& w) { EXPECT_EQ(w.windowTitle(), "Exploring the causes of CpG deficiency"); }, false);
    window->runCommand("AnaCpG");
    EXPECT_EQ(Display(), "before");

    // Run with no section ticked still replaces the text: four line ends and nothing else. Only
    // the close box above keeps "before".
    OnCpGWindow(Boxes(false, false, false));
    window->runCommand("AnaCpG");
    EXPECT_EQ(Display(), "\n\n\n\n");

    // Answers are queued before the command starts, since runCommand returns only when the window
    // is done. The count of one message below also shows that the two runs before this one asked
    // nothing.
    ui.answerMessage(MsgResult::Yes);
    OnCpGWindow(Boxes(true, false, false));
    window->runCommand("AnaCpG");
    EXPECT_TRUE(Shows("RA(TpG+CpA)"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Include complementary strand?");

    ui.answerMessage(MsgResult::No);
    OnCpGWindow(Boxes(true, true, false));
    window->runCommand("AnaCpG");
    EXPECT_TRUE(Shows("RA(CpG)   RA(TpG)   RA(CpA)"));
    // Both sequences go into one table, hence "all 2".
    EXPECT_TRUE(Shows("Countuency distribution of nucleotides flanking CpG\nThe results are pooled over all 2"));
    EXPECT_FALSE(Shows("Analysis of target codons."));
}

TEST_F(CpGCommand, CodonSectionAndItsSaveOffer) {
    const std::string path = dir / "cpg.out";
    // The codon section alone does not ask about the strand, so this Yes goes to the save offer
    // and the file answer to the dialog after it.
    ui.answerMessage(MsgResult::Yes);
    ui.answerFile(path);
    OnCpGWindow(Boxes(false, false, true));
    window->runCommand("AnaCpG");
    EXPECT_TRUE(Shows("Possible methylation effect on codons: \nAnalysis of target codons.\nPart I:"));
    EXPECT_TRUE(Shows("Analysis of all codons.\nIn the following analysis"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Do you wish to save the output?");
    const std::string saved = FileText(path);
    // A find backwards from position 0 can match only at the start, so the result 0 means that the
    // file begins with this text.
    EXPECT_EQ(saved.rfind("This is for measuring the effect of CpG-specific DNA methylation", 0), 0u);
    EXPECT_EQ(saved.find("Relative CpG"), std::string::npos);

    // Yes, then the dialog cancelled: nothing written; No: no dialog.
    std::filesystem::remove(path);
    // With all three boxes ticked the strand question comes before the save offer. The answers are
    // taken in that order: No for the strand, Yes for saving.
    ui.answerMessage(MsgResult::No);  // one strand
    ui.answerMessage(MsgResult::Yes);
    ui.answerFile("");
    OnCpGWindow(Boxes(true, true, true));
    window->runCommand("AnaCpG");
    EXPECT_FALSE(std::filesystem::exists(path));
    ui.answerMessage(MsgResult::No);
    OnCpGWindow(Boxes(false, false, true));
    window->runCommand("AnaCpG");
    // One dialog from the first run and one from the cancelled one; the last run, answered No,
    // adds none.
    EXPECT_EQ(ui.fileDialogs.size(), 2u);
}

TEST_F(CpGCommand, RefusalsAndNonCodingData) {
    // Only the type changes, the letters stay nucleotides: the refusal goes by sSeqType. No window
    // is prepared because the command stops before opening one.
    sequence::tSeq().sSeqType = "AA";
    ui.answerMessage(MsgResult::OK);
    window->runCommand("AnaCpG");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "The causes of CpG deficiency are sought in nucleotide sequences, and the sequences in the buffer are "
              "amino acid sequences. Please read a file of DNA or RNA sequences first.");
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::OK);  // a refusal: a plain box

    // An empty buffer gets its own message, and the display is still untouched after both
    // refusals.
    sequence::tSeq() = {};
    ui.answerMessage(MsgResult::OK);
    window->runCommand("AnaCpG");
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, "Please read a sequence file first.");
    EXPECT_EQ(Display(), "before");

    // The buffer was emptied above and needs its sequences back before the type is changed.
    SetCodingBuffer();
    sequence::tSeq().sSeqType = "NonProtein";
    // For non-coding data the codon box is disabled but stays ticked, and Boxes leaves it ticked
    // too. The section must be missing from the output all the same, so the tick alone must not
    // decide.
    OnCpGWindow([](frmCpG& w) {
        auto* codon = w.findChild<QCheckBox*>("chkCodon");
        EXPECT_FALSE(codon->isEnabled());
        EXPECT_TRUE(codon->isChecked());
        Boxes(false, true, true)(w);
    });
    window->runCommand("AnaCpG");
    EXPECT_TRUE(Shows("Countuency"));
    EXPECT_FALSE(Shows("Analysis of target codons."));
}

}  // namespace
}  // namespace korvi::motifs

// The site-specific entropy command driven through the main window and its
// options window with the scripted Host.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

#include "analysis/codonusage/ui/frmAAEntropy.h"
#include "analysis/codonusage/ui/CodonCommandFixture.h"
#include "support/ui/WindowDriving.h"

namespace korvi::analysis::codonusage {
namespace {

// Twenty amino acids, target "two" (position 1) chosen.
void ChooseTwentyAndTarget(frmAAEntropy& w) {
    w.findChild<QRadioButton*>("Option2")->click();
    auto* target = w.findChild<QComboBox*>("cboSeqInd");
    // The list of sequences may be used only after the target option is chosen, so its state is
    // checked on both sides of that click.
    EXPECT_FALSE(target->isEnabled());
    EXPECT_EQ(target->count(), 3);
    w.findChild<QRadioButton*>("optTargetSeq")->click();
    EXPECT_TRUE(target->isEnabled());
    // Position 1 is the second sequence, as positions start at 0.
    target->setCurrentIndex(1);
}

// Puts a small alignment into the shared sequence buffer before each test. Its columns are K R K,
// A - A and D C E, which makes the expected values easy to work out by hand.
class AAEntropyCommand : public test::CodonCommandTest {
protected:
    void SetUp() override {
        // The base class goes first, so that the buffer filled below is not overwritten by its own
        // preparation.
        CodonCommandTest::SetUp();
        sequence::SeqBuffer& b = sequence::tSeq();
        b.sSeq = {"KAD", "R-C", "KAE"};
        b.sSeqName = {"one", "two", "three"};
        b.lNumSeq = 3;
        b.lSeqLen = 3;
        b.sSeqType = "AA";
    }
};

TEST_F(AAEntropyCommand, CancelThenGroupedAllSitesThenTwentyInTarget) {
    // The action is set up before the command runs, because the options window is modal and the
    // command does not return until it has closed.
    test::WhenModalThenPress<frmAAEntropy>([](frmAAEntropy&) {}, "cmdCancel");
    window->runCommand("AnaAAEntropy");
    EXPECT_EQ(Display(), "before");
    EXPECT_TRUE(ui.charts.empty());

    test::WhenModalThenPress<frmAAEntropy>(
        [this](frmAAEntropy& w) {
            // The answer must be waiting before Help is clicked, since the help text arrives as a
            // message from the Host during the click.
            ui.answerMessage(MsgResult::OK);
            w.findChild<QPushButton*>("cmdHelp")->click();
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].title, "Help");
            EXPECT_NE(ui.messages[0].text.find("6. Large nonpolar: I L M F W\r\n\r\nEntropy is based"),
                      std::string::npos);
        },
        "cmdOK");
    window->runCommand("AnaAAEntropy");
    EXPECT_TRUE(Shows("Shannon entropy (H) for 3 amino acid sequences from KORVI"));
    EXPECT_TRUE(Shows("H is based on the frequencies of these six groups"));
    // K R K: one group; A A: one; D C E: 2/3 negative, 1/3 small polar.
    EXPECT_TRUE(Shows("Site  NumAA         H\n1         3  0.000000\n2         2  0.000000\n3         3  0.918296"));
    ASSERT_EQ(ui.charts.size(), 1u);
    EXPECT_EQ(ui.charts[0].graphType, 6);
    EXPECT_EQ(ui.charts[0].xName, "Site");
    EXPECT_EQ(ui.charts[0].yName, "Shannon H");
    // The chart numbers the sites from 1, like the table.
    EXPECT_EQ(ui.charts[0].x, (std::vector<double>{1, 2, 3}));

    // Sequence two is R-C, so sites 1 and 3 remain. With twenty amino acids K R K still gives
    // 0.918296, while D C E now has three different residues and gives log2(3) = 1.584963.
    test::WhenModalThenPress<frmAAEntropy>(ChooseTwentyAndTarget, "cmdOK");
    window->runCommand("AnaAAEntropy");
    EXPECT_TRUE(Shows("H is based on the frequencies of 20 amino acids"));
    EXPECT_TRUE(Shows("reported only sites that are not missing in sequence two\n\nSite  NumAA         H\n"
                      "1         3  0.918296\n2         3  1.584963\n"));
    // The rows are numbered anew, so alignment site 3 appears as row 2. The check also shows that
    // the earlier output, which had a third row, has been replaced.
    EXPECT_FALSE(Shows("\n3     "));
    // The charts of both runs are kept in the list, so the newest one is taken from its end.
    EXPECT_EQ(ui.charts.back().x.size(), 2u);
}

TEST_F(AAEntropyCommand, RefusesNucleotidesAndATargetWithoutResidues) {
    // No window action is set up for this run, as the refusal has to come before the options
    // window opens.
    sequence::tSeq().sSeqType = "Nucleotide";
    ui.answerMessage(MsgResult::OK);
    window->runCommand("AnaAAEntropy");
    EXPECT_EQ(Display(), "before");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("not amino acid sequences"), std::string::npos);

    sequence::tSeq().sSeqType = "AA";
    // The buffer is valid amino acid data again, but the target holds only a gap, an unknown and a
    // gap. This can be found out only after the target has been chosen.
    sequence::tSeq().sSeq[1] = "-?-";
    ui.answerMessage(MsgResult::OK);
    test::WhenModalThenPress<frmAAEntropy>(ChooseTwentyAndTarget, "cmdOK");
    window->runCommand("AnaAAEntropy");
    EXPECT_EQ(Display(), "before");
    // The first refusal is still in the list, so the new message is the second one.
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, "Sequence two has a residue at no site, so no site is left to report.");
    EXPECT_TRUE(ui.charts.empty());
}

}  // namespace
}  // namespace korvi::analysis::codonusage

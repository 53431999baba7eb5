// The effective-number-of-codons command driven through the main window and
// its options window with the scripted Host.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include <functional>

#include "analysis/codonusage/ui/frmNc.h"
#include "app/frmStart.h"
#include "sequence/GenCode.h"
#include "sequence/SeqBuffer.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/ui/WindowDriving.h"
#include "analysis/codonusage/ui/CodonCommandFixture.h"

namespace korvi::analysis::codonusage {
namespace {

// Only writes into the box; the text is judged when cmdRun is pressed, so a test can put in a bad
// value without setting off a message yet.
void SetPseudoCount(frmNc& w, const char* text) { w.findChild<QLineEdit*>("txtPseudoCount")->setText(text); }

// Gives both sequences an AUG and then whole codons, 21 and 15 letters long, so that leaving out
// the first codon shows as a length shorter by three.
class NcCommand : public test::CodonCommandTest {
protected:
    void SetUp() override {
        CodonCommandTest::SetUp();
        sequence::SeqBuffer& b = sequence::tSeq();
        b.sSeq = {"AUGGAAGAGGAAAAAUUUUUC", "AUGGAUGACGACCCC"};
        b.sSeqName = {"one", "two"};
        b.lNumSeq = 2;
        b.lSeqLen = 21;
        b.sSeqType = "Protein";
    }
};

TEST_F(NcCommand, CancelThenDefaultsThenDetailedWithFirstCodon) {
    test::WhenModalThenPress<frmNc>([](frmNc&) {}, "cmdCancel");
    window->runCommand("AnaCodNc");
    EXPECT_EQ(Display(), "before");

    test::WhenModalThenPress<frmNc>([](frmNc&) {}, "cmdRun");
    window->runCommand("AnaCodNc");
    EXPECT_TRUE(Shows("Pseudocount added to codon counts: 1.00"));
    EXPECT_TRUE(Shows("F as sum of p^2: Yes"));
    // 21 letters less the first codon: by default that codon is excluded.
    EXPECT_TRUE(Shows("one        18"));  // the first codon left out of the copy only
    EXPECT_EQ(sequence::tSeq().sSeq[0].size(), 21u);
    EXPECT_FALSE(Shows("Output for sequence"));

    test::WhenModalThenPress<frmNc>(
        [](frmNc& w) {
            w.findChild<QCheckBox*>("chkDetailed")->click();
            // The box starts checked, so this click brings the first codon back, and the length
            // below is 21 again.
            w.findChild<QCheckBox*>("chkExclude1stCodon")->click();
        },
        "cmdRun");
    window->runCommand("AnaCodNc");
    EXPECT_TRUE(Shows("Output for sequence: two"));
    EXPECT_TRUE(Shows("one        21"));
    // None of the three runs asked anything: the default pseudocount of 1 passes without the
    // question that 1.5 raises in the next test.
    EXPECT_TRUE(ui.messages.empty());
}

// The answers are used up in the order in which the clicks below raise their questions, so moving
// a click means moving its answer.
TEST_F(NcCommand, QuestionsAndRefusalsKeepTheWindowOpen) {
    ui.answerMessage(MsgResult::No);   // unchecking NcX: keep the default
    ui.answerMessage(MsgResult::Yes);  // unchecking Weighted F: go ahead
    ui.answerMessage(MsgResult::OK);   // not a number
    ui.answerMessage(MsgResult::OK);   // negative
    ui.answerMessage(MsgResult::No);   // 1.5: not yet
    ui.answerMessage(MsgResult::Yes);  // 1.5: go ahead
    test::WhenModalThenPress<frmNc>(
        [](frmNc& w) {
            // The click unchecks the box, and the answer No puts the check back, so the
            // expectation sees it checked.
            w.findChild<QCheckBox*>("chkNcX")->click();
            EXPECT_TRUE(w.findChild<QCheckBox*>("chkNcX")->isChecked());
            w.findChild<QCheckBox*>("chkWeighted")->click();
            EXPECT_FALSE(w.findChild<QCheckBox*>("chkWeighted")->isChecked());
            auto* run = w.findChild<QPushButton*>("cmdRun");
            // Each text is refused or held back once, three messages in all. The 1.5 stays in the
            // box, so the final press of cmdRun asks about it again and this time gets Yes. With
            // the two questions from the check boxes that makes six.
            for (const char* text : {"one", "-1", "1.5"}) {
                SetPseudoCount(w, text);
                run->click();
                EXPECT_TRUE(w.isVisible()) << text;
            }
        },
        "cmdRun");
    window->runCommand("AnaCodNc");
    ASSERT_EQ(ui.messages.size(), 6u);
    EXPECT_EQ(ui.messages[2].text, "The box \"Add pseudocount\" holds \"one\", which is not a number.");
    EXPECT_EQ(ui.messages[3].text,
              "The box \"Add pseudocount\" holds \"-1\", which is not a pseudocount of 0 or more.");
    // The first 34 characters end just after "some ", so the rest of the wording is left free.
    EXPECT_EQ(ui.messages[4].text.substr(0, 34), "Pseudocount = 1.5. Note that some ");
    EXPECT_TRUE(Shows("Pseudocount added to codon counts: 1.50"));
    EXPECT_TRUE(Shows("Weighted F: No"));
    EXPECT_TRUE(Shows("F as sum of p^2: Yes"));
}

TEST_F(NcCommand, EmptyBoxIsZeroAndAminoAcidsAreRefused) {
    test::WhenModalThenPress<frmNc>([](frmNc& w) { SetPseudoCount(w, "  "); }, "cmdRun");
    window->runCommand("AnaCodNc");
    EXPECT_TRUE(Shows("Pseudocount added to codon counts: 0.00"));

    // Changes the shared code table, which TearDown puts back. No window action is laid down,
    // because the command must refuse amino acid data before it opens its window.
    sequence::tGenCode().lTransTableID = 0;
    sequence::tSeq().sSeqType = "AA";
    ui.answerMessage(MsgResult::OK);
    window->runCommand("AnaCodNc");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text.rfind("The sequences were marked as amino acid sequences", 0), 0u);
}

}  // namespace
}  // namespace korvi::analysis::codonusage

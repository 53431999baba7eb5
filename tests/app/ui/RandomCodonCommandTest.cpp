// "Generate random codon seq." on the main window, through its options
// window with the scripted Host.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include "analysis/simulation/ui/frmRandCodSeq.h"
#include "app/frmStart.h"
#include "foundation/Random.h"
#include "sequence/GenCode.h"
#include "sequence/SeqBuffer.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/ui/WindowDriving.h"

namespace korvi::app {
namespace {

using analysis::simulation::frmRandCodSeq;
using namespace sequence;

// A fixture that runs the command on the real main window while a scripted host answers its boxes.
// The sequence buffer, its undo copies and the genetic code are shared by the whole process, so
// each test starts from cleared buffers and puts the code back afterwards.
class RandomCodonCommand : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQApplication();
        // A fixed seed makes every run draw the same codons, so a failure can be repeated.
        Random::global().seed(115);
        // Copied before the next call overwrites the shared table in place; TearDown writes this
        // copy back.
        savedCode_ = tGenCode();
        std::string shortName;
        GetGenCode(2, tGenCode(), shortName);  // vertebrate mitochondrial: AGA and AGG are stops too
        ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
        window = std::make_unique<frmStart>();
        window->RichTextBox1()->setPlainText("before");
    }
    void TearDown() override {
        // The window goes while the scripted host is still in use, as the fixture's members
        // outlive TearDown.
        window.reset();
        ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
        tGenCode() = savedCode_;
    }
    static void ExpectNoStopCodon() {
        for (const std::string& s : tSeq().sSeq) {
            // A whole number of codons also keeps s[k + 2] below inside the string.
            ASSERT_EQ(s.size() % 3, 0u);
            EXPECT_EQ(s.find_first_not_of("ACGU"), std::string::npos);
            for (std::size_t k = 0; k < s.size(); k += 3)
                EXPECT_NE(tGenCode().AAByCodon[CodonIndex(s[k], s[k + 1], s[k + 2])], '*') << s.substr(k, 3);
        }
    }

    test::ScriptedHost ui;
    // Declared after the host it refers to, and so destroyed before it.
    test::UseHost use{ui};
    std::unique_ptr<frmStart> window;

private:
    GenCodeTable savedCode_;
};

TEST_F(RandomCodonCommand, RefusedForAminoAcidsThenMadeThenAdded) {
    // The buffer holds no sequences here, so the type mark alone brings the refusal.
    tSeq().sSeqType = "AA";
    ui.answerMessage(MsgResult::OK);
    window->runCommand("SeqRandomCodSeq");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("This function is for generating codon sequences."), std::string::npos);
    EXPECT_EQ(tSeq().lNumSeq, 0);

    // Nothing loaded: ten sequences of 333 codons at equal frequencies.
    tSeq().sSeqType = "";
    // The handler must be set before the command runs, as the options window opens inside that
    // call.
    test::WhenShown<frmRandCodSeq>([](frmRandCodSeq& w) { w.findChild<QPushButton*>("cmdGo")->click(); });
    window->runCommand("SeqRandomCodSeq");
    ASSERT_EQ(tSeq().lNumSeq, 10);
    // 333 codons of 3 sites make 999.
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
    // Indexes 0 to 9 are the first ten; the added ones count from 1 again, under another prefix.
    EXPECT_EQ(tSeq().sSeqName[10], "RandSeq1");
    EXPECT_EQ(tSeq().sSeqName[11], "RandSeq2");
    EXPECT_EQ(tSeq().sSeq[11].size(), 999u);
    ExpectNoStopCodon();
}

}  // namespace
}  // namespace korvi::app

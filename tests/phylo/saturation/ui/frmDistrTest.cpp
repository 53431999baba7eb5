// The distribution-fitting window driven by its controls: its choices reach
// the report, the close box cancels, and a failed run leaves it usable.

#include "phylo/saturation/ui/frmDistr.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "foundation/HostRequests.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "sequence/SeqBuffer.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/StandardCodeTest.h"
#include "support/ui/WindowDriving.h"

namespace korvi::phylo {
namespace {

using test::Click;
using test::Control;
using test::WhenShown;

// Ten codons over three sequences: changes at codon positions 1 and 3.
const std::vector<std::string> kSeqs = {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", "CAAAAUAAAGAAAAAAAAAACAAAAAAAAAAA",
                                        "CAAAAGAAAGAAAAAAAAAAUAAAAAAAAAAA"};

// Sets up the shared state the window reads: the sequence buffer, the pair labels and the input
// file name. These are globals reached by reference, so each test saves them, puts in its own
// values and restores them afterwards, or later tests would inherit them.
class DistrWindow : public test::StandardCodeTest {
protected:
    void SetUp() override {
        StandardCodeTest::SetUp();
        test::EnsureQApplication();
        saved_ = sequence::tSeq();
        savedPairs_ = sequence::sPairLabel();
        savedFile_ = seqio::sSeqFile();
        sequence::tSeq().sSeqType = "Standard";
        // Each label names the two sequences of a pair by number, so with three sequences the
        // numbers must stay within 1 to 3.
        sequence::sPairLabel() = {"1..2", "2..3"};
        seqio::sSeqFile() = "/data/three.fas";
    }
    void TearDown() override {
        // The globals go back before the base class is torn down, in the reverse order of SetUp.
        sequence::tSeq() = saved_;
        sequence::sPairLabel() = savedPairs_;
        seqio::sSeqFile() = savedFile_;
        StandardCodeTest::TearDown();
    }
    // ui is declared before use, which refers to it. Members are destroyed in reverse order, so
    // the scripted host outlives its registration.
    test::ScriptedHost ui;
    test::UseHost use{ui};

private:
    sequence::SeqBuffer saved_;
    std::vector<std::string> savedPairs_;
    std::string savedFile_;
};

TEST_F(DistrWindow, CodonRunWithNegativeBinomialAndWindowSize) {
    // The handler has to be registered before DiscreteDistr is called, because that call shows the
    // window and returns only when the handler has ended it through cmdGo or by closing it.
    WhenShown<frmDistr>([](frmDistr& w) {
        EXPECT_EQ(w.windowTitle(), "Distribution of substitutions");
        auto* frCod = Control<QGroupBox>(w, "frCod");
        EXPECT_FALSE(frCod->isVisible());
        EXPECT_TRUE(Control<QGroupBox>(w, "frType")->isEnabled());
        EXPECT_FALSE(Control<QLabel>(w, "lblInfo")->isVisible());
        auto* spin = Control<QSpinBox>(w, "spnWinSize");
        EXPECT_EQ(spin->maximum(), 3);  // 32 sites / 10
        // The codon box follows the data choice in both directions, so it is switched on, off and
        // on again before a codon option is picked.
        Click(w, "optType_1");
        EXPECT_TRUE(frCod->isVisible());
        Click(w, "optType_0");
        EXPECT_FALSE(frCod->isVisible());
        Click(w, "optType_1");
        Click(w, "optCod_1");
        Click(w, "optDistrType_2");
        spin->setValue(2);
        EXPECT_EQ(Control<QLabel>(w, "lblWinSize")->text(), "2");
        Click(w, "cmdGo");
    });
    std::string sOut = "caller's text";
    // The return value tells a finished run from a cancelled one. The caller's text must be gone,
    // since the report has to start at position 0.
    ASSERT_TRUE(frmDistr::DiscreteDistr(kSeqs, 3, 32, sOut));
    EXPECT_EQ(sOut.rfind("Fitting negative binomial distribution to observed substitutions \r\n"
                         "along the nucleotide sequences.\r\nInput file: /data/three.fas\r\nDate: ",
                         0),
              0u)
        << sOut;
    // All substitutions: the caption runs straight into the fit's text.
    for (const char* caption : {"For codon position 1:\r\n", "For codon position 2:\r\n", "For codon position 3:\r\n"})
        EXPECT_NE(sOut.find(caption), std::string::npos) << caption;
    EXPECT_EQ(sOut.find("For codon position 1:\r\n\r\n"), std::string::npos);
}

TEST_F(DistrWindow, AminoAcidDataDisableTheDataChoices) {
    sequence::tSeq().sSeqType = "AA";
    WhenShown<frmDistr>([](frmDistr& w) {
        EXPECT_FALSE(Control<QGroupBox>(w, "frType")->isEnabled());
        // The codon choices make no sense for amino acids, so both boxes are disabled, and the run
        // must work without touching them.
        EXPECT_FALSE(Control<QGroupBox>(w, "frCod")->isEnabled());
        Click(w, "cmdGo");
    });
    std::string sOut;
    ASSERT_TRUE(frmDistr::DiscreteDistr({"ARNDCQ", "ARNDCQ", "KRNECQ"}, 3, 6, sOut));
    EXPECT_NE(sOut.find("along the amino acid sequences."), std::string::npos) << sOut;
    // Six sites divided by 10 give 0, yet the window size must not fall below 1.
    EXPECT_NE(sOut.find("Window size = 1"), std::string::npos) << sOut;
}

TEST_F(DistrWindow, CloseBoxCancelsEvenAfterAnEarlierRun) {
    // This first run ends with success, so the second window would return true on closing if the
    // earlier result were carried over.
    WhenShown<frmDistr>([](frmDistr& w) { Click(w, "cmdGo"); });
    std::string sOut;
    ASSERT_TRUE(frmDistr::DiscreteDistr(kSeqs, 3, 32, sOut));
    WhenShown<frmDistr>([](frmDistr& w) {
        // The earlier choice of data is not kept.
        EXPECT_FALSE(Control<QGroupBox>(w, "frCod")->isVisible());
        w.close();
    });
    std::string untouched = "caller's text";
    EXPECT_FALSE(frmDistr::DiscreteDistr(kSeqs, 3, 32, untouched));
    // A cancelled call must leave the output string as the caller passed it.
    EXPECT_EQ(untouched, "caller's text");
}

TEST_F(DistrWindow, TypedWindowSizesStayInRange) {
    WhenShown<frmDistr>([](frmDistr& w) {
        auto* spin = Control<QSpinBox>(w, "spnWinSize");
        auto* label = Control<QLabel>(w, "lblWinSize");
        // The line edit inside the spin box is used so that the text passes through the same
        // checks as real typing, which setValue would bypass.
        auto* edit = spin->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        for (const char* typed : {"abc", "0", "-2", "99"}) {
            // Selecting everything makes the typed text replace the old value instead of being
            // added to it.
            edit->selectAll();
            QTest::keyClicks(edit, typed);
            // interpretText makes the spin box take over the typed text at once, without waiting
            // for Enter or a loss of focus.
            spin->interpretText();
            EXPECT_GE(spin->value(), 1) << typed;
            EXPECT_LE(spin->value(), 3) << typed;
            // The label must show the value the spin box settled on, not the characters typed.
            EXPECT_EQ(label->text().toInt(), spin->value()) << typed;
        }
        Click(w, "cmdGo");
    });
    std::string sOut;
    ASSERT_TRUE(frmDistr::DiscreteDistr(kSeqs, 3, 32, sOut));
    EXPECT_NE(sOut.find("Window size = "), std::string::npos);
}

TEST_F(DistrWindow, FailedRunShowsTheErrorAndLeavesTheWindowUsable) {
    // There is no seventh sequence among the three, so the run fails on this pair, and the message
    // has to quote the label.
    sequence::sPairLabel() = {"1..7"};
    // The answer is queued before the run, because the error message appears while cmdGo is still
    // being handled.
    ui.answerMessage(MsgResult::Abort);
    WhenShown<frmDistr>([&](frmDistr& w) {
        Click(w, "cmdGo");
        // After the failure the window stays open, its button is enabled again and the progress
        // label is hidden, so another run could be started.
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(Control<QPushButton>(w, "cmdGo")->isEnabled());
        EXPECT_FALSE(Control<QLabel>(w, "lblInfo")->isVisible());
        // The ASSERT keeps the next line from indexing an empty list.
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_NE(ui.messages[0].text.find("\"1..7\""), std::string::npos) << ui.messages[0].text;
        w.close();
    });
    std::string sOut = "caller's text";
    // The failed run does not count as a result: closing the window afterwards still reports a
    // cancel and leaves the text alone.
    EXPECT_FALSE(frmDistr::DiscreteDistr(kSeqs, 3, 32, sOut));
    EXPECT_EQ(sOut, "caller's text");
}

}  // namespace
}  // namespace korvi::phylo

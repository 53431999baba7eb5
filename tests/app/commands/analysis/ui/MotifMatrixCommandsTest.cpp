// The position-weight-matrix commands end to end: the option window driven by
// its controls, the two-group command with its files, and the display.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <fstream>
#include <memory>

#include "analysis/motifs/pwm/PwmTexts.h"
#include "analysis/motifs/pwm/ui/frmPWM.h"
#include "app/frmStart.h"
#include "foundation/HostRequests.h"
#include "sequence/SeqBuffer.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"

namespace korvi::app {
namespace {

using motifs::frmPWM;

// Each test starts with a small aligned set in the shared buffer, a fresh main window and the
// display reading "before". Answers are queued on the scripted host, the option window is worked
// through its controls, and the outcome is read from the display, the charts and the messages. The
// previous buffer is put back afterwards.
class MotifMatrixCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs its application object before any widget exists, so this precedes the creation
        // of the main window.
        test::EnsureQApplication();
        saved_ = sequence::tSeq();
        window_ = std::make_unique<frmStart>();
        auto& b = sequence::tSeq();
        b = {};
        // Four sequences of five sites in which all four bases occur. That is required, because
        // the analysis refuses an input that lacks one of them.
        b.sSeq = {"ACGTA", "ACGAA", "TCGAC", "ACCTG"};
        b.sSeqName = {"s1", "s2", "s3", "s4"};
        b.lNumSeq = 4;
        b.lSeqLen = 5;
        b.sSeqType = "NonProtein";
        b.bAligned = true;
        window_->RichTextBox1()->setPlainText("before");
    }
    void TearDown() override {
        // The window is destroyed before the old buffer returns, so it never sits over data it was
        // not opened with.
        window_.reset();
        sequence::tSeq() = saved_;
    }
    std::string Display() const { return window_->RichTextBox1()->toPlainText().toStdString(); }
    static void Check(frmPWM& w, const char* name, bool on) { test::Control<QCheckBox>(w, name)->setChecked(on); }
    static void Type(frmPWM& w, const char* name, const char* text) {
        test::Control<QLineEdit>(w, name)->setText(text);
    }
    // Applies the test's choices and then presses Run, so `set` must leave the window open and in
    // a state that can run. The function is captured by copy and does not depend on the caller's
    // argument staying alive.
    void RunPWM(const std::function<void(frmPWM&)>& set) {
        test::WhenShown<frmPWM>([set](frmPWM& w) {
            set(w);
            test::Control<QAbstractButton>(w, "cmdRun")->click();
        });
        window_->runCommand("AnaPWM");
    }
    test::ScriptedHost ui_;
    // Members are built in the order of declaration and destroyed in reverse, so the host exists
    // before it is put to use and outlasts that use. Keep these two in this order.
    test::UseHost use_{ui_};
    std::unique_ptr<frmStart> window_;
    test::TempFolder folder_;

private:
    sequence::SeqBuffer saved_;
};

TEST_F(MotifMatrixCommands, PWMWithEachBackgroundAndOptions) {
    // An empty handler runs the window with its default settings.
    RunPWM([](frmPWM&) {});
    EXPECT_NE(Display().find("Table 0. Background frequencies used to computer PWM."), std::string::npos);
    EXPECT_EQ(ui_.charts.size(), 2u);

    RunPWM([](frmPWM& w) {
        test::Control<QRadioButton>(w, "optEqualFreq")->setChecked(true);
        Check(w, "chkAlpha", true);
        Type(w, "txtAlpha", "0.001");
        Check(w, "chkEvalSig", true);
        Type(w, "txtNumResample", "50");
    });
    EXPECT_NE(Display().find("(1) Ussed equal frequencies"), std::string::npos);
    EXPECT_NE(Display().find("alpha = 0.001 is added"), std::string::npos);
    EXPECT_NE(Display().find("Table 3."), std::string::npos);

    RunPWM([](frmPWM& w) {
        test::Control<QRadioButton>(w, "optUser")->setChecked(true);
        // One frequency per line, adding up to 1. With the doublet option the expected value for
        // CG is the product of the second and third: 0.2 x 0.3 = 0.06.
        test::Control<QPlainTextEdit>(w, "txtBackgroundP")->setPlainText("0.1\n0.2\n0.3\n0.4");
        Check(w, "chkDoublet", true);
    });
    EXPECT_NE(Display().find("PWM with neighboring doublet."), std::string::npos);
    EXPECT_NE(Display().find("CG = 0.06"), std::string::npos);
}

// The information table's total is the matrix IC that the significance
// test reports, and the table goes when the box is unticked.
TEST_F(MotifMatrixCommands, InformationContentOnlyWhenAskedFor) {
    RunPWM([](frmPWM& w) {
        Check(w, "chkEvalSig", true);
        Type(w, "txtNumResample", "20");
    });
    const std::string shown = Display();
    const std::size_t table = shown.find(motifs::pwmtext::kTableIC);
    ASSERT_NE(table, std::string::npos) << shown;
    const std::size_t total = shown.find("\nIC ", table);
    // If "Table 3." is missing, the inner search gives npos, the outer search then finds nothing
    // either, and the assertion on `tested` reports it.
    const std::size_t tested = shown.find("\nIC ", shown.find("Table 3."));
    ASSERT_NE(total, std::string::npos);
    ASSERT_NE(tested, std::string::npos);
    // The 22 characters cover the line break, the label "IC " and the 18 characters after it, so
    // both tables must print the same figure in the same format.
    EXPECT_EQ(shown.substr(total, 22), shown.substr(tested, 22));
    EXPECT_NE(shown.find("\n5    ", table), std::string::npos);  // one row per site

    // The box has to be unticked explicitly, since the run above printed the table without
    // touching it.
    RunPWM([](frmPWM& w) { Check(w, "chkIncludeIC", false); });
    EXPECT_EQ(Display().find(motifs::pwmtext::kTableIC), std::string::npos);
    EXPECT_NE(Display().find("Table 2. Position weight matrix."), std::string::npos);
}

TEST_F(MotifMatrixCommands, ANumberOfResamplesThatIsNotWholeIsRefused) {
    // A fraction, a word, and a number too large for a double, whose limit is about 1.8e308. The
    // message must quote each one exactly as it was typed.
    for (const char* typed : {"2.5", "abc", "1e400"}) {
        ui_.answerMessage(MsgResult::OK);
        test::WhenShown<frmPWM>([typed](frmPWM& w) {
            Check(w, "chkEvalSig", true);
            Type(w, "txtNumResample", typed);
            test::Control<QAbstractButton>(w, "cmdRun")->click();
            EXPECT_TRUE(w.isVisible());
            // The refusal leaves the window open, so it has to be cancelled here for runCommand to
            // return.
            test::Control<QAbstractButton>(w, "cmdCancel")->click();
        });
        window_->runCommand("AnaPWM");
        EXPECT_EQ(Display(), "before") << typed;
        EXPECT_EQ(ui_.messages.back().text, std::string("The box \"Number of resamples\" holds \"") + typed +
                                                "\", which is not a whole number from 2 to 2147483647.");
    }
}

TEST_F(MotifMatrixCommands, ScoringAnotherFile) {
    // The temporary stream is destroyed at the end of this statement, which writes and closes the
    // file before the command reads it. The second sequence is in lower case and has 7 letters, so
    // a matrix of 5 sites fits at 7 - 5 + 1 = 3 positions.
    std::ofstream(folder_ / "other.fas") << ">o1\nACGTA\n>o2\nttacgaa\n";
    ui_.answerFile(folder_ / "other.fas");
    RunPWM([](frmPWM& w) { Check(w, "chkScoreAnother", true); });
    EXPECT_NE(Display().find("Maximum PWMS for each of the input sequences in file"), std::string::npos);
    EXPECT_EQ(ui_.fileDialogs.size(), 1u);
}

TEST_F(MotifMatrixCommands, CancelAndRefusalsLeaveTheDisplay) {
    test::WhenShown<frmPWM>([](frmPWM& w) { test::Control<QAbstractButton>(w, "cmdCancel")->click(); });
    window_->runCommand("AnaPWM");
    EXPECT_EQ(Display(), "before");
    EXPECT_TRUE(ui_.messages.empty());  // a cancel says nothing

    // A letter missing from the input: the analysis refuses with its message.
    sequence::tSeq().sSeq = {"AAAAA", "CCCCC", "AAAAA", "CCCCC"};
    ui_.answerMessage(MsgResult::OK);
    RunPWM([](frmPWM&) {});
    EXPECT_EQ(Display(), "before");
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text.substr(0, 19), "The frequency of G ");

    // The sequences still lack G and T, yet the message is now about alignment, so that test comes
    // first. No handler is registered because the option window is not expected.
    sequence::tSeq().bAligned = false;
    ui_.answerMessage(MsgResult::OK);
    window_->runCommand("AnaPWM");
    EXPECT_EQ(ui_.messages.back().text, "The sequences are not aligned. Operation aborted.");
}

TEST_F(MotifMatrixCommands, TwoGroupWithAndWithoutAThirdFile) {
    std::ofstream(folder_ / "neg.fas") << ">n1\nGCTAA\n>n2\nACTTA\n>n3\nagtaa\n";
    std::ofstream(folder_ / "third.fas") << ">t1\nACGTA\n";
    // The answers follow the command's course: go ahead, the file of the second group, the alpha
    // value, and No to a third file. The second run answers Yes there and so needs one more file.
    ui_.answerMessage(MsgResult::Yes);
    ui_.answerFile(folder_ / "neg.fas");
    ui_.answerInput("0.0001");
    ui_.answerMessage(MsgResult::No);
    window_->runCommand("AnaPWM2");
    EXPECT_NE(Display().find("Two-Group Position weight matrix output:"), std::string::npos);
    EXPECT_EQ(Display().find("ScorePOS of sequences in file"), std::string::npos);

    ui_.answerMessage(MsgResult::Yes);
    ui_.answerFile(folder_ / "neg.fas");
    ui_.answerInput("0.001");
    ui_.answerMessage(MsgResult::Yes);
    ui_.answerFile(folder_ / "third.fas");
    window_->runCommand("AnaPWM2");
    EXPECT_NE(Display().find("ScorePOS of sequences in file " + (folder_ / "third.fas")), std::string::npos);
    EXPECT_NE(Display().find("alpha = 0.001 is added"), std::string::npos);
}

TEST_F(MotifMatrixCommands, TwoGroupRefusals) {
    // The sequence named tiny has 2 letters against the 5 sites in the buffer. The command stops
    // at this file, so no alpha is queued.
    std::ofstream(folder_ / "short.fas") << ">n1\nGCTAA\n>tiny\nAC\n";
    window_->RichTextBox1()->setPlainText("kept");
    ui_.answerMessage(MsgResult::Yes);
    ui_.answerFile(folder_ / "short.fas");
    ui_.answerMessage(MsgResult::OK);
    window_->runCommand("AnaPWM2");
    EXPECT_NE(ui_.messages.back().text.find("The sequence tiny is shorter"), std::string::npos);

    std::ofstream(folder_ / "neg.fas") << ">n1\nGCTAA\n";
    ui_.answerMessage(MsgResult::Yes);
    ui_.answerFile(folder_ / "neg.fas");
    // Zero is the boundary case: alpha must be strictly greater than it.
    ui_.answerInput("0");
    ui_.answerMessage(MsgResult::OK);
    window_->runCommand("AnaPWM2");
    EXPECT_EQ(ui_.messages.back().text, "Alpha should be greater than 0.");

    // No to the opening question ends the command. The display is compared once, after all three
    // attempts, so none of them may have written to it.
    ui_.answerMessage(MsgResult::No);
    window_->runCommand("AnaPWM2");
    EXPECT_EQ(Display(), "kept");
}

TEST_F(MotifMatrixCommands, MotifOrdinations) {
    ui_.answerInput("3");
    window_->runCommand("BioinfoMotifPCA");
    ASSERT_EQ(ui_.inputs.size(), 1u);
    EXPECT_EQ(ui_.inputs[0].prompt, "How many principal components to extract (usually 2 or 3)?");
    EXPECT_EQ(ui_.charts.size(), 1u);
    EXPECT_NE(Display(), "before");

    window_->RichTextBox1()->setPlainText("before");
    // The chart record is not cleared between the commands. PCA added one, so the total of 3 means
    // that this run added two.
    ui_.answerInput(std::nullopt);  // a cancelled box runs with 2 axes
    window_->runCommand("BioinfoMotifMCA");
    EXPECT_EQ(ui_.charts.size(), 3u);
    EXPECT_NE(Display(), "before");

    // Four identical sequences leave no site that differs, so there is nothing for an ordination
    // to separate.
    sequence::tSeq().sSeq = {"ACGTA", "ACGTA", "ACGTA", "ACGTA"};
    ui_.answerMessage(MsgResult::OK);
    window_->runCommand("BioinfoMotifPCA");
    EXPECT_EQ(ui_.messages.back().text, "The aligned sequences have no variable site to ordinate.");
    // Only the count is set to zero while the sequences stay in place, so the refusal shows that
    // the command goes by lNumSeq.
    sequence::tSeq().lNumSeq = 0;
    ui_.answerMessage(MsgResult::OK);
    window_->runCommand("BioinfoMotifMCA");
    EXPECT_EQ(ui_.messages.back().text, "No data in KORVI");
}

}  // namespace
}  // namespace korvi::app

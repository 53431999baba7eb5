// Bioinfo > "Hidden Markov Model" from the main window: "Apply HMM" puts the
// model window's report into the display, "Train HMM" trains and saves a
// model that "Apply HMM" then loads and decodes with.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

#include <memory>

#include "analysis/motifs/hmm/ui/frmHMM.h"
#include "analysis/motifs/hmm/ui/frmTrainHMM.h"
#include "app/frmStart.h"
#include "foundation/ui/QtText.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"

namespace korvi::motifs {
namespace {

using test::Control;

// Drives the two Hidden Markov Model commands through the main window and looks at what reaches
// its display. A test queues the answers to file and message prompts, registers what to do with
// the window that will open, and then runs the command. The display starts as "before", so a
// command that must leave it alone can be told from one that replaces it. The last steps join both
// commands through a model file, saved by one and loaded by the other.
void Push(QWidget& window, const char* button) { Control<QPushButton>(window, button)->click(); }

// Members are destroyed in reverse order, so the main window goes before the scripted host it may
// ask.
class HMMCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs its application object before any widget exists, which is why the main window
        // is made here and not as a plain member.
        test::EnsureQApplication();
        main_ = std::make_unique<app::frmStart>();
        main_->RichTextBox1()->setPlainText("before");
    }
    std::string Display() { return fromQString(main_->RichTextBox1()->toPlainText()); }
    bool Shows(const std::string& part) { return Display().find(part) != std::string::npos; }

    // The drive is registered before the command runs, because the window it works on does not
    // exist until then.
    void Apply(const std::function<void(frmHMM&)>& drive) {
        test::WhenShown<frmHMM>(drive);
        main_->runCommand("BioinfoHMMApply");
    }

    test::TempFolder folder_;
    test::ScriptedHost ui_;
    test::UseHost use_{ui_};
    std::unique_ptr<app::frmStart> main_;
};

TEST_F(HMMCommands, ApplyReplacesTheDisplayWithTheReport) {
    // shown is a text that must appear for the choice; the checks below derive the other
    // expectations from the forward and log flags.
    struct Choice {
        bool emissionStart, viterbi, forward, log;
        const char* shown;
    };
    for (const Choice& c : std::vector<Choice>{
             {false, true, true, true, "HidState NBNGB"},
             {true, true, false, true, "HidState GBNGB"},
             {false, false, true, false, "Input to the Forward algorithm:"},
             {false, true, true, false, "The Forward matrix:"},
         }) {
        Apply([&](frmHMM& w) {
            // All four controls are set for each case, so no case leans on the defaults of the
            // window. Choice 0 starts from equal state weights and decodes to GBNGB; choice 1
            // starts from the equilibrium and decodes to NBNGB.
            Control<QRadioButton>(w, c.emissionStart ? "optInitFreq(0)" : "optInitFreq(1)")->setChecked(true);
            Control<QCheckBox>(w, "chkViterbi")->setChecked(c.viterbi);
            Control<QCheckBox>(w, "chkForward")->setChecked(c.forward);
            Control<QCheckBox>(w, "chkLog")->setChecked(c.log);
            Push(w, "cmdRun");
        });
        EXPECT_TRUE(Shows(c.shown)) << c.shown;
        // Scale factors exist only in the rescaled forward run, so they need both flags.
        EXPECT_EQ(Shows("The scale factors"), c.forward && c.log) << c.shown;
        EXPECT_EQ(Shows("Hidden Markov model: Estimating"), c.forward) << c.shown;
    }
    // With neither algorithm chosen the run still counts as done: an empty report replaces the
    // display, and no message is shown.
    Apply([](frmHMM& w) {
        Control<QCheckBox>(w, "chkViterbi")->setChecked(false);
        Control<QCheckBox>(w, "chkForward")->setChecked(false);
        Push(w, "cmdRun");
    });
    EXPECT_EQ(Display(), "");
    EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(HMMCommands, CancelLeavesTheDisplay) {
    Apply([](frmHMM& w) { Push(w, "cmdCancel"); });
    EXPECT_EQ(Display(), "before");
    // Closing the window without a button must count as a cancel too.
    Apply([](frmHMM& w) { w.close(); });
    EXPECT_EQ(Display(), "before");
}

TEST_F(HMMCommands, TrainSaveThenLoadAndDecode) {
    const std::string training = folder_ / "TrainingHMM.trHMM";
    test::WriteWholeFile(training, ">events\nACBACCCBCB\n>states\nNBNGBBBBBN\n");
    const std::string model = folder_ / "trained.hmm";
    // Answers are used in the order given: the training file is asked for when the command starts,
    // the model file when the save button is pressed.
    ui_.answerFile(training);
    ui_.answerFile(model);
    test::WhenShown<frmTrainHMM>([](frmTrainHMM& w) {
        Push(w, "cmdTrain");
        Push(w, "cmdSaveMat");
        Push(w, "cmdQuit");
    });
    main_->runCommand("BioinfoHMMTrain");
    // Training reports in its own window and leaves the display alone.
    EXPECT_EQ(Display(), "before");

    ui_.answerFile(model);
    Apply([](frmHMM& w) {
        Push(w, "cmdLoadMat");
        EXPECT_EQ(Control<QLineEdit>(w, "txtSortedState")->text(), "BGN");
        Control<QLineEdit>(w, "txtObsSeq")->setText("ACBACCCBCB");
        Control<QRadioButton>(w, "optInitFreq(0)")->setChecked(true);
        Push(w, "cmdRun");
    });
    // This is the trained move from B to B, 4 of 6, which the default model has as 0.8, so its
    // presence shows that the loaded matrices were used.
    EXPECT_TRUE(Shows("0.66667")) << Display();
    EXPECT_TRUE(Shows("InputSeq ACBACCCBCB")) << Display();
    EXPECT_TRUE(Shows("HidState ")) << Display();
}

// No window drive is registered, since the refusal comes before a window would open. The command
// turns the error raised by the training routine into a message with a single OK button.
TEST_F(HMMCommands, AnEmptyTrainingSequenceIsRefusedNamingIt) {
    const std::string training = folder_ / "empty.trHMM";
    test::WriteWholeFile(training, ">events\n\n>states\nNB\n");
    ui_.answerFile(training);
    ui_.answerMessage(MsgResult::OK);
    main_->runCommand("BioinfoHMMTrain");
    // Fatal, because the lines below read the first message.
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].buttons, MsgButtons::OK);
    EXPECT_NE(ui_.messages[0].text.find("The first sequence (the observed symbols) of the training file is empty."),
              std::string::npos)
        << ui_.messages[0].text;
    EXPECT_EQ(Display(), "before");
}

}  // namespace
}  // namespace korvi::motifs

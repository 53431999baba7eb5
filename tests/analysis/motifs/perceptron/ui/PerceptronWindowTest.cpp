// The perceptron window driven from the main window's command: its three
// option dialogs, loading each kind of negative group, training, scanning,
// the View entries, saving the display, saving and loading the workspace,
// and what "Exit" and the close box leave in the main display.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QTextEdit>

#include <memory>
#include <string>

#include "analysis/motifs/perceptron/ui/frmFeatureIDOption.h"
#include "analysis/motifs/perceptron/ui/frmInputTrainingData.h"
#include "analysis/motifs/perceptron/ui/frmPerceptron.h"
#include "analysis/motifs/perceptron/ui/frmTrainPerceptron.h"
#include "app/frmStart.h"
#include "foundation/HostRequests.h"
#include "foundation/ui/QtText.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"

namespace korvi::motifs {
// Named, not anonymous: unity builds join this file with its neighbours.
namespace perceptron_window_test {

using test::Control;

void Push(QWidget& window, const char* button) { Control<QPushButton>(window, button)->click(); }
void Choose(QWidget& window, const char* option) { Control<QRadioButton>(window, option)->setChecked(true); }
void Type(QWidget& window, const char* box, const std::string& text) {
    Control<QLineEdit>(window, box)->setText(toQString(text));
}
// Display text without carriage returns, however the box keeps line ends.
std::string Plain(const QTextEdit* box) {
    std::string text = fromQString(box->toPlainText());
    std::erase(text, '\r');
    return text;
}
std::string Shown(frmPerceptron& w) { return Plain(w.display()); }

TEST(PerceptronDialogs, ConfirmedAtOnceTheyGiveTheirDefaults) {
    test::EnsureQApplication();
    test::ScriptedHost ui;
    test::UseHost use(ui);
    std::string yes = "x", no = "x";
    std::uint8_t source = 9;
    bool nuc = false, remove = true;
    std::int32_t numNeg = 7;
    test::WhenShown<frmInputTrainingData>([](frmInputTrainingData& d) {
        EXPECT_FALSE(Control<QLineEdit>(d, "txtNumNeg")->isVisible());
        EXPECT_FALSE(Control<QPushButton>(d, "cmdBrowseNegative")->isVisible());
        Push(d, "cmdRun");
    });
    ASSERT_TRUE(frmInputTrainingData::GetTrainDataParam(yes, source, no, nuc, numNeg, remove));
    EXPECT_EQ(source, 1);
    EXPECT_EQ(no, "");
    EXPECT_TRUE(nuc);
    EXPECT_EQ(numNeg, 0);
    EXPECT_FALSE(remove);

    // Random, then back to a file: the file box shows again, emptied, with
    // its Browse; a count that is no whole number keeps the dialog open.
    test::WhenShown<frmInputTrainingData>([&ui](frmInputTrainingData& d) {
        Type(d, "txtNegative", "old.fas");
        Choose(d, "optRandomNegative");
        EXPECT_TRUE(Control<QLineEdit>(d, "txtNumNeg")->isVisible());
        Type(d, "txtNumNeg", "-3");
        ui.answerMessage(MsgResult::OK);
        Push(d, "cmdRun");
        EXPECT_TRUE(d.isVisible());
        Choose(d, "optFileNegative");
        EXPECT_TRUE(Control<QLineEdit>(d, "txtNegative")->isVisible());
        EXPECT_TRUE(Control<QPushButton>(d, "cmdBrowseNegative")->isVisible());
        EXPECT_FALSE(Control<QLineEdit>(d, "txtNumNeg")->isVisible());
        EXPECT_EQ(Control<QLineEdit>(d, "txtNegative")->text(), "");
        Push(d, "cmdCancel");
    });
    EXPECT_FALSE(frmInputTrainingData::GetTrainDataParam(yes, source, no, nuc, numNeg, remove));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "The box \"Number of random sequences\" holds \"-3\", which is not a whole number of 0 or more.");

    std::int32_t step = 9, maxIter = 9;
    test::WhenShown<frmTrainPerceptron>([](frmTrainPerceptron& d) {
        EXPECT_FALSE(Control<QLineEdit>(d, "txtSiteDependence")->isVisible());
        Push(d, "cmdRun");
    });
    ASSERT_TRUE(frmTrainPerceptron::GetTrainingParam(step, maxIter));
    EXPECT_EQ(step, 0);
    EXPECT_EQ(maxIter, 500);
    test::WhenShown<frmTrainPerceptron>([&ui](frmTrainPerceptron& d) {
        Choose(d, "optSiteDependence");
        ui.answerMessage(MsgResult::OK);
        EXPECT_TRUE(Control<QLineEdit>(d, "txtSiteDependence")->isVisible());
        Type(d, "txtMaxIteration", "");
        Push(d, "cmdRun");
        EXPECT_TRUE(d.isVisible());
        Type(d, "txtMaxIteration", "500");
        Push(d, "cmdRun");
    });
    ASSERT_TRUE(frmTrainPerceptron::GetTrainingParam(step, maxIter));
    EXPECT_EQ(step, 1);
    EXPECT_EQ(maxIter, 500);
    test::WhenShown<frmTrainPerceptron>([](frmTrainPerceptron& d) { d.close(); });
    EXPECT_FALSE(frmTrainPerceptron::GetTrainingParam(step, maxIter));

    FeatureIDOptions choices;
    choices.CriticalOpt = 9;
    test::WhenShown<frmFeatureIDOption>([](frmFeatureIDOption& d) {
        EXPECT_FALSE(Control<QLineEdit>(d, "txtUserScore")->isVisible());
        Push(d, "cmdGo");
    });
    ASSERT_TRUE(frmFeatureIDOption::GetFeatureIDParam(choices));
    EXPECT_EQ(choices.strand, StrandBoth0Input1Complement2::Both);
    EXPECT_EQ(choices.CriticalOpt, 1);
    EXPECT_FALSE(choices.bSortByScore);
    test::WhenShown<frmFeatureIDOption>([&ui](frmFeatureIDOption& d) {
        Control<QComboBox>(d, "cboStrand")->setEditText("the upper one");
        ui.answerMessage(MsgResult::OK);
        Push(d, "cmdGo");
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(Control<QComboBox>(d, "cboStrand")->currentIndex(), 0);
        Control<QComboBox>(d, "cboStrand")->setCurrentIndex(2);
        Control<QComboBox>(d, "cboCritical")->setCurrentIndex(5);
        EXPECT_TRUE(Control<QLineEdit>(d, "txtUserScore")->isVisible());
        Type(d, "txtUserScore", "");  // an emptied box is no cutoff of 0
        ui.answerMessage(MsgResult::OK);
        Push(d, "cmdGo");
        EXPECT_TRUE(d.isVisible());
        Type(d, "txtUserScore", "12");
        Choose(d, "optSortByScore");
        Push(d, "cmdGo");
    });
    ASSERT_TRUE(frmFeatureIDOption::GetFeatureIDParam(choices));
    EXPECT_EQ(choices.strand, StrandBoth0Input1Complement2::Complement);
    EXPECT_EQ(choices.CriticalOpt, 5);
    EXPECT_DOUBLE_EQ(choices.lCutoffScore, 12);
    EXPECT_TRUE(choices.bSortByScore);
    ASSERT_EQ(ui.messages.size(), 4u);
    EXPECT_EQ(ui.messages[2].text, "Please select which strand or both strand to scan.");
    EXPECT_EQ(ui.messages[3].text,
              "The box \"Specify your own cutoff score here\" holds \"\", which is not a number.");
    test::WhenShown<frmFeatureIDOption>([](frmFeatureIDOption& d) { Push(d, "cmdCancel"); });
    EXPECT_FALSE(frmFeatureIDOption::GetFeatureIDParam(choices));
}

class PerceptronWindow : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQApplication();
        frmPerceptron::Workspace() = PerceptronWorkspace{};
        main_ = std::make_unique<app::frmStart>();
        main_->RichTextBox1()->setPlainText("before");
        test::WriteWholeFile(pos_, ">site1\nACGTTGCA\n>site2\nACGTAGCA\n>site3\nACGATGCA\n>site4\nACGTTGCT\n");
        test::WriteWholeFile(neg_, ">bg1\nTTTTCCCC\n>bg2\nGGCCAATT\n>bg3\nCATGCATG\n>bg4\nACGTTGCA\n");
        test::WriteWholeFile(targets_, ">chr1\nGGGACGTTGCAGGGTGCAACGTCC\n>tiny\nACG\n");
    }
    std::string MainDisplay() { return Plain(main_->RichTextBox1()); }

    // Opens the window from the main window's menu and lets `drive` work it.
    void Perceptron(const std::function<void(frmPerceptron&)>& drive) {
        test::WhenShown<frmPerceptron>(drive);
        main_->runCommand("BioinfoPerceptron");
    }
    static void Menu(frmPerceptron& w, const char* entry) {
        QAction* action = w.findChild<QAction*>(entry);
        ASSERT_NE(action, nullptr) << entry;
        action->trigger();
    }
    template <class Dialog>
    static void Answer(frmPerceptron& w, const char* entry, std::function<void(Dialog&)> fill) {
        test::WhenShown<Dialog>(std::move(fill));
        Menu(w, entry);
    }
    void OpenTraining(frmPerceptron& w, const char* negative, const std::string& negFile = {}) {
        Answer<frmInputTrainingData>(w, "PerceptronOpenTraining", [&](frmInputTrainingData& d) {
            Type(d, "txtPositive", pos_);
            Choose(d, negative);
            if (!negFile.empty()) Type(d, "txtNegative", negFile);
            Push(d, "cmdRun");
        });
    }
    static void Train(frmPerceptron& w, int step) {
        Answer<frmTrainPerceptron>(w, "PerceptronTrain", [step](frmTrainPerceptron& d) {
            if (step > 0) {
                Choose(d, "optSiteDependence");
                Type(d, "txtSiteDependence", std::to_string(step));
            }
            Push(d, "cmdRun");
        });
    }
    static void Apply(frmPerceptron& w, int strand, int critical) {
        Answer<frmFeatureIDOption>(w, "PerceptronApply", [=](frmFeatureIDOption& d) {
            Control<QComboBox>(d, "cboStrand")->setCurrentIndex(strand);
            Control<QComboBox>(d, "cboCritical")->setCurrentIndex(critical);
            Push(d, "cmdGo");
        });
    }
    std::vector<std::string> Views(frmPerceptron& w) {
        std::vector<std::string> shown;
        for (const char* entry : {"ViewTrainingResult", "ViewFeatureIDResult", "ViewTrainingSeq", "ViewTargetSeq"}) {
            Menu(w, entry);
            shown.push_back(Shown(w));
        }
        return shown;
    }

    test::TempFolder folder_;
    const std::string pos_ = folder_ / "pos.fas";
    const std::string neg_ = folder_ / "neg.fas";
    const std::string targets_ = folder_ / "targets.fas";
    test::ScriptedHost ui_;
    test::UseHost use_{ui_};
    std::unique_ptr<app::frmStart> main_;
};

TEST_F(PerceptronWindow, LoadTrainScanViewSaveAndReloadTheWorkspace) {
    std::vector<std::string> before;
    const std::string pams = folder_ / "all.PAMS";
    const std::string saved = folder_ / "display.txt";
    Perceptron([&](frmPerceptron& w) {
        EXPECT_EQ(w.windowTitle(), "Perceptron for sequence motifs");
        for (const char* negative : {"optReshuffleNegative", "optRandomNegative"}) {
            OpenTraining(w, negative);
            EXPECT_EQ(Shown(w).rfind("Sequences in positive group:\n", 0), 0u) << negative;
            EXPECT_NE(Shown(w).find("RndSeq4"), std::string::npos) << negative;
        }
        Train(w, 1);
        EXPECT_NE(Shown(w).find("Each site is made of (X1,X2), ..., Xi,Xi+1)"), std::string::npos);
        OpenTraining(w, "optFileNegative", neg_);
        EXPECT_NE(Shown(w).find("bg3"), std::string::npos);
        EXPECT_NE(Shown(w).find("ACGTTGCA"), std::string::npos) << "U is shown as T";
        Train(w, 0);
        EXPECT_EQ(Shown(w).rfind("Perceptron output:\n\n", 0), 0u) << Shown(w);

        ui_.answerFile(targets_);
        Menu(w, "PerceptronOpenTarget");
        EXPECT_NE(Shown(w).find("chr1"), std::string::npos);
        EXPECT_EQ(ui_.fileDialogs.back().request.title, "Open FASTA file");
        Apply(w, 1, 0);
        EXPECT_NE(Shown(w).find("identified by Perceptron for sequence chr1 ("), std::string::npos) << Shown(w);
        EXPECT_NE(Shown(w).find("No motif identified by Perceptron for sequence tiny"), std::string::npos);
        EXPECT_EQ(Shown(w).find("complementary"), std::string::npos);
        Apply(w, 0, 3);
        EXPECT_EQ(Shown(w).rfind("Output from input strand:", 0), 0u);
        EXPECT_NE(Shown(w).find("Output from complementary strand:"), std::string::npos);
        before = Views(w);
        EXPECT_NE(before[1].find("Output from complementary strand:"), std::string::npos);

        // The whole display, then a selection of it.
        ui_.answerFile(saved);
        ui_.answerMessage(MsgResult::OK);
        Menu(w, "FileSaveDisplay");
        EXPECT_EQ(ui_.messages.back().text, "Buffer has been saved to " + saved + " in text format.");
        EXPECT_EQ(ui_.messages.back().icon, MsgIcon::Information);
        Menu(w, "ViewTrainingResult");
        QTextCursor cursor = w.display()->textCursor();
        cursor.setPosition(0);
        cursor.setPosition(5, QTextCursor::KeepAnchor);
        w.display()->setTextCursor(cursor);
        ui_.answerFile(saved);
        ui_.answerMessage(MsgResult::OK);
        Menu(w, "FileSaveDisplay");
        EXPECT_EQ(test::ReadWholeFile(saved), "Perce\r\n");
        EXPECT_EQ(ui_.messages.back().text, "Selected text has been saved to " + saved + " in text format.");

        ui_.answerFile(pams);
        Menu(w, "FileSaveResult");
        EXPECT_EQ(ui_.fileDialogs.back().request.title, "Save results");
        EXPECT_NE(Shown(w).find("have been saved. You may click the 'File|Load "), std::string::npos);
        w.close();
    });
    EXPECT_EQ(MainDisplay(), "before") << "the close box copies nothing";

    // Reopened: an empty display, the same results behind the View entries.
    Perceptron([&](frmPerceptron& w) {
        EXPECT_EQ(Shown(w), "");
        EXPECT_EQ(Views(w), before);
        frmPerceptron::Workspace() = PerceptronWorkspace{};
        ui_.answerFile(pams);
        Menu(w, "FileLoadPrevious");
        EXPECT_NE(Shown(w).find("have been retrieved. You may click the 'View' menu"), std::string::npos);
        EXPECT_EQ(Views(w), before);
        Menu(w, "ViewFeatureIDResult");
        Menu(w, "Exit");
    });
    EXPECT_EQ(MainDisplay(), before[1]);
}

TEST_F(PerceptronWindow, AFileWrittenInTheOlderLayoutLoadsAndScans) {
    const std::string older = std::string(KORVI_SOURCE_DIR) + "/fuzz/corpus/pams_file/older_nucleotide.PAMS";
    Perceptron([&](frmPerceptron& w) {
        ui_.answerFile(older);
        Menu(w, "FileLoadPrevious");
        Menu(w, "ViewTargetSeq");
        EXPECT_NE(Shown(w).find("t1"), std::string::npos) << Shown(w);
        Menu(w, "ViewTrainingSeq");
        EXPECT_NE(Shown(w).find("ACGT"), std::string::npos) << Shown(w);
        Apply(w, 2, 0);
        EXPECT_EQ(Shown(w).rfind("Results from scanning the complementary sequences", 0), 0u) << Shown(w);
        Menu(w, "Exit");
    });
    EXPECT_EQ(MainDisplay().rfind("Results from scanning", 0), 0u);
}

TEST_F(PerceptronWindow, CancelAndFailuresLeaveTheWorkspaceAndTheDisplay) {
    const std::string bad = folder_ / "bad.fas";
    test::WriteWholeFile(bad, ">a\nACGT\n>b\nACG\n");
    Perceptron([&](frmPerceptron& w) {
        OpenTraining(w, "optReshuffleNegative");
        Train(w, 0);
        const PerceptronWorkspace kept = frmPerceptron::Workspace();
        const std::string shown = Shown(w);
        Answer<frmInputTrainingData>(w, "PerceptronOpenTraining", [](frmInputTrainingData& d) { Push(d, "cmdCancel"); });
        Answer<frmTrainPerceptron>(w, "PerceptronTrain", [](frmTrainPerceptron& d) { d.close(); });
        ui_.answerMessage(MsgResult::OK);
        Answer<frmInputTrainingData>(w, "PerceptronOpenTraining", [&](frmInputTrainingData& d) {
            Type(d, "txtPositive", bad);
            Push(d, "cmdRun");
        });
        EXPECT_EQ(ui_.messages.back().title, "Error in input!!!");
        ui_.answerMessage(MsgResult::OK);
        Answer<frmTrainPerceptron>(w, "PerceptronTrain", [](frmTrainPerceptron& d) {
            Choose(d, "optSiteDependence");
            Type(d, "txtSiteDependence", "8");
            Push(d, "cmdRun");
        });
        EXPECT_EQ(ui_.messages.back().text, "The step size must be shorter than the training sequences (8 residues).");
        ui_.answerMessage(MsgResult::OK);
        Menu(w, "PerceptronApply");
        EXPECT_EQ(ui_.messages.back().text, "You need to read in target sequence(s) first.");
        for (const char* entry : {"PerceptronOpenTarget", "FileLoadPrevious", "FileSaveResult", "FileSaveDisplay"}) {
            ui_.answerFile("");
            Menu(w, entry);
        }
        // A file that cannot be read is no file without sequences: the
        // platform's error names it, with Retry.
        ui_.answerFile(bad + ".missing");
        ui_.answerMessage(MsgResult::Abort);
        Menu(w, "PerceptronOpenTarget");
        EXPECT_EQ(ui_.messages.back().text, "File not found\r\n\r\nFile: " + bad + ".missing");
        EXPECT_EQ(ui_.messages.back().buttons, MsgButtons::AbortRetryIgnore);
        ui_.answerFile(pos_);
        ui_.answerMessage(MsgResult::OK);
        Menu(w, "FileLoadPrevious");
        EXPECT_EQ(ui_.messages.back().text.rfind("The file " + pos_ + " is not a saved perceptron workspace", 0), 0u);
        EXPECT_EQ(frmPerceptron::Workspace(), kept);
        EXPECT_EQ(Shown(w), shown);

        // Cancelling the scan options shows the last scan report again.
        ui_.answerFile(targets_);
        Menu(w, "PerceptronOpenTarget");
        Answer<frmFeatureIDOption>(w, "PerceptronApply", [](frmFeatureIDOption& d) { Push(d, "cmdCancel"); });
        EXPECT_EQ(Shown(w), "");
    });
    EXPECT_EQ(MainDisplay(), "before");
}

}  // namespace perceptron_window_test
}  // namespace korvi::motifs

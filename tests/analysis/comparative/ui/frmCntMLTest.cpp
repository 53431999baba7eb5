// File > "Open other molecular data file" with allele frequencies and
// continuous characters on the main window: the option windows, plain,
// bootstrap and jackknife runs, user trees, refusals and Cancel.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include "analysis/comparative/ui/frmAlleleFreqOpt.h"
#include "analysis/comparative/ui/frmCntML.h"
#include "app/frmStart.h"
#include "foundation/Random.h"
#include "seqio/buffer/ui/frmMiscFile.h"
#include "support/QtApp.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"

namespace korvi::analysis::comparative {
namespace {

// Runs the command from the main window down through its nested windows and reads the outcome from
// the display and from the scripted host, which supplies the file names and message box answers
// and records the messages and trees. Each window's handler is registered before the click that
// opens it, and the answers are queued before they are asked for. A few checks call the reading
// functions or the options window directly. In this table, loci of 2, 3 and 2 alleles take 1 + 2 +
// 1 = 4 values per species, one fewer than the alleles of each locus.
const std::string kAlleles =
    "5 3\n2 3 2\nAlpha 0.90 0.80 0.10 0.56\nBeta 0.72 0.54 0.30 0.20\nGamma 0.38 0.10 0.05 0.98\n"
    "Delta 0.42 0.40 0.43 0.97\nEpsilon 0.10 0.30 0.70 0.62\n";
// The same values as four continuous characters, followed by two user trees. The runs without user
// trees are given this file as well, so they must cope with the trees at its end.
const std::string kContinuous = "5 4\nAlpha 0.9 0.8 0.1 0.56\nBeta 0.72 0.54 0.3 0.2\nGamma 0.38 0.1 0.05 0.98\n"
                                "Delta 0.42 0.4 0.43 0.97\nEpsilon 0.1 0.3 0.7 0.62\n"
                                "2\n(Alpha,(Beta,(Gamma,(Delta,Epsilon))));\n((Alpha,Beta),(Epsilon,(Delta,Gamma)));\n";

// Gives each test its own main window, scripted host and folder with both tables, so answers and
// messages do not pass from one test to the next.
class ContMLWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs the application object before the first widget is built.
        test::EnsureQApplication();
        // The generator is shared by the whole process; seeding it here keeps a test's draws
        // independent of the tests that ran before.
        Random::global().seed(23);
        window = std::make_unique<app::frmStart>();
        // A marker text: a test that still finds it knows that the command wrote nothing to the
        // display.
        window->RichTextBox1()->setPlainText("before");
        test::WriteWholeFile(dir / "alleles.txt", kAlleles);
        test::WriteWholeFile(dir / "continuous.txt", kContinuous);
    }
    std::string Display() const { return window->RichTextBox1()->toPlainText().toStdString(); }
    // Chooses the kind and the file; `drive` works the likelihood window.
    void Open(int kind, const std::string& file, const std::function<void(frmCntML&)>& drive,
              const std::function<void(frmAlleleFreqOpt&)>& options = {}) {
        ui.answerFile(dir / file);
        // With options given, the allele window comes first and drive is not used at all; the
        // options handler must then register its own handler for the likelihood window.
        test::WhenShown<seqio::frmMiscFile>([kind, options, drive](seqio::frmMiscFile& w) {
            test::Click(w, QString("optMiscFile%1").arg(kind));
            if (options) test::WhenShown<frmAlleleFreqOpt>(options);
            else test::WhenShown<frmCntML>(drive);
            // This click opens the next window, so the registration above has to come first.
            test::Click(w, "cmdOK");
        });
        // The tests read their results straight after this call, and their handlers capture locals
        // by reference, so the windows must be finished when it returns.
        window->runCommand("FileOpenOther");
    }

    // The order matters: use refers to ui and so follows it, and as members are destroyed in
    // reverse, the main window goes first, while the host is still in place.
    test::ScriptedHost ui;
    test::UseHost use{ui};
    test::TempFolder dir;
    std::unique_ptr<app::frmStart> window;
};

TEST_F(ContMLWindow, AlleleFrequenciesByLikelihood) {
    // Starts false so that the test fails if the likelihood window never opens.
    bool modeShown = false;
    const auto run = [&](frmCntML& w) {
        // With allele data the continuous mode cannot be chosen, while the allele mode is both set
        // and enabled.
        modeShown = test::Control<QRadioButton>(w, "optContchar0")->isChecked() &&
                    test::Control<QRadioButton>(w, "optContchar0")->isEnabled() &&
                    !test::Control<QRadioButton>(w, "optContchar1")->isEnabled();
        EXPECT_EQ(test::Control<QComboBox>(w, "cboOutGroup")->count(), 5);
        test::Click(w, "cmdGo");
    };
    // The empty drive is never called here: run is registered inside this handler, just before the
    // click on cmdDone that leads on to the likelihood window.
    Open(0, "alleles.txt", {}, [&](frmAlleleFreqOpt& w) {
        test::Click(w, "optMethod1");
        test::WhenShown<frmCntML>(run);
        test::Click(w, "cmdDone");
    });
    EXPECT_TRUE(modeShown);
    const std::string shown = Display();
    // rfind with position 0 can match only at the start, so this is a test of the prefix.
    EXPECT_EQ(shown.rfind("5 3\n2 3 2\nAlpha", 0), 0u) << shown;  // the file first, then the report
    EXPECT_NE(shown.find("Distribution of Alleles:  2 3 2"), std::string::npos) << shown;
    EXPECT_NE(shown.find("The maximum likelihood tree is :\n("), std::string::npos) << shown;
    ASSERT_EQ(ui.trees.size(), 1u);
}

TEST_F(ContMLWindow, ContinuousRunsWithOptions) {
    // A jackknife with an outgroup.
    Open(1, "continuous.txt", [](frmCntML& w) {
        // Choosing the second kind of file arrives here as the continuous mode already set.
        EXPECT_TRUE(test::Control<QRadioButton>(w, "optContchar1")->isChecked());
        test::Click(w, "chkOutGroup");
        test::Control<QComboBox>(w, "cboOutGroup")->setCurrentIndex(2);
        test::Click(w, "chkResample");
        test::Click(w, "optJackKnife");
        test::Control<QLineEdit>(w, "txtNumofDatasets")->setText("3");
        test::Click(w, "cmdGo");
    });
    std::string shown = Display();
    // The combo box counts from 0, so index 2 is the third species, Gamma.
    EXPECT_NE(shown.find("Outgroup: Gamma\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Resampling method: Jackknife. 3 sets of data generated."), std::string::npos) << shown;
    EXPECT_NE(shown.find("Majority-rule consensus tree from 3 data sets."), std::string::npos);

    // User trees with their lengths fitted: the two tables, no tree.
    ui.trees.clear();
    // The second run uses the same main window but a new option window, so the outgroup and
    // resampling chosen above must not carry over. The host does keep its trees between runs,
    // which is why they are cleared first.
    Open(1, "continuous.txt", [](frmCntML& w) {
        test::Click(w, "optUsertree1");
        EXPECT_FALSE(test::Control<QCheckBox>(w, "chkRandum")->isEnabled());
        test::Click(w, "cmdGo");
    });
    shown = Display();
    EXPECT_NE(shown.find("Outgroup: Alpha\n"), std::string::npos) << shown;  // the box cleared: species 1
    EXPECT_NE(shown.find("Student-Newman-Keuls"), std::string::npos) << shown;
    EXPECT_TRUE(ui.trees.empty());
}

TEST_F(ContMLWindow, CancelAndRefusalsLeaveTheDisplay) {
    // The handler presses nothing but Cancel, so the marker text must survive.
    Open(1, "continuous.txt", [](frmCntML& w) { test::Click(w, "cmdCancel"); });
    EXPECT_EQ(Display(), "before");

    // User trees with resampling: the error box, the window stays with Run
    // disabled until Cancel.
    bool runDisabled = false;
    // The answer is queued before the run, because the error box appears during the click on
    // cmdGo.
    ui.answerMessage(MsgResult::OK);
    Open(1, "continuous.txt", [&](frmCntML& w) {
        test::Click(w, "optUsertree1");
        test::Click(w, "chkResample");
        test::Click(w, "cmdGo");
        // Read inside the handler, between the refusal and Cancel; after Cancel the window would
        // no longer be visible.
        runDisabled = w.isVisible() && !test::Control<QPushButton>(w, "cmdGo")->isEnabled();
        test::Click(w, "cmdCancel");
    });
    EXPECT_TRUE(runDisabled);
    EXPECT_EQ(Display(), "before");
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_NE(ui.messages.back().text.find("User trees cannot be combined with resampling."), std::string::npos)
        << ui.messages.back().text;

    // A table whose first values line holds fewer than three values never
    // shows the window.
    test::WriteWholeFile(dir / "one.txt", "a b\n1 2\n3 4\n");
    ui.answerFile(dir / "one.txt");
    // Registered by hand because Open would also wait for the likelihood window, which this file
    // never reaches.
    test::WhenShown<seqio::frmMiscFile>([](seqio::frmMiscFile& w) {
        test::Click(w, "optMiscFile1");
        test::Click(w, "cmdOK");
    });
    window->runCommand("FileOpenOther");
    // This refusal is written to the display in place of the marker, not left to a message box in
    // the likelihood window.
    EXPECT_EQ(Display(), "Data file should contain at least two continuous variables.");
}

TEST_F(ContMLWindow, AValueThatIsNotAFiniteNumberIsRefusedWhereItStands) {
    const std::string data = KORVI_TEST_DATA "/nonfinite/";
    // Each sentence is the start of the expected message, up to the species name. It holds the
    // full path, so the same data prefix goes into the file name and the expected text.
    const struct {
        const char* file;
        std::string sentence;
    } cases[] = {
        {"cntml-nan-inf-values.txt", "Line 2 of " + data + "cntml-nan-inf-values.txt: the value \"nan\" of species Aa"},
        {"cntml-text-value.txt", "Line 2 of " + data + "cntml-text-value.txt: the value \"abc\" of species Aa"},
        {"cntml-overflow-value.txt", "Line 2 of " + data + "cntml-overflow-value.txt: the value \"1e999\" of species Aa"},
        // Fields that only start with a number.
        {"cntml-08-comma.txt", "Line 2 of " + data + "cntml-08-comma.txt: the value \"0,2\" of species Aa"},
        {"cntml-09-trail.txt", "Line 2 of " + data + "cntml-09-trail.txt: the value \"0.2x\" of species Aa"},
        {"cntml-10-hex.txt", "Line 2 of " + data + "cntml-10-hex.txt: the value \"0x1A\" of species Aa"},
        {"cntml-11-twodots.txt", "Line 2 of " + data + "cntml-11-twodots.txt: the value \"0.2.5\" of species Aa"},
    };
    // Every case is a whole run of the command. The messages are cleared each time so that exactly
    // one box can be asserted for each file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ui.messages.clear();
        ui.answerFile(data + c.file);
        ui.answerMessage(MsgResult::OK);
        // Declared inside the loop, so a case in which the likelihood window never opens cannot
        // inherit true from the one before.
        bool stayed = false;
        test::WhenShown<seqio::frmMiscFile>([&](seqio::frmMiscFile& w) {
            test::Click(w, "optMiscFile1");
            test::WhenShown<frmCntML>([&](frmCntML& cntml) {
                // The file is accepted when it is opened and the bad value is refused only on Run,
                // with the window staying for Cancel.
                test::Click(cntml, "cmdGo");
                stayed = cntml.isVisible();
                test::Click(cntml, "cmdCancel");
            });
            test::Click(w, "cmdOK");
        });
        window->runCommand("FileOpenOther");
        EXPECT_TRUE(stayed);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].buttons, MsgButtons::OK);
        EXPECT_EQ(ui.messages[0].text.rfind(c.sentence, 0), 0u) << ui.messages[0].text;
        EXPECT_NE(ui.messages[0].text.find("is not a finite number."), std::string::npos) << ui.messages[0].text;
        EXPECT_EQ(Display(), "before");
    }
    // The values after the first refused one: inf and -nan are refused as well.
    for (const char* value : {"-nan", "inf", "abc", "1e999"}) {
        std::string text = std::string("2 1\nAa 1\nBb ") + value + "\n";
        CntMLData read;
        std::string message;
        // Reading the text succeeds even with the bad value; the error is raised by
        // PrepareCntMLData, after the names have been read. The text is passed in directly, and
        // x.txt is only the name the message quotes.
        ASSERT_TRUE(ReadCntMLText(text, read, message, "x.txt"));
        ReadSpeciesNames(read, 1);
        ContMLParam param;
        param.iContChar = 1;
        const CaughtError e = test::Raised([&] { PrepareCntMLData(read, param); });
        EXPECT_EQ(e.description, "Line 3 of x.txt: the value \"" + std::string(value) +
                                     "\" of species Bb is not a finite number.");
    }
}

TEST_F(ContMLWindow, AVeryLongNameIsListedCut) {
    // Qt lays out a list item's whole text: a name of millions of letters
    // took seconds and hundreds of megabytes to show.
    test::WriteWholeFile(dir / "long.txt", "4 1\n" + std::string(2'000'000, 'X') + " 1\nB 2\nC 3\nD 4\n");
    // Filled inside the handler, as the combo box belongs to a window that is closed by the end of
    // Open.
    QStringList listed;
    Open(1, "long.txt", [&](frmCntML& w) {
        const QComboBox* box = test::Control<QComboBox>(w, "cboOutGroup");
        for (int i = 0; i < box->count(); ++i) listed << box->itemText(i);
        test::Click(w, "cmdCancel");
    });
    // The long name keeps its first 40 letters and gains three dots; the short ones are listed
    // whole.
    EXPECT_EQ(listed, QStringList({QString(40, 'X') + "...", "B", "C", "D"}));
}

// The number of data sets is read whole, from 1 to 100000: anything else is
// refused quoting it, and nothing runs.
TEST_F(ContMLWindow, TheNumberOfDataSetsIsReadWhole) {
    // The first six are not whole numbers when read to their end, though several begin with one,
    // as 1.5abc and 1 000 do. The last two lie just outside the range, at 0 and 100001.
    for (const std::string typed : {"0,2", "nan", "0x1A", "1.5abc", "1 000", "2.5", "0", "100001"}) {
        ui.answerMessage(MsgResult::OK);
        Open(1, "continuous.txt", [&](frmCntML& w) {
            test::Click(w, "chkResample");
            test::Control<QLineEdit>(w, "txtNumofDatasets")->setText(QString::fromStdString(typed));
            test::Click(w, "cmdGo");
            // The refusal leaves the window open, so Cancel is what ends the command.
            test::Click(w, "cmdCancel");
        });
        EXPECT_NE(ui.messages.back().text.find("\"Number of data sets\" holds \"" + typed + "\""), std::string::npos)
            << ui.messages.back().text;
        EXPECT_EQ(Display(), "before");
    }
    // The loop above left a message for every text; the count of two below needs an empty list.
    ui.messages.clear();
    std::int32_t replicates = 0;
    bool distance = false;
    std::int16_t method = 0, boot = 0;
    std::uint8_t what = 0;
    // One answer for each of the two refused texts.
    ui.answerMessage(MsgResult::OK);
    ui.answerMessage(MsgResult::OK);
    test::WhenShown<frmAlleleFreqOpt>([](frmAlleleFreqOpt& w) {
        test::Click(w, "chkResample");
        for (const char* typed : {"nan", "1.5abc"}) {
            test::Control<QLineEdit>(w, "txtNumofDatasets")->setText(typed);
            test::Click(w, "cmdDone");
            EXPECT_TRUE(w.isVisible()) << typed;
        }
        // A leading blank is allowed: this reads as 7 and closes the window.
        test::Control<QLineEdit>(w, "txtNumofDatasets")->setText(" 7");
        test::Click(w, "cmdDone");
    });
    // Called without the main window; the results come back through the reference arguments. The 4
    // is the number of loci, enough for resampling to be offered.
    EXPECT_TRUE(frmAlleleFreqOpt::GetAlleleFreqParam(distance, method, replicates, boot, 4, what));
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_NE(ui.messages[1].text.find("\"Number of data sets\" holds \"1.5abc\""), std::string::npos);
    EXPECT_EQ(replicates, 7);
}

TEST_F(ContMLWindow, AlleleOptionsWithOneLocus) {
    // The starting values differ from all the expected ones, so each check below shows that the
    // call really wrote its result.
    bool distance = false;
    std::int16_t method = -1, boot = 0;
    std::int32_t replicates = -1;
    std::uint8_t what = 0;
    ui.answerMessage(MsgResult::OK);
    test::WhenShown<frmAlleleFreqOpt>([](frmAlleleFreqOpt& w) {
        test::Click(w, "chkResample");
        // With one locus the click brings up a message and the box does not stay ticked.
        EXPECT_FALSE(test::Control<QCheckBox>(w, "chkResample")->isChecked());
        test::Click(w, "optWhatToDo1");
        test::Control<QComboBox>(w, "cboGenDist")->setCurrentIndex(3);
        test::Click(w, "cmdDone");
    });
    // The single locus passed here is what makes resampling impossible.
    EXPECT_TRUE(frmAlleleFreqOpt::GetAlleleFreqParam(distance, method, replicates, boot, 1, what));
    EXPECT_EQ(ui.messages.back().text, "There is only one locus in the input data file. Bootstrapping and jackknifing "
                                       "requires at least two loci.");
    EXPECT_TRUE(distance);
    EXPECT_EQ(method, 3);
    // Without resampling the number of data sets comes back as 0, while boot is still set to 1.
    EXPECT_EQ(replicates, 0);
    EXPECT_EQ(boot, 1);
    // The second choice, optWhatToDo1, comes back as 2, so the value is not the number in the
    // button's name.
    EXPECT_EQ(what, 2);
    test::WhenShown<frmAlleleFreqOpt>([](frmAlleleFreqOpt& w) { test::Click(w, "cmdCancel"); });
    // Cancel is told by the false result alone; the reference arguments are not checked after it.
    EXPECT_FALSE(frmAlleleFreqOpt::GetAlleleFreqParam(distance, method, replicates, boot, 4, what));
}

}  // namespace
}  // namespace korvi::analysis::comparative

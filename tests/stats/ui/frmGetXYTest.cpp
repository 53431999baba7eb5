// The X/Y column dialog: the plain and the LOWESS form, the checks of Run,
// the file choice, and what GetParam hands back.

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "foundation/ui/QtText.h"
#include "stats/ui/frmGetXY.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/ui/WindowDriving.h"

namespace korvi::stats {
namespace {

// Drives the X/Y column dialog as a user would and checks what it accepts, refuses and returns.
// The constructor argument picks the form: 0 for the plain one, 1 for the one with the LOWESS
// settings. Tests fill fields by object name and click Run, then read accepted() and choice(), or
// the reference arguments of GetParam when the dialog runs modally. Any reply to a message or file
// dialog is queued in the scripted host before the click that asks for it.
class GetXYDialog : public ::testing::Test {
protected:
    void SetUp() override { test::EnsureQApplication(); }
    static void Type(QWidget& dialog, const char* field, const char* text) {
        dialog.findChild<QLineEdit*>(field)->setText(text);
    }
    static void Click(QWidget& dialog, const char* button) {
        QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
    }
    test::ScriptedHost ui;
    test::UseHost use{ui};
};

// Blanks around an entry are dropped and any spelling of a whole number will do: "+.2e1" is read
// as 2. The text in txtF would be refused in the LOWESS form but must not matter here.
TEST_F(GetXYDialog, PlainFormReadsTheColumnsWhole) {
    frmGetXY dialog(0);
    dialog.show();
    EXPECT_TRUE(dialog.findChild<QGroupBox*>("frLowess")->isHidden());
    EXPECT_EQ(dialog.windowTitle(), "Get X and Y");
    Type(dialog, "txtFile", "  /data/x.txt ");
    Type(dialog, "txtXInd", " 7");
    Type(dialog, "txtYInd", "+.2e1");
    Type(dialog, "txtF", "not looked at");
    Click(dialog, "cmdRun");
    ASSERT_TRUE(dialog.accepted());
    EXPECT_EQ(dialog.choice().sFile, "/data/x.txt");
    EXPECT_EQ(dialog.choice().XInd, 7);
    EXPECT_EQ(dialog.choice().YInd, 2);
    // What is not one column number is refused quoting it, and Run does not close.
    for (const char* field : {"txtXInd", "txtYInd"}) {
        // The texts fail for different reasons: "2.5" is a number but not whole, "0" is whole but
        // below the first column, and "1.5abc" and "1 000" start with a number but go on after it.
        for (const char* typed : {"1, 2", "2.5", "0,2", "nan", "0x1A", "1.5abc", "1 000", "0"}) {
            frmGetXY refused(0);
            // Both columns get a good value first and one is then overwritten, so only the field
            // under test can cause the refusal.
            Type(refused, "txtXInd", "2");
            Type(refused, "txtYInd", "3");
            Type(refused, field, typed);
            ui.answerMessage(MsgResult::OK);
            Click(refused, "cmdRun");
            EXPECT_FALSE(refused.accepted()) << typed;
            // Wrapping one side in std::string compares the characters; two const char* would
            // compare addresses.
            const std::string caption = field == std::string("txtXInd") ? "X at column" : "Y at column";
            EXPECT_NE(ui.messages.back().text.find("\"" + caption + "\" holds \"" + typed + "\""), std::string::npos)
                << ui.messages.back().text;
        }
    }
}

// 0.01 and 0.99 are accepted, so the range of F includes its ends, while 0.009 and 0.991 fall just
// outside. Text that is no number at all gets a shorter message for F, but the same message as an
// out-of-range value for the steps.
TEST_F(GetXYDialog, LowessFormChecksFAndTheSteps) {
    struct Case {
        const char* F;
        const char* steps;
        std::string message;  // "" when Run accepts
    };
    const std::string F = "which is not a number from 0.01 to 0.99.";
    const std::string steps = "which is not a whole number from 0 to 2147483647.";
    const std::vector<Case> cases{
        {"0.009", "2", "The box \"Smoothing (F)\" holds \"0.009\", " + F},
        {"0.991", "2", "The box \"Smoothing (F)\" holds \"0.991\", " + F},
        {"abc", "2", "The box \"Smoothing (F)\" holds \"abc\", which is not a number."},
        {"0.5", "-1", "The box \"Num. step\" holds \"-1\", " + steps},
        {"0.5", "two", "The box \"Num. step\" holds \"two\", " + steps},
        {"0.5", "2.5", "The box \"Num. step\" holds \"2.5\", " + steps},
        {"0.5", "1.5abc", "The box \"Num. step\" holds \"1.5abc\", " + steps},
        {"0.01", "2", ""},
        {"0.99", "3", ""},
    };
    for (const Case& c : cases) {
        // The file and column fields keep the values the dialog opens with, which pass the checks,
        // so only F and the steps decide the outcome.
        frmGetXY dialog(1);
        Type(dialog, "txtF", c.F);
        Type(dialog, "txtNumStep", c.steps);
        // An accepted case is expected to show no box, so no answer is queued for it.
        if (!c.message.empty()) ui.answerMessage(MsgResult::OK);
        Click(dialog, "cmdRun");
        EXPECT_EQ(dialog.accepted(), c.message.empty()) << c.F << " " << c.steps;
        if (!c.message.empty()) {
            EXPECT_EQ(ui.messages.back().text, c.message);
        }
    }
    // Zero steps ask first; No keeps the dialog open, Yes accepts.
    frmGetXY dialog(1);
    Type(dialog, "txtNumStep", "0");
    // Option2 is the choice that makes bLinear false; the dialog opens with it true.
    dialog.findChild<QRadioButton*>("Option2")->setChecked(true);
    ui.answerMessage(MsgResult::No);
    Click(dialog, "cmdRun");
    EXPECT_FALSE(dialog.accepted());
    ui.answerMessage(MsgResult::Yes);
    // The second click works on the same dialog and the same entries, which shows that No lost
    // nothing.
    Click(dialog, "cmdRun");
    ASSERT_TRUE(dialog.accepted());
    EXPECT_EQ(ui.messages.back().text, "If 'Num. step' = 0 then nonrobust result will be returned. Proceed?");
    EXPECT_EQ(ui.messages.back().buttons, MsgButtons::YesNo);
    EXPECT_EQ(dialog.choice().NumStep, 0);
    // txtF was not touched, so this is the value the form opens with.
    EXPECT_DOUBLE_EQ(dialog.choice().F, 0.25);
    EXPECT_FALSE(dialog.choice().bLinear);
}

TEST_F(GetXYDialog, BrowseFillsOrEmptiesTheFile) {
    frmGetXY dialog(0);
    ui.answerFile("/tmp/chosen.txt");
    Click(dialog, "cmdBrowseFile");
    EXPECT_EQ(dialog.findChild<QLineEdit*>("txtFile")->text(), "/tmp/chosen.txt");
    EXPECT_EQ(ui.fileDialogs.at(0).request.title, "Open file");
    // An empty answer clears the field here, unlike Browse in the statistics window, which keeps
    // its earlier file.
    ui.answerFile("");
    Click(dialog, "cmdBrowseFile");
    EXPECT_EQ(dialog.findChild<QLineEdit*>("txtFile")->text(), "");
}

// Presses `button` in the modal dialog as soon as it shows.
void PressWhenShown(const char* button) {
    // The lambda runs after this function has returned and holds only the pointer, so the name
    // must outlive the call; the callers pass string literals.
    test::WhenShown<frmGetXY>(
        [button](frmGetXY& dialog) { QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton); });
}

// The starting values differ from what the dialog opens with, so any write shows up.
TEST_F(GetXYDialog, GetParamWritesOnlyWhenRunCloses) {
    std::string file = "before";
    int x = -1, y = -1, steps = 7;
    double F = 0.7;
    bool linear = false;
    // Arranged before GetParam, which does not return until the modal dialog closes. Each call
    // needs its own press.
    PressWhenShown("cmdCancel");
    EXPECT_FALSE(frmGetXY::GetParam(file, x, y, 1, F, steps, linear));
    EXPECT_EQ(file, "before");
    EXPECT_EQ(x, -1);
    PressWhenShown("cmdRun");
    EXPECT_TRUE(frmGetXY::GetParam(file, x, y, 0, F, steps, linear));
    // The dialog opened with its own file and columns, not with the "before" and -1 passed in.
    EXPECT_EQ(file, "c:\\Program Files\\KORVI\\LowessSample.txt");
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 3);
    EXPECT_EQ(F, 0.7);  // the plain form leaves the LOWESS choices alone
    EXPECT_EQ(steps, 7);
    PressWhenShown("cmdRun");
    // Now the LOWESS choices are written as well: 0.7, 7 and false become 0.25, 2 and true.
    EXPECT_TRUE(frmGetXY::GetParam(file, x, y, 1, F, steps, linear));
    EXPECT_EQ(F, 0.25);
    EXPECT_EQ(steps, 2);
    EXPECT_TRUE(linear);
}

}  // namespace
}  // namespace korvi::stats

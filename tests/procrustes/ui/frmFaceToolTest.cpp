// The landmark options window: its controls and initial values, the sample
// layout that follows the layout options, and what GetFaceToolParam returns
// after Run, No, Cancel and the close box.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

#include "procrustes/ui/frmFaceTool.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/ui/WindowDriving.h"

namespace korvi::procrustes {
namespace {

using test::ScriptedHost;
using test::UseHost;

// Drives the landmark options window through its child widgets, which are looked up by type and
// object name, and compares what it shows and returns. Some tests build the window directly and
// click its controls; the others go through GetFaceToolParam, where the clicks must be registered
// before the call that shows the window. The scripted host answers message boxes and records them,
// so answers are queued ahead of the click that raises the box. A lookup that finds nothing adds a
// test failure and still returns null.
template <class T>
T* Control(QWidget& window, const char* name) {
    T* control = window.findChild<T*>(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
}

std::string LabelText(frmFaceTool& window) {
    return Control<QLabel>(window, "lblInfo")->text().toStdString();
}

// SampleLayoutText ends its lines with CR LF while the label holds LF alone, so expected text goes
// through here before the two are compared: "X,Y\r\n" becomes "X,Y\n".
std::string WithoutCr(std::string text) {
    std::erase(text, '\r');
    return text;
}

// Runs GetFaceToolParam and lets `drive` work the window while it is shown.
bool ShowAndDrive(FaceToolParam& param, const std::function<void(frmFaceTool&)>& drive) {
    // The driver has to be registered first, because GetFaceToolParam returns only after the
    // window is left, and by then there is nothing to click.
    test::WhenShown<frmFaceTool>(drive);
    return frmFaceTool::GetFaceToolParam(param);
}

class FaceToolTest : public ::testing::Test {
protected:
    // Qt needs a QApplication before the first widget is built, and the test bodies build theirs
    // after SetUp.
    void SetUp() override { test::EnsureQApplication(); }
    ScriptedHost ui;
    // Must stay below `ui`: members are built in declaration order and destroyed in reverse, so
    // the host exists for as long as UseHost refers to it.
    UseHost use{ui};
};

TEST_F(FaceToolTest, ControlsStartFromTheirInitialValues) {
    frmFaceTool window;
    EXPECT_EQ(window.windowTitle().toStdString(), "Genealogical relationship from facial configuration");
    // Object name, caption and initial state of each check box; only the comma box starts clear.
    const std::vector<std::tuple<const char*, const char*, bool>> boxes = {
        {"chkOutTree", "Output tree", true},
        {"chkOutMat", "Output pairwise matched matrix (may take much space if you have many people)", true},
        {"chkHasColID", "Label in first row", true},
        {"chkHasRowID", "Label in first column", true},
        {"chkCommaDelimited", "Comma-delimited", false},
    };
    for (const auto& [name, caption, checked] : boxes) {
        auto* box = Control<QCheckBox>(window, name);
        // Control records a missing box but returns null, so the test has to stop here before the
        // pointer is used.
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text().toStdString(), caption);
        EXPECT_EQ(box->isChecked(), checked) << name;
    }
    EXPECT_TRUE(Control<QRadioButton>(window, "opt2D")->isChecked());
    EXPECT_EQ(Control<QRadioButton>(window, "opt3D")->text().toStdString(), "3D data (x, y, z)");
    EXPECT_EQ(Control<QPushButton>(window, "cmdRun")->text().toStdString(), "Run");
    EXPECT_EQ(Control<QPushButton>(window, "cmdCancel")->text().toStdString(), "Cancel");
    EXPECT_TRUE(window.findChild<QWidget*>("frOption"));
    // The initial state is a header row, an ID column, no commas and two coordinates, which gives
    // three columns separated by blanks.
    EXPECT_EQ(LabelText(window),
              "FeatureID       X       Y\nID_1_Here 1234.56 2345.67\nID_2_Here 1234.56 2345.67\n"
              "......... ....... .......\n\nAll files should have the same number of rows\n"
              "All IDs should have NO embedded space, e.g., 'This ID is bad', but 'This_ID_is_OK'\n");
}

// The four flags are, in order, comma-delimited, two-dimensional, header row and ID column. So
// true, false, true, false gives "X,Y,Z" over rows of three numbers with no ID in front.
TEST(SampleLayoutText, FollowsTheLayoutOptions) {
    const std::string rows = "\r\nAll files should have the same number of rows\r\n";
    const std::string ids = "All IDs should have NO embedded space, e.g., 'This ID is bad', but 'This_ID_is_OK'\r\n";
    EXPECT_EQ(SampleLayoutText(true, false, true, false),
              "X,Y,Z\r\n1234.56,2345.67,3456.78\r\n1234.56,2345.67,3456.78\r\n.......,.......,.......\r\n" + rows +
                  ids);
    // The note about blanks inside IDs is dropped when both label flags are off. Either flag alone
    // brings it in: the header row does so in the case above, the ID column in the last case.
    EXPECT_EQ(SampleLayoutText(false, true, false, false),
              "1234.56 2345.67\r\n1234.56 2345.67\r\n....... .......\r\n" + rows);
    EXPECT_EQ(SampleLayoutText(true, true, true, true),
              "FeatureID,X,Y\r\nID_1_Here,1234.56,2345.67\r\nID_2_Here,1234.56,2345.67\r\n.........,.......,.......\r\n" +
                  rows + ids);
    // Without commas the letters are padded to end under the seven-character numbers: seven blanks
    // stand before each letter, one as the separator and six as padding. With commas there is no
    // padding.
    EXPECT_EQ(SampleLayoutText(false, false, true, true),
              "FeatureID       X       Y       Z\r\nID_1_Here 1234.56 2345.67 3456.78\r\n"
              "ID_2_Here 1234.56 2345.67 3456.78\r\n......... ....... ....... .......\r\n" + rows + ids);
    EXPECT_EQ(SampleLayoutText(false, true, false, true),
              "ID_1_Here 1234.56 2345.67\r\nID_2_Here 1234.56 2345.67\r\n......... ....... .......\r\n" + rows + ids);
}

TEST_F(FaceToolTest, SampleFollowsClicksButNotTheOutputBoxes) {
    frmFaceTool window;
    Control<QCheckBox>(window, "chkCommaDelimited")->click();
    Control<QRadioButton>(window, "opt3D")->click();
    Control<QCheckBox>(window, "chkHasRowID")->click();
    // Commas on, 3D on and the ID column off, with the header row still on from the start, is the
    // flag set true, false, true, false.
    EXPECT_EQ(LabelText(window), WithoutCr(SampleLayoutText(true, false, true, false)));
    Control<QCheckBox>(window, "chkOutTree")->click();
    Control<QCheckBox>(window, "chkOutMat")->click();
    EXPECT_EQ(LabelText(window), WithoutCr(SampleLayoutText(true, false, true, false)));
    Control<QRadioButton>(window, "opt2D")->click();
    Control<QCheckBox>(window, "chkHasColID")->click();
    // The comma box and the cleared ID column carry over from the earlier clicks, so only the
    // dimension and the header row differ from the last comparison.
    EXPECT_EQ(LabelText(window), WithoutCr(SampleLayoutText(true, true, false, false)));
}

TEST_F(FaceToolTest, RunAfterNoKeepsTheWindowAndYesReturnsTheChoices) {
    // Answers are used in the order queued: the first Run gets No, the second gets Yes.
    ui.answerMessage(MsgResult::No);
    ui.answerMessage(MsgResult::Yes);
    FaceToolParam param;
    param.bOutTree = true;
    const bool ok = ShowAndDrive(param, [&](frmFaceTool& window) {
        Control<QCheckBox>(window, "chkOutTree")->click();
        Control<QRadioButton>(window, "opt3D")->click();
        Control<QCheckBox>(window, "chkCommaDelimited")->click();
        Control<QPushButton>(window, "cmdRun")->click();
        EXPECT_TRUE(window.isVisible());
        // The box was cleared before the refused Run, so finding it still clear shows that No does
        // not reset the controls.
        EXPECT_FALSE(Control<QCheckBox>(window, "chkOutTree")->isChecked());
        // Changed between the two Runs, so the result must come from the controls as they stand at
        // the accepted Run and not from the refused one.
        Control<QCheckBox>(window, "chkHasColID")->click();
        Control<QPushButton>(window, "cmdRun")->click();
        EXPECT_FALSE(window.isVisible());
    });
    ASSERT_TRUE(ok);
    // Fields not set below keep their defaults, which match the controls that were never clicked.
    FaceToolParam expected;
    expected.bOutTree = false;
    expected.bIs2D = false;
    expected.bCommaDelimited = true;
    expected.bHasColID = false;
    EXPECT_EQ(param, expected);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text,
              "The required data format should be similar to what is shown on the dialog box. Is this correct?");
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::None);

    // The next use starts from the initial values again.
    ui.answerMessage(MsgResult::Yes);
    FaceToolParam again;
    again.bOutTree = false;
    ASSERT_TRUE(ShowAndDrive(again, [](frmFaceTool& window) { Control<QPushButton>(window, "cmdRun")->click(); }));
    // The caller passed bOutTree as false but gets the default back, so the window does not take
    // its starting state from the parameter it is given.
    EXPECT_EQ(again, FaceToolParam{});
}

TEST_F(FaceToolTest, CancelAndCloseBoxLeaveTheCallersChoices) {
    FaceToolParam untouched;
    // Both values differ from the defaults, so a result copied from the fresh window would show up
    // in the comparison.
    untouched.bOutMatrix = false;
    untouched.bIs2D = false;
    for (const bool useCloseBox : {false, true}) {
        FaceToolParam param = untouched;
        const bool ok = ShowAndDrive(param, [&](frmFaceTool& window) {
            // One control is changed before leaving, so that there is a choice to throw away.
            Control<QCheckBox>(window, "chkOutTree")->click();
            if (useCloseBox)
                window.close();
            else
                Control<QPushButton>(window, "cmdCancel")->click();
        });
        EXPECT_FALSE(ok);
        EXPECT_EQ(param, untouched);
    }
    // The question about the data format belongs to Run; neither of these ways out asks it.
    EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace korvi::procrustes

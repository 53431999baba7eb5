// The best-model window's alpha under "Variable rates" is read whole: a box
// that holds no one finite number is refused in a plain box naming the box
// and what was typed, and no model is fitted.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTextEdit>

#include <string>

#include "app/frmStart.h"
#include "support/QtApp.h"
#include "support/TempFolder.h"
#include "support/ui/CommandWatchdog.h"
#include "support/ui/MenuRun.h"
#include "support/ui/WindowDriving.h"

namespace korvi::app {
namespace {

using test::CommandWatchdog;

class BestModelAlpha : public ::testing::TestWithParam<const char*> {};

// Each value is typed into the real window under a watchdog, and the case then looks for the
// refusal among the boxes the host recorded.
TEST_P(BestModelAlpha, TypedAlphaNotANumberIsRefusedNamingIt) {
    test::EnsureQApplication();
    test::TempFolder folder;
    test::OwnSettings settings(folder);
    test::WatchedHost ui;
    CommandWatchdog dog;
    frmStart window;
    window.show();
    ui.setSaveFolder(folder.path());
    test::CaseRun run{ui, dog, window, folder, test::FileOf(test::Kind::Nucleotide)};
    test::OpenCaseData(run);
    // A fatal check inside a helper only leaves that helper, so the case has to stop itself here.
    ASSERT_FALSE(HasFatalFailure());
    ui.answerFile("tree", {test::MenuData("woodmouse_unrooted.nwk")});
    dog.drive("frmUserTree", test::ExportTree(false));
    const QString typed = GetParam();
    bool shown = false;
    dog.drive("frmMLBestModel", [&](QWidget& w) {
        // After a refusal the window is still open and the driver can meet it again. It then
        // closes it, as typing the same value once more would only be refused again.
        if (shown) {
            w.close();
            return;
        }
        shown = true;
        test::Click(w, "optUserTree");
        test::Click(w, "chkVarRate");
        test::Control<QLineEdit>(w, "txtAlpha")->setText(typed);
        CommandWatchdog::PressDefault(w);
    });
    const QString before = window.RichTextBox1()->toPlainText();
    window.runCommand("PhylBestNucModel");
    dog.settle();

    ASSERT_TRUE(shown);
    EXPECT_TRUE(ui.problems.empty()) << ui.problems.front();
    bool named = false;
    // Other boxes may come up too; one must hold both "Alpha" and the typed text, and offer only
    // OK.
    for (const MessageBoxRequest& box : ui.messages)
        if (box.text.find("Alpha") != std::string::npos && box.text.find(typed.toStdString()) != std::string::npos) {
            named = true;
            EXPECT_EQ(box.buttons, MsgButtons::OK) << box.text;
        }
    EXPECT_TRUE(named) << "no box names the alpha box and " << typed.toStdString();
    EXPECT_EQ(window.RichTextBox1()->toPlainText(), before) << "a model was fitted";
    test::ClearBufferUndo();
}

// A C-style parser such as strtod would take 0.5 from the first and accept "nan" and the
// hexadecimal "0x1A" (26). The last is a plain number, but negative.
INSTANTIATE_TEST_SUITE_P(Typed, BestModelAlpha, ::testing::Values("0.5abc", "nan", "0x1A", "-0.5"));

}  // namespace
}  // namespace korvi::app

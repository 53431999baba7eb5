// The options window of the bipartition comparison: modes, the file checks
// of OK, and what GetParamRF hands back.

#include "tree/model/ui/frmRobinsonFoulds.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>

#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"

namespace korvi::tree {
namespace {

// The texts start as "untouched" so that a test can tell an output GetParamRF left alone from one
// it set, even to an empty text.
struct Choice {
    bool ok = false;
    std::string fileN = "untouched";
    bool allPairs = false;
    std::string file1 = "untouched";
};

// Runs GetParamRF with `use` working on the shown window.
Choice Ask(const std::function<void(QDialog&)>& use) {
    // Qt needs a QApplication before the first widget is built, so this comes ahead of everything
    // that touches the window.
    test::EnsureQApplication();
    // The steps are handed over before the window is shown: GetParamRF comes back only when the
    // window is closed, so nothing after that call could still work on it.
    test::WhenModal<QDialog>(use);
    Choice choice;
    choice.ok = frmRobinsonFoulds::GetParamRF(choice.fileN, choice.allPairs, choice.file1);
    return choice;
}

// GoogleTest's ASSERT macros work only in functions returning void. A control that is not found is
// therefore reported with EXPECT, and the caller still receives the null pointer.
template <typename T>
T* Find(QDialog& window, const char* name) {
    T* control = window.findChild<T*>(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
}

TEST(RobinsonFouldsWindow, MissingFilesKeepTheWindowOpen) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    // One answer is queued for each of the two refused clicks on OK, before the window opens,
    // because the boxes appear while the steps below are running.
    ui.answerMessage(MsgResult::OK);
    ui.answerMessage(MsgResult::OK);
    const Choice choice = Ask([](QDialog& window) {
        EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Robinson\u2013Foulds distance"));
        // The window opens in the all-pairs mode, where the boxes of the one-against-all mode are
        // disabled.
        EXPECT_FALSE(Find<QLineEdit>(window, "txtTreeFile1")->isEnabled());
        // Nothing has been typed yet, so this click meets the empty name, which has its own
        // message, distinct from that of a file that does not exist.
        QTest::mouseClick(Find<QPushButton>(window, "cmdOK"), Qt::LeftButton);
        EXPECT_TRUE(window.isVisible());
        QTest::mouseClick(Find<QRadioButton>(window, "optOneAndAll"), Qt::LeftButton);
        EXPECT_TRUE(Find<QLineEdit>(window, "txtTreeFileN")->isEnabled());
        Find<QLineEdit>(window, "txtTreeFile1")->setText("/nowhere/one.dnd");
        // Both files are missing, yet just one message follows and it names all.dnd: the file of
        // many trees is checked before the single tree, and the first problem ends the check.
        Find<QLineEdit>(window, "txtTreeFileN")->setText("/nowhere/all.dnd");
        QTest::mouseClick(Find<QPushButton>(window, "cmdOK"), Qt::LeftButton);
        EXPECT_TRUE(window.isVisible());
    });
    // No click on OK was accepted, so the result is false and the file name keeps the value it had
    // before the call.
    EXPECT_FALSE(choice.ok);
    EXPECT_EQ(choice.fileN, "untouched");
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "No tree file is named. Please choose a tree file.");
    EXPECT_EQ(ui.messages[1].text, "The tree file /nowhere/all.dnd does not exist. Please choose an existing file.");
    for (const MessageBoxRequest& box : ui.messages) EXPECT_EQ(box.title, "KORVI") << box.text;
}

TEST(RobinsonFouldsWindow, AcceptedChoicesThenACancelledShowing) {
    test::TempFolder folder;
    // OK looks for the files on disk, so they have to exist before the window is driven.
    test::WriteWholeFile(folder / "all.dnd", "((A,B),C,(D,E));\n");
    test::WriteWholeFile(folder / "one.dnd", "((A,B),C,(D,E));\n");
    test::ScriptedHost ui;
    test::UseHost use(ui);
    const std::string all = folder / "all.dnd";
    const std::string one = folder / "one.dnd";
    Choice choice = Ask([&](QDialog& window) {
        QTest::mouseClick(Find<QRadioButton>(window, "optOneAndAll"), Qt::LeftButton);
        Find<QLineEdit>(window, "txtTreeFile1")->setText(QString::fromStdString(one));
        Find<QLineEdit>(window, "txtTreeFileN")->setText(QString::fromStdString(all));
        // No message is queued in this test, since both files exist and OK should close the window
        // without a box.
        QTest::mouseClick(Find<QPushButton>(window, "cmdOK"), Qt::LeftButton);
    });
    EXPECT_TRUE(choice.ok);
    EXPECT_FALSE(choice.allPairs);
    EXPECT_EQ(choice.fileN, all);
    EXPECT_EQ(choice.file1, one);

    // Each call of Ask starts from a new Choice, so nothing of the accepted showing can leak into
    // the checks of the cancelled one.
    choice = Ask([&](QDialog& window) {
        EXPECT_TRUE(Find<QLineEdit>(window, "txtTreeFileN")->text().isEmpty()) << "a fresh window";
        QTest::mouseClick(Find<QPushButton>(window, "cmdCancel"), Qt::LeftButton);
    });
    EXPECT_FALSE(choice.ok);

    // Back to all pairs after filling the lower boxes: only the top box counts.
    choice = Ask([&](QDialog& window) {
        QTest::mouseClick(Find<QRadioButton>(window, "optOneAndAll"), Qt::LeftButton);
        Find<QLineEdit>(window, "txtTreeFile1")->setText(QString::fromStdString(one));
        // This file does not exist and would be refused in the one-against-all mode. Switching
        // back to all pairs takes the box out of the check, so OK can succeed.
        Find<QLineEdit>(window, "txtTreeFileN")->setText("/nowhere/all.dnd");
        QTest::mouseClick(Find<QRadioButton>(window, "optAllPairwise"), Qt::LeftButton);
        EXPECT_FALSE(Find<QLineEdit>(window, "txtTreeFileN")->isEnabled());
        Find<QLineEdit>(window, "txtTreeFile")->setText(QString::fromStdString(all));
        QTest::mouseClick(Find<QPushButton>(window, "cmdOK"), Qt::LeftButton);
    });
    EXPECT_TRUE(choice.ok);
    EXPECT_TRUE(choice.allPairs);
    EXPECT_EQ(choice.fileN, all);
    // The single tree file has no meaning in the all-pairs mode, so its output is not written,
    // although the box was filled with a valid path.
    EXPECT_EQ(choice.file1, "untouched");
}

TEST(RobinsonFouldsWindow, HelpExplainsBothModes) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    ui.answerMessage(MsgResult::OK);
    Ask([](QDialog& window) { QTest::mouseClick(Find<QPushButton>(window, "cmdHelp"), Qt::LeftButton); });
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Help");
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
    EXPECT_NE(ui.messages[0].text.find("A tree with N OTUs will have (N-3) partitions."), std::string::npos);
    // The expected ending is 50 characters of text plus the carriage return and line feed, hence
    // 52. A change to the sentence needs a new count here.
    EXPECT_EQ(ui.messages[0].text.substr(ui.messages[0].text.size() - 52),
              "The input tree file(s) should be in Newick format.\r\n");
}

}  // namespace
}  // namespace korvi::tree

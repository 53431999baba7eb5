/*
 * Drives the calculator window by simulated key presses and menu actions and compares the text it
 * then shows. A fixture builds a scripted host, the application object and the window in that
 * order, so each test starts from the welcome text. Lines go in through the expression box and
 * Return; answers are read back from the display as plain text, and message boxes from the host's
 * list.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>

#include "calc/cCalc.h"
#include "calc/ui/Calculator.h"
#include "foundation/Host.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"

using korvi::calc::Calculator;

namespace {

class CalculatorTest : public ::testing::Test {
protected:
    void Type(const QString& line) {
        window.txtExpr()->setText(line);
        QTest::keyClick(window.txtExpr(), Qt::Key_Return);
    }
    QString Shown() const { return window.rtfDisplay()->toPlainText(); }
    void Choose(const char* item) { window.findChild<QAction*>(item)->trigger(); }

    korvi::test::ScriptedHost ui;
    korvi::test::UseHost use{ui};
    // Members are built in the order they are declared, and a widget needs a QApplication, so this
    // flag exists only to make that call between the host and the window.
    bool appReady = (korvi::test::EnsureQApplication(), true);  // before the window
    Calculator window;
    // toPlainText ends lines with "\n" alone, so the engine's "\r\n" is replaced before any
    // comparison.
    const QString welcome = QString::fromStdString(korvi::calc::cCalc().InitText()).replace("\r\n", "\n");
};

TEST_F(CalculatorTest, EnterAppendsTheAnswerAndEmptiesTheBox) {
    EXPECT_EQ(Shown(), welcome);
    Type("  9*2+2 ");
    EXPECT_EQ(Shown(), welcome + "\n9*2+2 = 20\n");
    EXPECT_TRUE(window.txtExpr()->text().isEmpty());
    Type("2/0");
    Type("");
    // The empty line adds nothing: the division's message and its line ends are all that follows
    // the first answer.
    EXPECT_EQ(Shown(), welcome + "\n9*2+2 = 20\n\nDivision by zero\n");
}

TEST_F(CalculatorTest, ArrowsRecallEarlierLines) {
    QTest::keyClick(window.txtExpr(), Qt::Key_Up);
    EXPECT_TRUE(window.txtExpr()->text().isEmpty());
    for (const char* line : {"1", "2", "3"}) Type(line);
    QStringList seen;
    // One press more than there are lines: the fourth goes past the oldest, "1", and empties the
    // box.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(window.txtExpr(), Qt::Key_Up);
        seen << window.txtExpr()->text();
    }
    EXPECT_EQ(seen, (QStringList{"3", "2", "1", ""}));
    QTest::keyClick(window.txtExpr(), Qt::Key_Down);
    QTest::keyClick(window.txtExpr(), Qt::Key_Down);
    QTest::keyClick(window.txtExpr(), Qt::Key_Down);
    EXPECT_EQ(window.txtExpr()->text(), "2");
}

TEST_F(CalculatorTest, HelpAndRestoreSwapTheDisplay) {
    Type("a:=5");
    const QString answers = Shown();
    Choose("HelpFun");
    EXPECT_TRUE(Shown().startsWith("square[x]:=x^2\n"));
    EXPECT_EQ(window.rtfDisplay()->textColor(), QColor(0, 0, 255));
    Choose("CalcRes");
    EXPECT_EQ(Shown(), answers);
    Choose("CalcRes");
    EXPECT_TRUE(Shown().startsWith("square[x]:=x^2\n"));

    // A window in which help was never chosen has an empty text to swap in; the second swap brings
    // the welcome back.
    Calculator fresh;
    fresh.findChild<QAction*>("CalcRes")->trigger();
    EXPECT_TRUE(fresh.rtfDisplay()->toPlainText().isEmpty());
    fresh.findChild<QAction*>("CalcRes")->trigger();
    EXPECT_EQ(fresh.rtfDisplay()->toPlainText(), welcome);
}

// An arithmetic fault is the user's line: a plain box says what failed in it
// and the line stays in its box to be mended.
TEST_F(CalculatorTest, ArithmeticFaultIsRefusedInAPlainBoxKeepingTheLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"sqrt[-4]", "The square root of -4 is undefined: it takes numbers of 0 or more."},
        {"20!", "The factorial of 20 is beyond the calculator's whole numbers"},
        {"exp[800]", "A result of the line is beyond the range of a double"},
    };
    for (const auto& [line, sentence] : cases) {
        ui.messages.clear();
        // The answer is queued before typing because the box comes up while the key press is still
        // being handled.
        ui.answerMessage(korvi::MsgResult::OK);
        Type(line);
        EXPECT_EQ(Shown(), welcome);
        EXPECT_EQ(window.txtExpr()->text(), line);
        ASSERT_EQ(ui.messages.size(), 1u) << line;
        EXPECT_EQ(ui.messages[0].buttons, korvi::MsgButtons::OK) << ui.messages[0].text;
        EXPECT_NE(ui.messages[0].text.find(sentence), std::string::npos) << ui.messages[0].text;
        EXPECT_EQ(ui.messages[0].text.find("unexpected error"), std::string::npos) << ui.messages[0].text;
    }
}

TEST_F(CalculatorTest, ExitEndsTheEngine) {
    Type("a:=5");
    Choose("CalcExit");
    EXPECT_FALSE(window.isVisible());
    // A value of a that outlived the exit would show here as 5, not 0. Type serves the fixture's
    // window only, so the line is entered by hand.
    Calculator again;
    again.txtExpr()->setText("a");
    QTest::keyClick(again.txtExpr(), Qt::Key_Return);
    EXPECT_TRUE(again.rtfDisplay()->toPlainText().endsWith("\na = 0\n"));
}

}  // namespace

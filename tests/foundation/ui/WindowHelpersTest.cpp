#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressBar>
#include <QStatusBar>
#include <QValidator>
#include <QTextEdit>
#include <QUrl>

#include "foundation/ui/WinAPI.h"
#include "support/QtApp.h"

using namespace korvi;

TEST(WindowHelpers, ProgressBarMovesIntoTheStatusPanelAndBack) {
    test::EnsureQApplication();
    QMainWindow window;
    auto* container = new QWidget(&window);
    auto* bar = new QProgressBar(container);
    bar->setValue(50);
    QLabel* panels[4];
    for (QLabel*& panel : panels) {
        panel = new QLabel("panel");
        window.statusBar()->addPermanentWidget(panel);
    }
    ShowProgressInStatusBar(true, bar, window.statusBar(), 2);
    EXPECT_EQ(bar->parentWidget(), panels[1]);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->value(), 0);

    ShowProgressInStatusBar(false, bar, window.statusBar(), 2);
    EXPECT_EQ(bar->parentWidget(), container);
    EXPECT_TRUE(bar->isHidden());

    ShowProgressInStatusBar(true, bar, window.statusBar(), 9);  // no such panel: appended
    EXPECT_EQ(bar->parentWidget(), window.statusBar());
}

TEST(WindowHelpers, UndoLineAndColumnOfTextBoxes) {
    test::EnsureQApplication();
    QTextEdit edit;
    edit.setPlainText("ab\ncd\nef");
    edit.insertPlainText("X");  // at the start: "Xab"
    UndoTextBox(&edit);
    EXPECT_EQ(edit.toPlainText(), "ab\ncd\nef");

    struct Case { int caret; long line, column; };
    // a0 b1 \n2 c3 d4 \n5 e6 f7; the character after the caret decides.
    for (const Case& c : {Case{0, 1, 0}, Case{4, 2, 1}, Case{5, 3, -1}, Case{8, 3, 2}}) {
        QTextCursor cursor = edit.textCursor();
        cursor.setPosition(c.caret);
        edit.setTextCursor(cursor);
        EXPECT_EQ(CurrentLineNumber(&edit), c.line) << c.caret;
        EXPECT_EQ(CurrentColumnNumber(&edit), c.column) << c.caret;
    }

    QLineEdit line;
    line.insert("123");
    UndoTextBox(&line);
    EXPECT_EQ(line.text(), "");
}

TEST(WindowHelpers, NumericTextBoxTakesDigitsOnly) {
    test::EnsureQApplication();
    QLineEdit box;
    MakeNumericTextBox(&box);
    ASSERT_NE(box.validator(), nullptr);
    for (const char* typed : {"12a", "-3", "3.4", " 1"}) {
        QString text = typed;
        int pos = 0;
        EXPECT_EQ(box.validator()->validate(text, pos), QValidator::Invalid) << typed;
    }
    QString digits = "0123456789";
    int pos = 0;
    EXPECT_EQ(box.validator()->validate(digits, pos), QValidator::Acceptable);
}

TEST(WindowHelpers, CharFromPosConvertsTwipsToPixels) {
    EXPECT_EQ(TwipsToPixelPoint(1500, 300, 15, 15), QPoint(100, 20));
    EXPECT_EQ(TwipsToPixelPoint(1514.6, 300, 15.2, 15), QPoint(101, 20));
    test::EnsureQApplication();
    QTextEdit edit;
    edit.setPlainText("hello");
    edit.resize(200, 100);
    EXPECT_EQ(CharFromPos(&edit, 0, 0), 0);
}

TEST(WindowHelpers, ShellTargetsBecomeUrls) {
    EXPECT_EQ(ShellTargetUrl("https://www.ncbi.nlm.nih.gov/").toString(), "https://www.ncbi.nlm.nih.gov/");
    EXPECT_EQ(ShellTargetUrl("/tmp/korvi data").toLocalFile(), "/tmp/korvi data");
    EXPECT_EQ(ShellFileUrl("/opt/korvi/korvi help.html").toLocalFile(), "/opt/korvi/korvi help.html");
    EXPECT_TRUE(ShellFileUrl("korvi.html").isLocalFile());
    EXPECT_TRUE(QUrl(ShellFileUrl("korvi.html")).path().startsWith("/"));
}

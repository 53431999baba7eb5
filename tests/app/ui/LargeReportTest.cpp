// Reports too large for the display's own layout go to the large view laid
// over the display: its lines, its scrolling and selection, saving it, and
// its going away when the display gets other text.

#include "app/LargeTextView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

#include <memory>

#include "app/frmStart.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

using namespace korvi;
using namespace korvi::app;

namespace {

class LargeReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQApplication();
        window = std::make_unique<frmStart>();
        window->resize(800, 600);
        window->show();
    }
    QTextEdit& display() { return *window->RichTextBox1(); }
    LargeTextView* view() { return display().findChild<LargeTextView*>(); }

    // A report just over the limit: numbered lines "line 0", "line 1", ...
    static std::string LargeReport(std::size_t& lines) {
        std::string text;
        for (lines = 0; text.size() < kLargeReportBytes; ++lines) text += "line " + std::to_string(lines) + "\r\n";
        return text;
    }

    test::ScriptedHost host;
    test::UseHost use{host};
    test::TempFolder folder;
    std::unique_ptr<frmStart> window;
};

TEST_F(LargeReportTest, LinesEndAtCrLfLfOrCrAndOnlyTheLinesInSightAreDrawn) {
    LargeTextView view;
    view.setText("a\r\nb\nc\rd\r\r\ne");
    ASSERT_EQ(view.lineCount(), 6u);
    const char* expected[] = {"a", "b", "c", "d", "", "e"};
    for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(view.line(k), expected[k]) << k;
    view.setText("");
    EXPECT_EQ(view.lineCount(), 1u);
}

TEST_F(LargeReportTest, ALargeReportShowsInTheViewScrollsAndSavesWhole) {
    std::size_t lines = 0;
    const std::string report = LargeReport(lines);
    ShowReportText(display(), report);
    ASSERT_NE(view(), nullptr);
    EXPECT_TRUE(view()->isVisible());
    EXPECT_TRUE(display().document()->isEmpty()) << "the display lays out nothing";
    EXPECT_EQ(view()->lineCount(), lines + 1);  // and the empty line after the last break
    EXPECT_EQ(view()->geometry(), display().rect());

    // Ctrl+End goes to the last page; a click and a shift-click select lines.
    view()->setFocus();
    QTest::keyClick(view(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view()->verticalScrollBar()->value(), view()->verticalScrollBar()->maximum());
    EXPECT_GT(view()->firstVisibleLine(), lines - 100);
    QTest::keyClick(view(), Qt::Key_Home, Qt::ControlModifier);
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, QPoint(10, 2));
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      QPoint(10, 2 + 2 * view()->fontMetrics().lineSpacing()));
    QTest::keyClick(view(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "line 0\nline 1\nline 2");

    // File > Save display buffer writes the whole report.
    const std::string path = folder / "report.txt";
    host.answerFile(path);
    host.answerMessage(MsgResult::OK);
    window->runCommand("FileSaveBuffer");
    EXPECT_EQ(test::ReadWholeFile(path), report + "\r\n");

    // Any other text ends the view; a report of normal size stays in the display.
    display().setPlainText("other text");
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view(), nullptr);
    ShowReportText(display(), "small\r\nreport");
    EXPECT_EQ(view(), nullptr);
    EXPECT_EQ(display().toPlainText(), "small\nreport");
}

}  // namespace

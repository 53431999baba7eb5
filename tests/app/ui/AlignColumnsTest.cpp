// Tools > Align columns on what the window shows: the mark of a pair of
// tables is found wherever it stands in a large view, and the join asks
// whether to stop as it goes through the rows.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTextEdit>
#include <QTimer>

#include <string>

#include "app/LargeText.h"
#include "app/LargeTextView.h"
#include "app/commands/ToolCommands.h"
#include "app/frmStart.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "app/ui/LargeViewWindow.h"

namespace korvi::app {
namespace {

using AlignColumnsInTheView = LargeViewWindow;

// Runs the command, closing at once a window it asks with: that window's
// title, "" when it asked none.
std::string AlignColumnsClosingWhatItAsks(frmStart& window) {
    QString asked;
    QTimer closer;
    closer.setSingleShot(true);
    QObject::connect(&closer, &QTimer::timeout, [&asked] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            asked = modal->windowTitle();
            modal->close();
        }
    });
    closer.start(0);
    window.runCommand("ToolAlignCol");
    return asked.toStdString();
}

// A text the large view shows (more than the display takes) whose first line
// is no mark, with "AlignColumn" at `at`: across the end of the view's first
// piece of reading, at the start of its third, and within its third. The
// command takes the display's road and says why it cannot join, rather than
// asking for two files as it does for text without the mark.
TEST_F(AlignColumnsInTheView, TheMarkIsFoundBeyondTheFirstPieceAndTheCommandSaysWhy) {
    constexpr std::size_t piece = LargeText::kPieceBytes;
    for (const std::size_t at : {piece - 5, 2 * piece, 2 * piece + 777}) {
        SCOPED_TRACE(at);
        std::string text;
        while (text.size() < at) text += "line of text " + std::to_string(text.size()) + "\n";
        text.resize(at);
        text += "AlignColumn\n";
        while (text.size() < 2 * piece + 4096) text += "more text\n";
        OpenStartFile(*window, write("marked late.txt", text));
        ASSERT_NE(view(), nullptr);
        host.answerMessage(MsgResult::OK);
        EXPECT_EQ(AlignColumnsClosingWhatItAsks(*window), "") << "it asked for two files";
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].text, "The first line of the display must begin with \"AlignColumn\".");
        host.messages.clear();
    }
}

TEST(AlignColumns, StopEndsTheJoinAndTheDisplayStays) {
    test::EnsureQApplication();
    test::ScriptedHost host;
    test::UseHost use(host);
    frmStart window;
    std::string marked = "AlignColumn 1 1\n";
    for (int k = 0; k < 20000; ++k) marked += "g" + std::to_string(k) + " " + std::to_string(k) + "\n";
    marked += "AlignColumn\n";
    for (int k = 0; k < 20000; ++k) marked += "g" + std::to_string(k) + " other\n";
    window.RichTextBox1()->setPlainText(QString::fromStdString(marked));
    const QString before = window.RichTextBox1()->toPlainText();
    host.requestCancelAfter(3);
    window.runCommand("ToolAlignCol");
    EXPECT_GE(host.cancelPolls, 3) << "the join went through its rows without asking whether to stop";
    EXPECT_TRUE(host.messages.empty()) << host.messages.front().text;
    EXPECT_TRUE(window.RichTextBox1()->toPlainText() == before) << "a stopped join showed";
}

}  // namespace
}  // namespace korvi::app

// The large view over a file that changes under it: every command that reads
// the file says so in a sentence of its own and the window goes on. Also
// scroll bars of fewer steps than lines, and UTF-16 text.

#include "app/ui/LargeViewWindow.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QPrinter>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/commands/ToolCommands.h"
#include "app/frmStart.h"
#include "support/CommandOutput.h"
#include "support/Installed.h"
#include "support/TempFolder.h"

using namespace korvi;
using namespace korvi::app;

namespace {

class LargeViewFileChangesTest : public LargeViewWindow {
protected:
    bool waitForIndex() {
        return QTest::qWaitFor([&] { return !view()->indexing(); }, 60000);
    }
    // Presses or moves the mouse with the left button held, at `y` in the view.
    void mouse(QEvent::Type type, int y) {
        const QPointF at(20, y);
        QMouseEvent event(type, at, view()->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(view()->viewport(), &event);
    }
};

// Lines ">seq0 abc ACGTACGTACGT", ">seq1 ...", as many as reach `bytes`.
std::string SequenceLines(std::size_t bytes) {
    std::string text;
    for (std::size_t k = 0; text.size() < bytes; ++k) text += ">seq" + std::to_string(k) + " abc ACGTACGTACGT\n";
    return text;
}

// A file of 3 MB shown in the view and cut to 1 MB on the disk: a click on
// a line near its end, a drag, and every command that reads the file say
// that it changed, naming the command and the file, and offer to load it
// again; the clipboard stays as it was, nothing is printed, and the view
// stays.
TEST_F(LargeViewFileChangesTest, EveryCommandSaysThatTheFileShownHasChanged) {
    const std::string path = write("plain-3mib.txt", SequenceLines(3 << 20));
    OpenStartFile(*window, path);
    ASSERT_TRUE(waitForIndex());
    std::filesystem::resize_file(path, 1 << 20);
    QApplication::clipboard()->setText("before");
    const std::string pdf = folder / "printed.pdf";
    window->choosePrinter = [pdf](QPrinter& printer, bool) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        return true;
    };
    view()->setFocus();
    QTest::keyClick(view(), Qt::Key_End, Qt::ControlModifier);
    const std::string advice = "load it again (File > Load text file) before ";
    const int nearTheEnd = view()->viewport()->height() - 10;
    const struct {
        const char* name;
        std::function<void()> act;
        const char* command;  // as the sentence names it
    } cases[] = {
        {"a click", [&] { mouse(QEvent::MouseButtonPress, nearTheEnd); }, "selecting its lines"},
        {"Ctrl+C", [&] {
             QTest::keyClick(view(), Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(view(), Qt::Key_C, Qt::ControlModifier);
         }, "Copy"},
        {"Edit > Copy", [&] { choose("EditCopy"); }, "Copy"},
        {"Edit > Find", [&] { choose("EditFind"); }, "Find"},
        {"Edit > Find All", [&] {
             host.answerInput("seq5");
             choose("EditFindAll");
         }, "Find All"},
        {"File > Print", [&] { choose("FilePrint"); }, "Print"},
        {"File > Print Preview", [&] { choose("FilePrintPreview"); }, "Print Preview"},
        {"Tools > Align columns", [&] { choose("ToolAlignCol"); }, "Align columns"},
        {"File > Save Display Buffer", [&] { choose("FileSaveBuffer"); }, "Save Display Buffer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.messages.clear();
        host.answerMessage(MsgResult::OK);
        c.act();
        ASSERT_EQ(host.messages.size(), 1u);
        const std::string& said = host.messages[0].text;
        EXPECT_EQ(said.rfind("The file shown in the display has changed since it was loaded: " + advice + c.command + ".",
                             0),
                  0u)
            << said;
        EXPECT_NE(said.find(path), std::string::npos) << said;
        ASSERT_NE(view(), nullptr);
    }
    host.messages.clear();
    mouse(QEvent::MouseMove, nearTheEnd - 40);
    EXPECT_TRUE(host.messages.empty()) << "a drag after a refused click selects nothing, and says nothing more";
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

// A file changed in its time alone (the same size, other bytes) is noticed
// as well; a report held in memory has no file to change.
TEST_F(LargeViewFileChangesTest, AFileRewrittenToTheSameSizeIsNoticed) {
    const std::string bytes = SequenceLines(3 << 20);
    const std::string path = write("same-size.txt", bytes);
    OpenStartFile(*window, path);
    ASSERT_TRUE(waitForIndex());
    write("same-size.txt", std::string(bytes.size(), 'x'));
    // Written in 2001: a time other than the one it was shown with, however
    // coarse the file system's clock.
    const struct timespec written[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), written, 0), 0);
    host.answerMessage(MsgResult::OK);
    mouse(QEvent::MouseButtonPress, 5);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].text.find("has changed since it was loaded"), std::string::npos);

    ShowReportText(display(), bytes);
    mouse(QEvent::MouseButtonPress, 5);
    EXPECT_EQ(view()->selectedText("\n", "the test"), ">seq0 abc ACGTACGTACGT");
}

// A line's place in the text: "line 00042 " and letters up to 30 bytes.
std::string NumberedLine(std::size_t k) {
    std::string number = std::to_string(k);
    return "line " + std::string(5 - number.size(), '0') + number + " abcdefghijklmnopqrs";
}

// With scroll bars of fewer steps than lines and columns (as in a text past
// 2^31 lines or columns, whose places an int cannot count), each step stands
// for several lines: the steps go down the text in order, the last one shows
// its last line, Ctrl+End too, and Find brings a line between two steps into
// sight, and a place far to the right in a long line.
TEST_F(LargeViewFileChangesTest, EveryLineCanBeShownWithABarOfFewerStepsThanLines) {
    constexpr std::size_t kLines = 5000;
    std::string text;
    for (std::size_t k = 0; k < kLines; ++k) text += NumberedLine(k) + "\n";
    text += std::string(3000, 'x') + "FARMARK" + std::string(500, 'x');
    LargeTextView shown;
    shown.resize(400, 300);
    shown.setText(text);
    shown.setScrollSteps(7);
    QScrollBar& bar = *shown.verticalScrollBar();
    ASSERT_LE(bar.maximum(), 7);
    const std::size_t rows = static_cast<std::size_t>(shown.viewport()->height() / shown.fontMetrics().lineSpacing());
    const std::size_t lastTop = shown.lineCount() - rows;
    std::size_t before = 0;
    for (int step = 0; step <= bar.maximum(); ++step) {
        bar.setValue(step);
        EXPECT_GE(shown.firstVisibleLine(), before) << step;
        before = shown.firstVisibleLine();
    }
    EXPECT_EQ(shown.firstVisibleLine(), lastTop) << "the last step";
    QTest::keyClick(&shown, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(shown.firstVisibleLine(), 0u);
    QTest::keyClick(&shown, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(shown.firstVisibleLine(), lastTop) << "Ctrl+End";
    for (const std::size_t line : {std::size_t{3}, std::size_t{2345}, std::size_t{4321}, kLines - 1}) {
        shown.selectLines(0, 0);
        shown.find(NumberedLine(line));
        EXPECT_EQ(shown.selectionStart(), line * (NumberedLine(0).size() + 1));
        EXPECT_LE(shown.firstVisibleLine(), line);
        EXPECT_LT(line, shown.firstVisibleLine() + rows) << line;
    }
    shown.find(std::string("FARMARK"));
    const auto columns = static_cast<std::uint64_t>(shown.viewport()->width() / shown.fontMetrics().horizontalAdvance('M'));
    EXPECT_LE(shown.firstVisibleColumn(), 3000u);
    EXPECT_LT(3000u + 7, shown.firstVisibleColumn() + columns);
    EXPECT_LE(shown.horizontalScrollBar()->maximum(), 7);
    EXPECT_TRUE(host.messages.empty());
}

// Bars that come to take fewer steps while the view is down and to the right
// in the text (as in a text that passes 2^31 lines as it is counted) leave the
// same line and column first in sight: a bar's value cut to its new last step
// does not carry the view to the text's end.
TEST_F(LargeViewFileChangesTest, BarsGivenFewerStepsLeaveTheViewWhereItWas) {
    std::string text;
    for (std::size_t k = 0; k < 5000; ++k) text += NumberedLine(k) + "\n";
    text += std::string(3000, 'x') + "\n";
    LargeTextView shown;
    shown.resize(400, 300);
    shown.setText(text);
    shown.verticalScrollBar()->setValue(2000);
    shown.horizontalScrollBar()->setValue(1000);
    ASSERT_EQ(shown.firstVisibleLine(), 2000u);
    ASSERT_EQ(shown.firstVisibleColumn(), 1000u);
    shown.setScrollSteps(7);
    ASSERT_LE(shown.verticalScrollBar()->maximum(), 7);
    ASSERT_LE(shown.horizontalScrollBar()->maximum(), 7);
    EXPECT_EQ(shown.firstVisibleLine(), 2000u);
    EXPECT_EQ(shown.firstVisibleColumn(), 1000u);
}

// Lines "line 000001 Grüße aus Köln ACGTACGTAC" written by Python as UTF-16
// with the byte-order mark, in the byte order given ("le", "be"), reaching
// `bytes`; the text written.
std::string PythonUtf16File(const std::string& path, const char* order, std::size_t bytes) {
    const std::string script =
        "import sys\n"
        "lines, size, k = [], 0, 0\n"
        "while size < int(sys.argv[3]):\n"
        "    k += 1\n"
        "    s = 'line %06d Grüße aus Köln ACGTACGTAC\\n' % k\n"
        "    lines.append(s)\n"
        "    size += 2 * len(s)\n"
        "text = ''.join(lines)\n"
        "open(sys.argv[1], 'wb').write(('\\ufeff' + text).encode('utf-16-' + sys.argv[2]))\n"
        "sys.stdout.buffer.write(text.encode('utf-8'))\n";
    const test::TempFolder here;
    const std::string file = here / "write.py";
    test::WriteWholeFile(file, script);
    return test::CommandOutput("/usr/bin/python3 '" + file + "' '" + path + "' " + order + " " +
                               std::to_string(bytes));
}

// UTF-16 text with its byte-order mark shows as Python wrote it, with no
// NUL between the letters: a small file and one of 3 MB (1.7 MB as UTF-8)
// in the display, one of 5 MB in the large view, in either byte order; Find
// finds a word beyond ASCII in it.
TEST_F(LargeViewFileChangesTest, Utf16TextShowsDecoded) {
    ASSERT_TRUE(test::Installed("/usr/bin/python3", "python3"));
    const struct {
        const char* name;
        const char* order;
        std::size_t bytes;
        bool inView;
    } cases[] = {
        {"small, little-endian", "le", 3000, false},
        {"small, big-endian", "be", 3000, false},
        {"3 MB, little-endian (1.7 MB of UTF-8)", "le", 3 << 20, false},
        {"5 MB, little-endian", "le", 5 << 20, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder / "utf16.txt";
        const std::string written = PythonUtf16File(path, c.order, c.bytes);
        ASSERT_FALSE(written.empty());
        OpenStartFile(*window, path);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(view() != nullptr, c.inView);
        if (c.inView) {
            EXPECT_EQ(view()->line(0), "line 000001 Grüße aus Köln ACGTACGTAC");
            EXPECT_EQ(view()->lineCount(), static_cast<std::size_t>(std::count(written.begin(), written.end(), '\n')) + 1);
            EXPECT_TRUE(view()->wholeText("\n", "the test") == written);
        } else {
            EXPECT_EQ(display().toPlainText().toStdString() + "\n", written);
        }
        host.answerInput("Köln");
        choose("EditFind");
        const std::string selected = view() ? view()->selectedText("\n", "the test")
                                            : display().textCursor().selectedText().toStdString();
        EXPECT_EQ(selected, "Köln");
        EXPECT_TRUE(host.messages.empty());
    }
}

}  // namespace

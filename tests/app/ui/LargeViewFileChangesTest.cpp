// The large view over a file that changes under it: every command that reads
// the file says so in a sentence of its own and the window goes on. Also
// scroll bars of fewer steps than lines, UTF-16 and UTF-32 text, and a file without an end.

#include "app/ui/LargeViewWindow.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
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
#include "app/frmDocPreview.h"
#include "app/frmStart.h"
#include "support/CommandOutput.h"
#include "support/FileClock.h"
#include "support/Installed.h"
#include "support/ui/WindowDriving.h"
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

// The file's bytes replaced by `bytes` in place (the same inode), and its
// access and modification times put back as `touch -r` and `cp -p` put
// them: only the change time tells.
void RewriteKeepingTimes(const std::string& path, const std::string& bytes) {
    struct stat before;
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(bytes.size())), 0);
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::futimens(fd, times), 0);
    ASSERT_EQ(::close(fd), 0);
}

// The file replaced by a new one of these bytes renamed into its place, with
// the old one's times, as an editor that keeps times saves: the inode tells.
void ReplaceKeepingTimes(const std::string& path, const std::string& bytes) {
    struct stat before;
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    const std::string fresh = path + ".new";
    test::WriteWholeFile(fresh, bytes);
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, fresh.c_str(), times, 0), 0);
    std::filesystem::rename(fresh, path);
}

// The same bytes moved on by 7: the same size, every line at another place.
std::string Shifted(std::string bytes) {
    std::rotate(bytes.begin(), bytes.begin() + 7, bytes.end());
    return bytes;
}

// A change of a file of these bytes, by name.
struct FileChange {
    const char* name;
    std::function<void(const std::string&)> change;
};

// The file cut to 1 MB, rewritten in place with other lines of the same size
// and its times put back, or replaced by such a file.
std::vector<FileChange> ChangesOf(const std::string& bytes) {
    return {
        {"cut to 1 MB", [](const std::string& path) { std::filesystem::resize_file(path, 1 << 20); }},
        {"rewritten in place, times put back",
         [bytes](const std::string& path) { RewriteKeepingTimes(path, Shifted(bytes)); }},
        {"replaced, times put back", [bytes](const std::string& path) { ReplaceKeepingTimes(path, Shifted(bytes)); }},
    };
}

// A file of 3 MB shown in the view and changed on the disk: cut to 1 MB,
// rewritten in place with other lines of the same size and its times put
// back, or replaced by such a file. A click on a line near its end, a drag,
// and every command that reads the file say that it changed, naming the
// command and the file, and offer to load it again; the clipboard stays as
// it was, nothing is printed, and the view stays.
TEST_F(LargeViewFileChangesTest, EveryCommandSaysThatTheFileShownHasChanged) {
    const std::string bytes = SequenceLines(3 << 20);
    const std::vector<FileChange> changes = ChangesOf(bytes);
    const std::string pdf = folder / "printed.pdf";
    window->choosePrinter = [pdf](QPrinter& printer, bool) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        return true;
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        const std::string path = write("plain-3mib.txt", bytes);
        OpenStartFile(*window, path);
        ASSERT_TRUE(waitForIndex());
        ASSERT_TRUE(test::LetTheFileClockTick(path));
        change.change(path);
        QApplication::clipboard()->setText("before");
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
            EXPECT_EQ(said.rfind("The file shown in the display has changed since it was loaded: " + advice +
                                     c.command + ".",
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
}

// A preview open over a file that then changes (cut, rewritten in place to
// the same size with its times put back, or replaced by such a file) shows
// no more of its pages as soon as it is come back to, or asked for a page or
// a size: the sentence the view says takes the page's place, no box
// interrupts, and no control pages on. The display's own pages never change.
TEST_F(LargeViewFileChangesTest, AnOpenPreviewOfAChangedFileSaysSoInPlaceOfItsPage) {
    const std::string bytes = SequenceLines(3 << 20);
    const std::vector<FileChange> changes = ChangesOf(bytes);
    const struct {
        const char* name;
        std::function<void(frmDocPreview&)> notice;
    } ways[] = {
        {"coming back to the window", [](frmDocPreview& preview) {
             QEvent activate(QEvent::WindowActivate);
             QApplication::sendEvent(&preview, &activate);
         }},
        {"Next", [](frmDocPreview& preview) {
             QTest::mouseClick(test::Control<QPushButton>(preview, "cmdNext"), Qt::LeftButton);
         }},
        {"a size", [](frmDocPreview& preview) { preview.cboScale()->activated(0); }},
    };
    const QString said = "The file shown in the display has changed since it was loaded: load it again (File > Load "
                         "text file) before Print Preview.";
    for (const auto& change : changes) {
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(change.name) + ", noticed by " + way.name);
            const std::string path = write("previewed.txt", bytes);
            OpenStartFile(*window, path);
            ASSERT_TRUE(waitForIndex());
            host.messages.clear();
            choose("FilePrintPreview");
            auto* preview = window->findChild<frmDocPreview*>();
            ASSERT_NE(preview, nullptr);
            auto* changed = test::Control<QLabel>(*preview, "lblChanged");
            auto* next = test::Control<QPushButton>(*preview, "cmdNext");
            ASSERT_TRUE(changed && next);
            way.notice(*preview);
            ASSERT_TRUE(changed->isHidden()) << "an unchanged file keeps its pages";
            ASSERT_TRUE(test::LetTheFileClockTick(path));
            change.change(path);
            way.notice(*preview);
            EXPECT_TRUE(host.messages.empty());
            EXPECT_FALSE(changed->isHidden());
            EXPECT_EQ(changed->text(), said);
            EXPECT_TRUE(test::Control<QLabel>(*preview, "lblPage")->text().isEmpty());
            for (const char* name : {"cmdNext", "cmdPrevious", "cboScale", "HScroll1", "VScroll1"})
                EXPECT_FALSE(test::Control<QWidget>(*preview, name)->isEnabled()) << name;
            delete preview;
        }
    }
    // The display's own text.
    ShowReportText(display(), "a short report\n");
    choose("FilePrintPreview");
    auto* preview = window->findChild<frmDocPreview*>();
    ASSERT_NE(preview, nullptr);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(preview, &activate);
    EXPECT_TRUE(test::Control<QLabel>(*preview, "lblChanged")->isHidden());
    EXPECT_EQ(test::Control<QLabel>(*preview, "lblPage")->text(), "Page 1 of 1");
    delete preview;
}

// The view over a file changed under it says so where the lines were, in
// the sentence its commands say, and reads no more of the file.
TEST_F(LargeViewFileChangesTest, TheViewOfAChangedFileSaysSoInPlaceOfItsLines) {
    const std::string bytes = SequenceLines(3 << 20);
    const std::string path = write("shown.txt", bytes);
    OpenStartFile(*window, path);
    ASSERT_TRUE(waitForIndex());
    ASSERT_TRUE(test::LetTheFileClockTick(path));
    RewriteKeepingTimes(path, Shifted(bytes));
    const QImage shown = view()->viewport()->grab().toImage();
    EXPECT_EQ(host.messages.size(), 0u);
    QImage expected(shown.size(), shown.format());
    expected.fill(view()->palette().base().color());
    {
        QPainter painter(&expected);
        painter.setFont(view()->font());
        painter.setPen(view()->palette().text().color());
        painter.drawText(QRect(QPoint(0, 0), view()->viewport()->size()).adjusted(4, 0, -4, 0), Qt::TextWordWrap,
                         "The file shown in the display has changed since it was loaded: load it again (File > Load "
                         "text file) before showing its lines.");
    }
    EXPECT_TRUE(shown == expected);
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

// Lines "line 000001 Grüße aus Köln ACGTACGTAC" written by Python in the
// codec given ("utf-16-le", "utf-32-be", ...), after a byte-order mark when
// `marked`, reaching `bytes`; the text written, as UTF-8.
std::string PythonWideFile(const std::string& path, const char* codec, bool marked, std::size_t bytes) {
    const std::string script =
        "import sys\n"
        "codec, width = sys.argv[2], 4 if '32' in sys.argv[2] else 2\n"
        "lines, size, k = [], 0, 0\n"
        "while size < int(sys.argv[4]):\n"
        "    k += 1\n"
        "    s = 'line %06d Grüße aus Köln ACGTACGTAC\\n' % k\n"
        "    lines.append(s)\n"
        "    size += width * len(s)\n"
        "text = ''.join(lines)\n"
        "mark = '\\ufeff' if sys.argv[3] == 'marked' else ''\n"
        "open(sys.argv[1], 'wb').write((mark + text).encode(codec))\n"
        "sys.stdout.buffer.write(text.encode('utf-8'))\n";
    const test::TempFolder here;
    const std::string file = here / "write.py";
    test::WriteWholeFile(file, script);
    return test::CommandOutput("/usr/bin/python3 '" + file + "' '" + path + "' " + codec + " " +
                               (marked ? "marked" : "unmarked") + " " + std::to_string(bytes));
}

// UTF-16 and UTF-32 text, with its byte-order mark or (UTF-16) told by its
// NULs, shows as Python wrote it, with no NUL between the letters: small
// files and one of 3 MB (1.7 MB as UTF-8) in the display, larger ones in the
// large view, in either byte order; Find finds a word beyond ASCII in it.
TEST_F(LargeViewFileChangesTest, WideTextShowsDecoded) {
    ASSERT_TRUE(test::Installed("/usr/bin/python3", "python3"));
    const struct {
        const char* name;
        const char* codec;
        bool marked;
        std::size_t bytes;
        bool inView;
    } cases[] = {
        {"UTF-16, small, little-endian", "utf-16-le", true, 3000, false},
        {"UTF-16, small, big-endian", "utf-16-be", true, 3000, false},
        {"UTF-16, 3 MB, little-endian (1.7 MB of UTF-8)", "utf-16-le", true, 3 << 20, false},
        {"UTF-16, 5 MB, little-endian", "utf-16-le", true, 5 << 20, true},
        {"UTF-16 without its mark, small, little-endian", "utf-16-le", false, 3000, false},
        {"UTF-16 without its mark, small, big-endian", "utf-16-be", false, 3000, false},
        {"UTF-32, small, little-endian", "utf-32-le", true, 3000, false},
        {"UTF-32, small, big-endian", "utf-32-be", true, 3000, false},
        {"UTF-32 without its mark, small, little-endian", "utf-32-le", false, 3000, false},
        {"UTF-32, 10 MB, big-endian", "utf-32-be", true, 10 << 20, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder / "wide.txt";
        const std::string written = PythonWideFile(path, c.codec, c.marked, c.bytes);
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

// Wide text larger than a command takes from the view is refused in words
// that name its encoding and the file, before it is read; the display keeps
// what it showed.
TEST_F(LargeViewFileChangesTest, WideTextTooLargeToDecodeIsRefusedNamingItsEncoding) {
    const struct {
        const char* mark;
        std::size_t markBytes;
        const char* encoding;
    } cases[] = {
        {"\xFF\xFE\0\0", 4, "UTF-32 (little-endian)"},
        {"\0\0\xFE\xFF", 4, "UTF-32 (big-endian)"},
        {"\xFE\xFF", 2, "UTF-16 (big-endian)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        ShowReportText(display(), "shown before");
        const std::string path = write("wide-large.txt", std::string(c.mark, c.markBytes));
        std::filesystem::resize_file(path, kSelectionBytes + 4);  // a hole: nothing is written
        host.messages.clear();
        host.answerMessage(MsgResult::OK);
        OpenStartFile(*window, path);
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].text.rfind(std::string("The display shows ") + c.encoding + " text of at most ", 0), 0u)
            << host.messages[0].text;
        EXPECT_NE(host.messages[0].text.find(path), std::string::npos);
        EXPECT_EQ(display().toPlainText(), "shown before");
    }
}

// A file that says it is empty and never ends is refused when loaded, in
// words that name it and the bound; the display keeps what it showed.
TEST_F(LargeViewFileChangesTest, AFileWithoutAnEndIsRefusedWhenLoaded) {
    ShowReportText(display(), "shown before");
    host.answerMessage(MsgResult::OK);
    OpenStartFile(*window, "/proc/self/pagemap");
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text.rfind("The file /proc/self/pagemap is not read: it holds more than 64.0 MB", 0), 0u)
        << host.messages[0].text;
    EXPECT_EQ(display().toPlainText(), "shown before");
}

}  // namespace

// The large view over a file that changes under it: every command that reads
// the file says so in a sentence of its own and the window goes on; what a
// window's event handler throws ends in the error box. Also the view's fast
// roads (pieces, a sparse index, scroll bars of few steps) against plain
// ones, UTF-16 text, and the size from which a file goes to the view.

#include "app/ui/LargeViewWindow.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QByteArrayView>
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
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/GuardedApplication.h"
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
    void choose(const char* command) { window->menuItem(command)->trigger(); }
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

// What an event handler throws ends in the error box (subscript out of
// range here), and Retry delivers the event again.
TEST(GuardedApplication, WhatAHandlerThrowsEndsInTheErrorBox) {
    test::ScriptedHost host;
    test::UseHost use(host);
    int deliveries = 0;
    host.answerMessage(MsgResult::Retry);
    const bool handled = DeliverGuarded([&] {
        if (++deliveries == 1) throw std::out_of_range("vector::_M_range_check");
        return true;
    });
    EXPECT_TRUE(handled);
    EXPECT_EQ(deliveries, 2);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].text.find("Subscript out of range"), std::string::npos) << host.messages[0].text;

    host.answerMessage(MsgResult::Abort);
    EXPECT_FALSE(DeliverGuarded([]() -> bool { throw std::runtime_error("lost"); }));
    EXPECT_EQ(host.messages.size(), 2u);
}

// The lines of the bytes split plainly, at CR LF, LF and CR: where each
// starts and ends.
std::vector<LargeText::LineSpan> PlainLines(const std::string& bytes) {
    std::vector<LargeText::LineSpan> lines;
    std::uint64_t start = 0;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (bytes[at] != '\r' && bytes[at] != '\n') continue;
        lines.push_back({start, at});
        if (bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') ++at;
        start = at + 1;
    }
    lines.push_back({start, bytes.size()});
    return lines;
}

// The bytes with every line break (CR LF, LF, CR) as LF.
std::string PlainBreaks(const std::string& bytes) {
    std::string out;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') continue;
        out += bytes[at] == '\r' ? '\n' : bytes[at];
    }
    return out;
}

std::uint64_t PlainCount(const std::string& bytes, const std::string& wanted) {
    std::uint64_t hits = 0;
    for (std::size_t at = bytes.find(wanted); at != std::string::npos; at = bytes.find(wanted, at + wanted.size()))
        ++hits;
    return hits;
}

// `size` bytes of letters, line breaks of every kind (a CR LF may be cut
// by a piece's end) and characters of two and three bytes, or with a byte
// of Latin-1 among them (which makes the whole text read as Latin-1).
std::string DrawnText(std::mt19937& draw, std::size_t size, bool latin1) {
    static const char* const kParts[] = {"a", "b", "G", "\r", "\n", "\r\n", "\xC3\xA9", "\xE2\x82\xAC"};
    std::string text;
    while (text.size() < size) text += kParts[draw() % std::size(kParts)];
    text.resize(size);  // may cut a character: the text is then Latin-1
    if (latin1 && size > 0) text[draw() % size] = '\xFC';
    return text;
}

// The fast roads of the large text (pieces read, a sparse index of line
// starts, the search a piece at a time with its overlap) agree with plain
// reads of the whole bytes, at piece sizes that a small text crosses many
// times: texts one byte shorter than a piece, a piece, one byte longer, two
// pieces and around them, and sizes drawn up to several pieces. Checked:
// the lines, the encoding the text reads in and each line's characters, the
// text between two places with its breaks as LF (Copy's road), the content
// piece by piece (Save's), and Find and Find All. The text is a file and
// the same bytes in memory, read at the same piece size.
TEST(LargeText, PiecesAgreeWithAWholeReadAcrossEveryBoundary) {
    std::mt19937 draw(139);
    const test::TempFolder folder;
    for (const std::size_t piece : {2, 3, 5, 8, 13}) {
        LargeText::Grain grain;
        grain.pieceBytes = piece;
        grain.entryLines = 2;
        grain.entryBytes = 4;
        std::vector<std::size_t> sizes = {piece - 1, piece, piece + 1, 2 * piece - 1, 2 * piece, 2 * piece + 1};
        for (int k = 0; k < 6; ++k) sizes.push_back(draw() % (6 * piece + 1));
        for (const std::size_t size : sizes) {
            for (const bool latin1 : {false, true}) {
                const std::string bytes = DrawnText(draw, size, latin1);
                SCOPED_TRACE("piece " + std::to_string(piece) + ", bytes " + QByteArray::fromStdString(bytes).toHex().toStdString());
                const std::string path = folder / "drawn.txt";
                test::WriteWholeFile(path, bytes);
                const std::unique_ptr<LargeText> file = LargeText::OpenFile(path, grain);
                while (!file->indexPiece()) {
                }
                const LargeText held(bytes, grain);
                const bool readsAsLatin1 =
                    !QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())).isValidUtf8();
                const std::vector<LargeText::LineSpan> lines = PlainLines(bytes);
                for (const LargeText* text : {static_cast<const LargeText*>(file.get()), &held}) {
                    ASSERT_EQ(text->lineCount(), lines.size());
                    EXPECT_EQ(text->readsAsLatin1(), readsAsLatin1);
                    for (std::size_t k = 0; k < lines.size(); ++k) {
                        const std::string line = bytes.substr(lines[k].start, lines[k].end - lines[k].start);
                        EXPECT_EQ(text->span(k).start, lines[k].start) << k;
                        EXPECT_EQ(text->span(k).end, lines[k].end) << k;
                        EXPECT_EQ(text->decoded(text->line(k)),
                                  readsAsLatin1 ? QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()))
                                                : QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())))
                            << k;
                    }
                    const std::uint64_t from = size > 0 ? draw() % size : 0;
                    const std::uint64_t to = from + (size > from ? draw() % (size - from + 1) : 0);
                    EXPECT_EQ(text->text(from, to, "\n"), PlainBreaks(bytes.substr(from, to - from)))
                        << from << " to " << to;
                    std::string content;
                    text->content("Save Display Buffer")([&](std::string_view part) { content += part; });
                    EXPECT_EQ(content, bytes);
                    const std::string wanted = bytes.substr(from, 1 + draw() % 4);
                    if (wanted.empty()) continue;
                    const std::size_t first = bytes.find(wanted, from / 2);
                    EXPECT_EQ(text->find(wanted, from / 2, "Find"),
                              first == std::string::npos ? std::nullopt : std::optional<std::uint64_t>(first));
                    EXPECT_EQ(text->count(wanted, "Find All"), PlainCount(bytes, wanted));
                }
            }
        }
    }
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

// A file goes to the view by its size from the limit on, and is then never
// read whole; below it the display takes it. The files are sparse.
TEST(LargeFiles, TheViewTakesFilesFromTheLimitOn) {
    const test::TempFolder folder;
    const struct {
        std::uint64_t size;
        bool large;
    } cases[] = {{0, false}, {kLargeReportBytes - 1, false}, {kLargeReportBytes, true}, {kLargeReportBytes + 1, true}};
    for (const auto& c : cases) {
        const std::string path = folder / ("sparse-" + std::to_string(c.size));
        test::WriteWholeFile(path, "");
        std::filesystem::resize_file(path, c.size);
        EXPECT_EQ(IsLargeFile(path), c.large) << c.size;
    }
    EXPECT_FALSE(IsLargeFile(folder.path())) << "a folder";
    EXPECT_FALSE(IsLargeFile(folder / "missing")) << "a file that is not there";
}

}  // namespace

// Reports and files too large for the display's own layout go to the large
// view laid over the display: its scrolling and selection, saving it, and
// its going away when the display gets other text. A large file opened on
// the start road (the program started with a file) or by File > Load text
// file stays on the disk: its head is shown before it has been read
// through, the window answers and Exit is honoured meanwhile, the memory
// held stays a small part of the file, and File > Save Display Buffer
// writes the whole file (Stop ends it).

#include "app/ui/LargeViewWindow.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/commands/ToolCommands.h"
#include "app/frmStart.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

using namespace korvi;
using namespace korvi::app;

namespace {

class LargeReportTest : public LargeViewWindow {
protected:
    bool waitForIndex() {
        return QTest::qWaitFor([&] { return !view()->indexing(); }, 60000);
    }

    // A report just over the limit: numbered lines "line 0", "line 1", ...
    static std::string LargeReport(std::size_t& lines) {
        std::string text;
        for (lines = 0; text.size() < kLargeReportBytes; ++lines) text += "line " + std::to_string(lines) + "\r\n";
        return text;
    }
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

// The memory the program holds: resident pages of the whole process, once
// the allocator has given back what is free. Without the trim, a large block
// freed by an earlier test or by a passing copy of the long line may stay
// resident, and the count would change with the order the tests run in.
std::uint64_t ResidentBytes() {
    ::malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    std::uint64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// A file of the kinds that users open: its bytes, lines, and last line.
struct BigFile {
    const char* kind;
    std::string bytes;
    std::size_t lines;
    std::string lastLine;
};

// Short reads as a sequencer writes them: a name line and 150 bases.
BigFile ShortReads(std::size_t size) {
    BigFile file{"FASTA of short reads", {}, 0, {}};
    for (std::size_t k = 1; file.bytes.size() < size; ++k) {
        file.bytes += ">read_" + std::to_string(k) + "\n";
        for (std::size_t b = 0; b < 150; ++b) file.bytes += "ACGT"[(k * 31 + b * b) % 4];
        file.bytes += '\n';
        file.lines += 2;
    }
    file.lines += 1;  // the empty line after the last break
    return file;
}

BigFile OneLine(std::size_t size) {
    BigFile file{"a single line", std::string(size, 'A'), 1, {}};
    file.bytes.replace(size - 4, 4, "TAIL");
    file.lastLine = file.bytes;
    return file;
}

// Lines of 84 characters and a CR LF, the last one without its break.
BigFile ReportLines(std::size_t size) {
    BigFile file{"lines of 84 characters", {}, 0, {}};
    for (std::size_t k = 0; file.bytes.size() < size; ++k, ++file.lines) {
        if (k > 0) file.bytes += "\r\n";
        std::string line = "line " + std::to_string(k) + " ";
        line.resize(84, static_cast<char>('a' + k % 26));
        file.bytes += line;
        file.lastLine = line;
    }
    return file;
}

// Whatever its lines, the file's head is shown before the file has been
// read through; the memory held stays a small part of the file's size, and
// the whole file is saved from the display.
TEST_F(LargeReportTest, TheStartFileShowsItsHeadAtOnceHoldsLittleAndSavesWhole) {
    constexpr std::size_t kSize = 24 << 20;
    for (const BigFile& file : {ShortReads(kSize), OneLine(kSize), ReportLines(kSize)}) {
        SCOPED_TRACE(file.kind);
        const std::string path = write("big.txt", file.bytes);
        const std::uint64_t before = ResidentBytes();

        OpenStartFile(*window, path);
        ASSERT_NE(view(), nullptr);
        EXPECT_TRUE(view()->isVisible());
        EXPECT_TRUE(view()->indexing()) << "the rest of the file is read between the window's events";
        EXPECT_EQ(view()->line(0).substr(0, 100), file.bytes.substr(0, file.bytes.find_first_of("\r\n")).substr(0, 100));
        EXPECT_TRUE(display().document()->isEmpty()) << "the display lays out nothing";
        EXPECT_EQ(window->panelText(1).toStdString(), path);
        window->grab();

        ASSERT_TRUE(waitForIndex());
        EXPECT_EQ(view()->lineCount(), file.lines);
        view()->verticalScrollBar()->setValue(view()->verticalScrollBar()->maximum());
        view()->horizontalScrollBar()->setValue(view()->horizontalScrollBar()->maximum());
        window->grab();
        EXPECT_LT(ResidentBytes(), before + kSize / 8) << "held for the display of a " << kSize << "-byte file";
        EXPECT_EQ(view()->line(file.lines - 1), file.lastLine);

        const std::string saved = folder / (std::string(file.kind) + ".saved");
        host.answerFile(saved);
        host.answerMessage(MsgResult::OK);
        window->runCommand("FileSaveBuffer");
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].text, "Buffer has been saved to " + saved + " in text format.");
        EXPECT_TRUE(test::ReadWholeFile(saved) == file.bytes + "\r\n") << "the whole file, as a report is saved";
        host.messages.clear();
    }
}

// File > Exit while the file is being indexed closes the window at once, and
// the indexing ends with the view.
TEST_F(LargeReportTest, ExitIsHonouredWhileTheFileIsIndexed) {
    const std::string path = write("reads.fa", ShortReads(24 << 20).bytes);
    OpenStartFile(*window, path);
    const QPointer<LargeTextView> shown = view();
    ASSERT_TRUE(shown && shown->indexing());
    window->menuItem("FileExit")->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(!shown || !shown->indexing());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());
}

// The save of a large display runs on the progress bar, whose Stop ends it
// with the user's old file as it was and nothing beside it; it needs no
// index, so it may come while the file is still being indexed.
TEST_F(LargeReportTest, StopEndsTheSaveAndLeavesTheOldFile) {
    OpenStartFile(*window, write("reads.fa", ShortReads(12 << 20).bytes));
    ASSERT_TRUE(view()->indexing());
    const std::string saved = write("saved.txt", "the old file\r\n");
    host.answerFile(saved);
    host.answerMessage(MsgResult::Yes);  // overwrite it
    host.requestCancelAfter(3);
    window->runCommand("FileSaveBuffer");
    ASSERT_EQ(host.messages.size(), 1u) << "no word after the Stop";
    EXPECT_EQ(host.messages[0].text, "Overwriting the existing file?");
    EXPECT_EQ(test::ReadWholeFile(saved), "the old file\r\n");
    const auto files = std::filesystem::directory_iterator(folder.path());
    EXPECT_EQ(std::distance(begin(files), end(files)), 2) << "nothing left beside the saved file";
}

// Files and reports below the limit go into the display as they always did;
// from the limit on, or with a line whose layout alone would take the
// display minutes, into the view.
TEST_F(LargeReportTest, TheDisplayKeepsFilesAndReportsBelowTheLimits) {
    const std::string lines = ReportLines(kLargeReportBytes).bytes.substr(0, kLargeReportBytes);
    const std::string longLine = "head\n" + std::string(kLongLineBytes, 'A') + "\ntail";
    const struct {
        const char* name;
        std::string bytes;
        bool inView;
    } cases[] = {
        {"below the size", lines.substr(0, kLargeReportBytes - 1), false},
        {"at the size", lines, true},
        {"lines shorter than the long line", "head\n" + std::string(kLongLineBytes - 1, 'A') + "\ntail", false},
        {"a long line", longLine, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write("start.txt", c.bytes);
        OpenStartFile(*window, path);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(view() != nullptr, c.inView);
        EXPECT_EQ(display().document()->isEmpty(), c.inView);
        EXPECT_EQ(window->panelText(1).toStdString(), path);
        if (c.inView) {
            EXPECT_EQ(view()->line(0), c.bytes.substr(0, c.bytes.find_first_of("\r\n")));
        }

        ShowReportText(display(), c.bytes);
        EXPECT_EQ(view() != nullptr, c.inView) << "a report";
        EXPECT_EQ(display().document()->isEmpty(), c.inView) << "a report";
    }
}

// A file changed on the disk since it was shown is not saved as if it were
// the display's text; loading another file over the view asks first.
TEST_F(LargeReportTest, AChangedFileIsRefusedAndLoadingOverTheViewAsks) {
    const std::string path = write("lines.txt", ReportLines(3 << 20).bytes);
    OpenStartFile(*window, path);
    ASSERT_TRUE(waitForIndex());
    std::ofstream(path, std::ios::app) << "one line more\r\n";
    const std::string saved = folder / "saved.txt";
    host.answerFile(saved);
    host.answerMessage(MsgResult::OK);
    window->runCommand("FileSaveBuffer");
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].text.find("has changed since it was loaded"), std::string::npos);
    EXPECT_NE(host.messages[0].text.find(path), std::string::npos) << host.messages[0].text;
    const auto files = std::filesystem::directory_iterator(folder.path());
    EXPECT_EQ(std::distance(begin(files), end(files)), 1) << "nothing written beside the shown file";

    host.answerMessage(MsgResult::No);
    window->runCommand("FileLoadTextFile");
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[1].text, "Text in the current display will be replaced. Proceed?");
    EXPECT_NE(view(), nullptr);
}

// Selecting every line of a file larger than the clipboard takes says so,
// naming the size, instead of copying it; a few lines copy.
// Every command that copies the selection says so, naming itself and the
// size, and leaves the clipboard as it was.
TEST_F(LargeReportTest, ASelectionLargerThanTheClipboardTakesIsNotCopied) {
    OpenStartFile(*window, write("huge.txt", ReportLines(65 << 20).bytes));
    ASSERT_TRUE(waitForIndex());
    QApplication::clipboard()->setText("before");
    view()->setFocus();
    QTest::keyClick(view(), Qt::Key_A, Qt::ControlModifier);
    const struct {
        const char* command;  // none: Ctrl+C in the view
        const char* caption;
    } cases[] = {{nullptr, "Copy"},
                 {"EditCopy", "Copy"},
                 {"EditCopy2Excel", "Copy to Excel"},
                 {"EditCopy2ExcelRightN", "Copy N rightmost cols to EXCEL"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command ? c.command : "Ctrl+C");
        host.messages.clear();
        host.answerMessage(MsgResult::OK);
        if (!c.command) {
            QTest::keyClick(view(), Qt::Key_C, Qt::ControlModifier);
        } else {
            if (std::string(c.command) == "EditCopy2ExcelRightN") host.answerInput("2");
            window->runCommand(c.command);
        }
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].text, std::string(c.caption) +
                                             " takes at most 67.1 MB of the display's text, and the selection holds "
                                             "68.2 MB. Select less, or save the whole text with File > Save Display "
                                             "Buffer.");
        EXPECT_EQ(QApplication::clipboard()->text(), "before");
    }
    view()->selectLines(1, 2);
    QTest::keyClick(view(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().left(8), "line 1 b");
}

}  // namespace

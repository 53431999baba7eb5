// The large view stands in for the display for every command of the Edit
// and File menus that reads the display: Find, Find Next and Find All search
// the text a piece at a time (Stop ends them) and show the place found;
// Select All and the copies take the whole text up to the stated limit;
// Print and Print Preview print what the view shows; the commands that would
// change the text say that it is shown read-only; font and colour change the
// view. The same steps in the display itself are the control.

#include "app/ui/LargeViewWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QPrinter>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/commands/DisplayFileCommands.h"
#include "app/commands/ToolCommands.h"
#include "app/frmDocPreview.h"
#include "app/frmStart.h"
#include "foundation/TempFiles.h"
#include "support/CommandOutput.h"
#include "support/Installed.h"
#include "support/MendingHost.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"

using namespace korvi;
using namespace korvi::app;

namespace {

// Reads just over the size from which a file goes to the large view.
std::string ReadsForTheView() { return NamedReads(0, kLargeReportBytes); }

// The text without the line breaks at its end.
std::string WithoutFinalBreaks(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// The text without blanks, line breaks and page breaks.
std::string PlainLetters(std::string text) {
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\f'; });
    return text;
}

// Whether the picture has a pixel of about this colour (the edges of
// letters are blended with the background).
bool HasColour(const QImage& image, QColor colour) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const auto near = [](int a, int b) { return std::abs(a - b) < 60; };
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            const QColor pixel = rgb.pixelColor(x, y);
            if (near(pixel.red(), colour.red()) && near(pixel.green(), colour.green()) &&
                near(pixel.blue(), colour.blue()))
                return true;
        }
    }
    return false;
}

bool Inked(const QImage& page) {
    for (int y = 0; y < page.height() / 4; ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128) return true;
    return false;
}

// The text of a PDF file as poppler's pdftotext reads it.
std::string PrintedText(const std::string& pdf) {
    EXPECT_TRUE(test::Installed("pdftotext", "poppler-utils"));
    return test::CommandOutput("pdftotext '" + pdf + "' -");
}

class LargeViewCommandsTest : public LargeViewWindow {
protected:
    void SetUp() override {
        LargeViewWindow::SetUp();
        QApplication::clipboard()->setText("before");
    }

    // Opens the bytes as a file on the start road.
    void open(const std::string& bytes, const std::string& name = "reads.fa") {
        OpenStartFile(*window, write(name, bytes));
    }
    // Chooses the command, closing at once a window it asks with: that
    // window's title, "" when it asked none. The timer goes with this step,
    // so that it closes no later test's window.
    std::string chooseClosingWhatItAsks(const char* command) {
        QString asked;
        const test::WindowWatch closer(test::ModalShown<QWidget>, [&asked](QWidget& modal) { asked = modal.windowTitle(); });
        choose(command);
        return asked.toStdString();
    }

    // Where the selection starts, and its text with LF between lines.
    struct Selection {
        std::uint64_t start;
        std::string text;
    };
    Selection selection() {
        if (view()) return {view()->selectionStart(), view()->selectedText("\n", "the test")};
        const QTextCursor cursor = display().textCursor();
        return {static_cast<std::uint64_t>(cursor.selectionStart()),
                cursor.selectedText().replace(QChar::ParagraphSeparator, '\n').toStdString()};
    }
    // Whether line `index` of the view is in sight.
    bool inSight(std::size_t index) {
        const std::size_t first = view()->firstVisibleLine();
        return index >= first && index < first + static_cast<std::size_t>(view()->verticalScrollBar()->pageStep());
    }

    // Answers the print dialog with a PDF file (none: Cancel) and records
    // whether it offered the selection.
    void printTo(const std::string& pdf) {
        window->choosePrinter = [this, pdf](QPrinter& printer, bool hasSelection) {
            ++printDialogs;
            offeredSelection = hasSelection;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf));
            return true;
        };
    }
    bool offeredSelection = false;
    int printDialogs = 0;
};

std::size_t LineOf(const std::string& text, std::size_t offset) {
    return static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

// The steps of a user on 266,470 reads (30 MB, the large view) and on the
// first 300 of them (the display): Find (Ctrl+F) and Find Next (F3) for a
// name on the first screen select it where it stands, Select All and Copy
// put the whole text on the clipboard, and Print Preview shows a page of
// text. Nothing is said on either road.
TEST_F(LargeViewCommandsTest, FindSelectAllCopyAndPreviewActOnWhatTheWindowShows) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get())) << "the shortcuts work in the active window";
    const struct {
        const char* name;
        std::size_t reads;
        bool inView;
    } cases[] = {{"30 MB of reads in the large view", 266470, true}, {"300 reads in the display", 300, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string reads = NamedReads(c.reads);
        open(reads);
        ASSERT_EQ(view() != nullptr, c.inView);

        QWidget* shown = view() ? static_cast<QWidget*>(view()) : &display();
        host.answerInput("read2");
        QTest::keyClick(shown, Qt::Key_F, Qt::ControlModifier);
        const std::size_t first = reads.find("read2"), second = reads.find("read2", first + 1);
        EXPECT_EQ(selection().start, first);
        EXPECT_EQ(selection().text, "read2");
        QTest::keyClick(shown, Qt::Key_F3);
        EXPECT_EQ(selection().start, second) << "read20";
        EXPECT_EQ(selection().text, "read2");
        if (c.inView) {
            EXPECT_TRUE(inSight(LineOf(reads, second)));
        }

        choose("EditSelectAll");
        choose("EditCopy");
        EXPECT_TRUE(WithoutFinalBreaks(QApplication::clipboard()->text().toStdString()) == WithoutFinalBreaks(reads));

        choose("FilePrintPreview");
        auto* preview = window->findChild<frmDocPreview*>();
        ASSERT_NE(preview, nullptr);
        EXPECT_TRUE(Inked(preview->picture(0)->pixmap().toImage())) << "a blank page";
        delete preview;
        EXPECT_TRUE(host.messages.empty()) << host.messages.front().text;
    }
}

// A Latin-1 text of named lines, the third holding names beyond ASCII, the
// last "Se\xf1ora_final_\xdf".
std::string Latin1Names(std::size_t lines) {
    std::string text;
    for (std::size_t k = 0; k < lines; ++k) {
        const std::string number = std::to_string(k + 100000).substr(1);
        text += (k == 2 ? ">M\xfcller_\xc5ngstr\xf6m_" + number + " Br\xfc" "cke " : ">s" + number + " plain ascii line ");
        for (int b = 0; b < 10; ++b) text += "ACGT";
        text += '\n';
    }
    return text + ">Se\xf1ora_final_\xdf ende\n";
}

// The steps of a user on a Latin-1 file of 2.6 MB (the large view) and on
// its first 300 lines (the display): Find and Find All find the names the
// window shows, where it shows them, and Select All and Copy give the text
// as shown.
TEST_F(LargeViewCommandsTest, FindSeeksALatin1FileAsTheWindowShowsIt) {
    const struct {
        const char* name;
        std::size_t lines;
        bool inView;
    } cases[] = {{"40,000 lines in the large view", 40000, true}, {"300 lines in the display", 300, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = Latin1Names(c.lines);
        open(bytes, "latin1.fas");
        ASSERT_EQ(view() != nullptr, c.inView);

        host.answerInput("Müller_Ångström");
        choose("EditFind");
        EXPECT_EQ(selection().start, bytes.find("M\xfcller"));
        EXPECT_EQ(selection().text, "Müller_Ångström");
        host.answerInput("ß");
        choose("EditFind");
        EXPECT_EQ(selection().start, bytes.rfind('\xdf'));

        host.answerInput("Brücke");
        host.answerMessage(MsgResult::OK);
        choose("EditFindAll");
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].text, "1 occurrences of Brücke found.");
        host.messages.clear();

        choose("EditSelectAll");
        choose("EditCopy");
        EXPECT_TRUE(WithoutFinalBreaks(QApplication::clipboard()->text().toStdString()) ==
                    WithoutFinalBreaks(QString::fromLatin1(bytes).toStdString()));
    }
}

// Tools > Align columns joins the marked tables the window shows: 2.4 MB of
// them in the large view (300 keys shared with a table of 75,000 lines), and
// the same form in 56 bytes in the display. The result shows in the
// display's own font and colour, not in the format the welcome page left,
// and the status bar names where the tables came from.
TEST_F(LargeViewCommandsTest, AlignColumnsJoinsTheTablesTheWindowShows) {
    std::string big = "AlignColumn 1\t1\n", bigJoined;
    for (int k = 0; k < 300; ++k) big += "g" + std::to_string(1000000 + k).substr(1) + "\t" + std::to_string(k) + "\n";
    big += "AlignColumn\n";
    for (int k = 0; k < 75000; ++k) {
        const std::string key = "g" + std::to_string(1000000 + k).substr(1);
        const std::string value = "MFE" + std::to_string(k) + std::string(20 - std::to_string(k).size(), 'x');
        big += key + "\t" + value + "\n";
        if (k < 300) bigJoined += key + "\t" + std::to_string(k) + "\t" + key + "\t" + value + "\n";
    }
    const struct {
        const char* name;
        std::string text;
        bool inView;
        std::string joined;
    } cases[] = {
        {"2.4 MB in the large view", big, true, bigJoined},
        {"56 bytes in the display", "AlignColumn 1\t1\ng1\t10\ng2\t20\ng3\t30\nAlignColumn\ng1\tA\ng3\tC\n", false,
         "g1\t10\tg1\tA\ng3\t30\tg3\tC\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window = std::make_unique<frmStart>();  // the welcome page in the display
        const std::string path = write("marked.txt", c.text);
        OpenStartFile(*window, path);
        ASSERT_EQ(view() != nullptr, c.inView);
        EXPECT_EQ(chooseClosingWhatItAsks("ToolAlignCol"), "") << "it asked for two files";
        EXPECT_TRUE(host.messages.empty()) << host.messages.front().text;
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(view(), nullptr);
        EXPECT_TRUE(display().toPlainText().toStdString() == c.joined) << display().toPlainText().size();
        QTextCursor at(display().document());
        at.setPosition(1);
        EXPECT_EQ(at.charFormat().foreground().color(), display().palette().text().color());
        EXPECT_EQ(QFontInfo(at.charFormat().font()).family(), QFontInfo(display().font()).family());
        EXPECT_EQ(at.charFormat().font().pointSizeF(), display().font().pointSizeF());
        EXPECT_EQ(window->panelText(1).toStdString(), c.inView ? "Align columns of " + path : "Align columns of the tables in the display");
    }
}

// Text without marked tables, in the view as in the display, has the
// command ask for the two files (closed here unanswered), and stays shown.
TEST_F(LargeViewCommandsTest, AlignColumnsAsksForTheFilesWhenTheTextHoldsNoMarkedTables) {
    for (const bool inView : {true, false}) {
        SCOPED_TRACE(inView ? "the large view" : "the display");
        open(inView ? ReadsForTheView() : NamedReads(3));
        const auto shown = [&] { return inView ? view()->path() : display().toPlainText().toStdString(); };
        ASSERT_EQ(view() != nullptr, inView);
        const std::string before = shown();
        EXPECT_EQ(chooseClosingWhatItAsks("ToolAlignCol"), "Align arrays");
        EXPECT_TRUE(host.messages.empty()) << host.messages.front().text;
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(view() != nullptr, inView);
        EXPECT_EQ(shown(), before);
    }
}

// A text the view shows with one "AlignColumn": at its first byte (a first
// table with no second), or, its first line being no mark, across the end of
// the view's first piece of reading, at the start of its third and within
// it: the command takes the display's road and says why it cannot join,
// rather than asking for two files as for text without the mark.
TEST_F(LargeViewCommandsTest, AlignColumnsFindsItsMarkAtTheStartAndBeyondTheFirstPieceAndSaysWhy) {
    constexpr std::size_t piece = LargeText::kPieceBytes;
    const std::string noSecond = "The display holds no second \"AlignColumn\" line before table 2.",
                      noFirst = "The first line of the display must begin with \"AlignColumn\".";
    const struct {
        std::size_t at;
        const std::string& problem;
    } cases[] = {{0, noSecond}, {piece - 5, noFirst}, {2 * piece, noFirst}, {2 * piece + 777, noFirst}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        std::string text;
        while (text.size() < c.at) text += "line of text " + std::to_string(text.size()) + "\n";
        text.resize(c.at);
        text += "AlignColumn\n";
        while (text.size() < 2 * piece + 4096) text += "more text\n";
        open(text, "marked late.txt");
        ASSERT_NE(view(), nullptr);
        host.answerMessage(MsgResult::OK);
        EXPECT_EQ(chooseClosingWhatItAsks("ToolAlignCol"), "") << "it asked for two files";
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].text, c.problem);
        host.messages.clear();
    }
}

// Marked tables larger than a command takes from the view are not joined:
// the command says why, naming the sizes, and the view stays.
TEST_F(LargeViewCommandsTest, AlignColumnsSaysWhyItLeavesTablesLargerThanItTakes) {
    std::string marked = "AlignColumn 1\t1\ng1\t1\nAlignColumn\n";
    const std::string row = "g1\t" + std::string(1000, 'x') + "\n";
    while (marked.size() <= kSelectionBytes + (1 << 20)) marked += row;
    open(marked, "marked.txt");
    ASSERT_NE(view(), nullptr);
    host.answerMessage(MsgResult::OK);
    choose("ToolAlignCol");
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text,
              "Align columns takes at most 67.1 MB of the display's text, and the text shown holds 68.2 MB.");
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(view(), nullptr);
}

// Where the search starts and what it says: Find Next before any Find asks
// for the text; the place found far down the file (not yet indexed) is
// selected and scrolled into sight; Find Next past the last occurrence finds
// it again from the caret; a text that is not there and an empty text are
// said so. With nothing selected the search starts at the first line in
// sight.
TEST_F(LargeViewCommandsTest, FindShowsThePlaceFoundAndSaysWhatItDidNotFind) {
    const std::string reads = ReadsForTheView() + ">TAILMARK\n";
    const std::size_t tail = reads.rfind("TAILMARK");
    open(reads);
    ASSERT_TRUE(view()->indexing()) << "the search must not wait for the index";

    host.answerInput("TAILMARK");
    choose("EditFindNext");
    ASSERT_EQ(host.inputs.size(), 1u);
    EXPECT_EQ(selection().start, tail);
    EXPECT_TRUE(inSight(LineOf(reads, tail)));
    EXPECT_GT(view()->firstVisibleLine(), 0u);
    choose("EditFindNext");
    EXPECT_EQ(selection().start, tail);
    EXPECT_TRUE(host.messages.empty());

    const struct {
        std::string typed;
        const char* said;
    } refused[] = {{"not in the file", "String not found."}, {"", "You specified an empty search string."}};
    for (const auto& r : refused) {
        host.messages.clear();
        host.answerInput(r.typed);
        host.answerMessage(MsgResult::OK);
        choose("EditFind");
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].text, r.said);
        EXPECT_EQ(selection().start, tail) << "the selection stays";
    }

    // "read1" stands on the first line and again further down.
    open(reads);
    view()->verticalScrollBar()->setValue(100);
    host.answerInput("read1");
    choose("EditFind");
    EXPECT_EQ(selection().start, reads.find("read1", reads.find(">read51\n")));
}

// Find All counts the occurrences without overlap in the whole file, as
// the display does, and marks those in sight red and bold.
TEST_F(LargeViewCommandsTest, FindAllCountsInTheWholeFileAndMarksThoseInSight) {
    const std::string reads = ReadsForTheView();
    std::size_t count = 0;
    for (std::size_t at = reads.find("AAC"); at != std::string::npos; at = reads.find("AAC", at + 3)) ++count;
    ASSERT_GT(count, 1000u);
    open(reads);
    EXPECT_FALSE(HasColour(view()->viewport()->grab().toImage(), QColor(255, 0, 0)));
    host.answerInput("AAC");
    host.answerMessage(MsgResult::OK);
    choose("EditFindAll");
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, std::to_string(count) + " occurrences of AAC found.");
    EXPECT_TRUE(HasColour(view()->viewport()->grab().toImage(), QColor(255, 0, 0)));
}

// Stop on the progress bar ends a search through the whole file, and the
// reading of the file up to a place found far into it: nothing is said or
// selected.
TEST_F(LargeViewCommandsTest, StopEndsASearchOfTheWholeFile) {
    const std::string reads = NamedReads(0, 12 << 20) + ">TAILMARK\n";
    // The search's own updates, counted on a run to its end: those before
    // the reading up to the place found sets the bar anew.
    open(reads);
    host.answerInput("TAILMARK");
    choose("EditFind");
    ASSERT_EQ(selection().start, reads.rfind("TAILMARK"));
    int searchUpdates = 0, ranges = 0;
    for (const test::ProgressCall& call : host.progressCalls) {
        if (call.kind == test::ProgressCall::Range && ++ranges == 2) break;
        if (call.kind == test::ProgressCall::Value) ++searchUpdates;
    }
    ASSERT_EQ(ranges, 2) << "the file was read up to the place found on the bar";

    open(reads);
    const struct {
        const char* command;
        const char* typed;
        int updates;  // before the Stop
    } cases[] = {{"EditFind", "not in the file", 3},
                 {"EditFindAll", "not in the file", 3},
                 {"EditFind", "TAILMARK", searchUpdates + 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.typed);
        host.answerInput(c.typed);
        host.requestCancelAfter(c.updates);
        choose(c.command);
        EXPECT_TRUE(host.messages.empty());
        EXPECT_FALSE(view()->hasSelection());
    }
}

// The commands that would change the text say that it is shown read-only,
// and the view stays; Undo has nothing to undo.
TEST_F(LargeViewCommandsTest, CommandsThatWouldChangeTheTextSaySoAndTheViewStays) {
    open(ReadsForTheView());
    const struct {
        const char* command;
        const char* caption;
    } cases[] = {{"EditCut", "Cut"}, {"EditPaste", "Paste"}, {"EditPasteTxt", "Paste text only"}};
    for (const auto& c : cases) {
        host.messages.clear();
        host.answerMessage(MsgResult::OK);
        choose(c.command);
        ASSERT_EQ(host.messages.size(), 1u) << c.command;
        EXPECT_EQ(host.messages[0].text,
                  std::string(c.caption) + " cannot change the display's text: a text of 2.1 MB is shown read-only.");
    }
    choose("EditUndo");
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(view(), nullptr);
    EXPECT_TRUE(view()->isVisible());
    EXPECT_TRUE(display().document()->isEmpty());
}

// The spreadsheet copies take the view's selected lines.
TEST_F(LargeViewCommandsTest, SpreadsheetCopiesTakeTheSelectedLines) {
    std::string report;
    for (int k = 0; report.size() < kLargeReportBytes; ++k)
        report += "Homo sapiens " + std::to_string(k) + "  0.12   0.34\r\n";
    ShowReportText(display(), report);
    ASSERT_NE(view(), nullptr);
    view()->selectLines(1, 2);
    choose("EditCopy2Excel");
    EXPECT_EQ(QApplication::clipboard()->text(), "Homo\tsapiens\t1\t0.12\t0.34\r\nHomo\tsapiens\t2\t0.12\t0.34");
    host.answerInput("3");
    choose("EditCopy2ExcelRightN");
    EXPECT_EQ(QApplication::clipboard()->text(), "Homo sapiens 1\t0.12\t0.34\nHomo sapiens 2\t0.12\t0.34");
    EXPECT_TRUE(host.messages.empty());
}

// Print puts the view's selection, or its whole text, on paper: a line too
// long for the page wraps onto the next rows, as poppler's pdftotext reads
// it back. Stop ends a print of the whole file without a word, and the file
// printed into stays as it was.
TEST_F(LargeViewCommandsTest, PrintPrintsTheSelectionOrTheWholeTextAndStopEndsIt) {
    std::mt19937 draw(10);
    std::string bases;
    for (std::size_t k = 0; k < kLongLineBytes + 100; ++k) bases += "ACGT"[draw() % 4];
    open("head\n" + bases + "\ntail\n", "long.txt");
    ASSERT_NE(view(), nullptr);

    const std::string whole = folder / "whole.pdf";
    printTo(whole);
    choose("FilePrint");
    EXPECT_FALSE(offeredSelection);
    const std::string printed = PlainLetters(PrintedText(whole));
    EXPECT_TRUE(printed == "head" + bases + "tail") << printed.size() << " letters printed";

    host.answerInput("tail");
    choose("EditFind");
    const std::string part = folder / "part.pdf";
    printTo(part);
    choose("FilePrint");
    EXPECT_TRUE(offeredSelection);
    EXPECT_EQ(PlainLetters(PrintedText(part)), "tail");

    open(ReadsForTheView());
    const std::string kept = folder / "kept.pdf";
    test::WriteWholeFile(kept, "an earlier print");
    printTo(kept);
    const std::size_t tracked = TrackedTempFiles().size();
    host.requestCancelAfter(2);
    choose("FilePrint");
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(test::ReadWholeFile(kept), "an earlier print");
    EXPECT_EQ(TrackedTempFiles().size(), tracked) << "nothing left in the temp folder";
}

// A print stopped between its pages tells its caller so, as the cancel: a
// caller that went on would take the pages printed so far for the whole.
TEST_F(LargeViewCommandsTest, AStoppedPrintEndsInTheCancelForItsCaller) {
    open(ReadsForTheView());
    ASSERT_NE(view(), nullptr);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(folder / "stopped.pdf"));
    host.requestCancelAfter(2);
    EXPECT_EQ(test::Raised([&] { view()->print(printer, PrintBody(printer)); }).number, errnum::DialogCancelled);
}

// Print Preview pages through what a print would print, from the large view
// and from the display: its page count, Next and Previous (each off at its
// end), a page other than the first drawn.
TEST_F(LargeViewCommandsTest, PrintPreviewPagesThroughThePrint) {
    const struct {
        const char* name;
        std::string text;
        bool inView;
    } cases[] = {{"the large view, for a line too long for the display", "head\n" + std::string(kLongLineBytes, 'A') + "\ntail\n", true},
                 {"the display", NamedReads(200), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.text);
        ASSERT_EQ(view() != nullptr, c.inView);
        choose("FilePrintPreview");
        auto* preview = window->findChild<frmDocPreview*>();
        ASSERT_NE(preview, nullptr);
        auto* page = test::Control<QLabel>(*preview, "lblPage");
        auto* next = test::Control<QPushButton>(*preview, "cmdNext");
        auto* previous = test::Control<QPushButton>(*preview, "cmdPrevious");
        ASSERT_TRUE(page && next && previous);
        const QString label = page->text();
        const QStringList words = label.split(' ');
        ASSERT_EQ(words.size(), 4) << label.toStdString();
        const int pages = words[3].toInt();
        EXPECT_GT(pages, 1) << label.toStdString();
        EXPECT_EQ(label, "Page 1 of " + QString::number(pages));
        EXPECT_FALSE(previous->isEnabled());
        const QImage first = preview->picture(0)->pixmap().toImage();

        QTest::mouseClick(next, Qt::LeftButton);
        EXPECT_EQ(page->text(), "Page 2 of " + QString::number(pages));
        EXPECT_TRUE(previous->isEnabled());
        EXPECT_TRUE(Inked(preview->picture(0)->pixmap().toImage()));
        EXPECT_FALSE(preview->picture(0)->pixmap().toImage() == first);
        QTest::mouseClick(previous, Qt::LeftButton);
        EXPECT_TRUE(preview->picture(0)->pixmap().toImage() == first);

        for (int k = 1; k < pages + 2; ++k) QTest::mouseClick(next, Qt::LeftButton);
        EXPECT_EQ(page->text(), QString("Page %1 of %1").arg(pages));
        EXPECT_FALSE(next->isEnabled());
        EXPECT_TRUE(host.messages.empty());
        delete preview;
    }
}

// Stop on the progress bar ends the count of a large view's pages for its
// preview: no preview is shown, and nothing is said. The report is indexed
// whole before, so that only the count can see the Stop.
TEST_F(LargeViewCommandsTest, StopEndsTheCountOfAPreviewsPages) {
    ShowReportText(display(), ReadsForTheView());
    ASSERT_NE(view(), nullptr);
    host.requestCancelAfter(3);
    choose("FilePrintPreview");
    EXPECT_EQ(window->findChild<frmDocPreview*>(), nullptr);
    EXPECT_TRUE(host.messages.empty());
}

// A print into a file on a full disk, from the large view and from the
// display: while the error box is up the old file is whole and alone in its
// folder, and Retry writes the print whole without asking for the printer
// again.
TEST_F(LargeViewCommandsTest, APrintIntoAFileOnAFullDiskKeepsTheOldFileAndRetryWritesIt) {
    const struct {
        const char* name;
        std::string text;
        const char* printed;
    } cases[] = {{"the large view", ReadsForTheView(), "read2"},
                 {"the display", NamedReads(30), "read2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.text);
        host.answerInput("read2");
        choose("EditFind");
        const test::TempFolder printFolder;
        const std::string pdf = printFolder / "print.pdf";
        test::WriteWholeFile(pdf, "an earlier print");
        printTo(pdf);
        printDialogs = 0;
        test::MendingHost ui;
        test::UseHost mending(ui);
        ui.watched = pdf;
        const test::SaveFault& fullDisk = test::SaveFaults().at(0);
        ui.fault.emplace(fullDisk.fault);
        ui.answerMessage(MsgResult::Retry);
        choose("FilePrint");
        test::ExpectRetriedSave(ui, fullDisk, "an earlier print");
        EXPECT_EQ(printDialogs, 1) << "Retry asked for the printer again";
        EXPECT_EQ(PlainLetters(PrintedText(pdf)), c.printed);
    }
}

// Save Display Buffer saves a tree selected in the view alone, as in the
// display.
TEST_F(LargeViewCommandsTest, ATreeSelectedInTheViewIsSavedAlone) {
    ShowReportText(display(), ReadsForTheView() + "((a,b),c);");
    view()->selectLines(view()->lineCount() - 1, view()->lineCount() - 1);
    const std::string path = folder / "tree.dnd";
    host.answerMessage(MsgResult::No);  // PHYLIP format
    host.answerFile(path);
    host.answerMessage(MsgResult::OK);
    choose("FileSaveBuffer");
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0].title, "Tree Format");
    EXPECT_EQ(test::ReadWholeFile(path), "((a,b),c);\r\n");
}

// Change font and Change color change the view's whole text.
TEST_F(LargeViewCommandsTest, FontAndColourChangeTheView) {
    open(ReadsForTheView());
    const int pageLines = view()->verticalScrollBar()->pageStep();
    QFont large = view()->font();
    large.setPointSizeF(std::max(view()->font().pointSizeF(), 8.0) * 2);
    window->chooseFont = [&](const QFont&) { return std::optional<QFont>(large); };
    window->chooseColor = [](const QColor&) { return std::optional<QColor>(QColor(0, 0, 255)); };
    choose("EditChangeFont");
    choose("EditChangeColor");
    EXPECT_EQ(view()->font().pointSize(), large.pointSize());
    EXPECT_LT(view()->verticalScrollBar()->pageStep(), pageLines);
    EXPECT_TRUE(HasColour(view()->viewport()->grab().toImage(), QColor(0, 0, 255)));
}

}  // namespace

// The Edit menu on the display: copy to a spreadsheet, copy, cut and paste,
// Find, Find Next and Find All, and Find All stopped through the Stop on
// screen, which ends as a cancel that leaves the display as it was. Find All
// changes no text, so it is no road of the stop roads' table, whose check of
// a finished run reads the text shown.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <QApplication>
#include <QClipboard>
#include <QProgressBar>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>

#include "app/frmStart.h"
#include "app/ui/stop/StopRoads.h"
#include "foundation/Host.h"
#include "foundation/ui/RichTextBox.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/MenuRun.h"

using namespace korvi;
using namespace korvi::app;

namespace {

// Runs Edit menu commands by name on a real main window, then compares the clipboard, the display
// and the recorded prompts and boxes with what is expected. DisplayEditTest answers prompts
// through a scripted host; FindAllStop uses a host that also counts polls and presses Stop after a
// chosen one. Answers, text and selection have to be in place before runCommand, and the results
// are read after it returns. The clipboard belongs to the application and outlives a test, so
// DisplayEditTest overwrites it before each one.
class DisplayEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt allows no widget before the application object exists, which is why the window is a
        // pointer filled here and not a plain member.
        test::EnsureQApplication();
        window = std::make_unique<frmStart>();
        // A known leftover tells a command that empties the clipboard from one that never touches
        // it.
        clipboard()->setText("stale");
    }

    static QClipboard* clipboard() { return QApplication::clipboard(); }
    static std::string copied() { return clipboard()->text().toStdString(); }
    QTextEdit& display() { return *window->RichTextBox1(); }

    // Puts the text into the display and selects [from, from + length); a
    // negative length selects everything.
    void showAndSelect(const QString& text, int from = 0, int length = -1) {
        display().setPlainText(text);
        QTextCursor c = display().textCursor();
        // setPosition without KeepAnchor moves anchor and position together, and the second move
        // then stretches the selection. With from 4 and length 3, "one two three" has "two"
        // selected; length 0 leaves a bare cursor.
        c.setPosition(from);
        if (length < 0)
            c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        else
            c.setPosition(from + length, QTextCursor::KeepAnchor);
        // textCursor() hands out a copy, so the selection shows in the display only once it is set
        // back.
        display().setTextCursor(c);
    }

    // Members are destroyed in reverse order, so the window goes while the host it may ask is
    // still there.
    test::ScriptedHost host;
    test::UseHost use{host};
    std::unique_ptr<frmStart> window;
};

// A line of `fields` one-letter fields separated by blanks.
QString BlankSeparatedLine(int fields, QChar letter) {
    // Three fields of 'a' give "a0 a1 a2": n fields hold n - 1 blanks, and the numbers reveal a
    // field that lands in the wrong place.
    QStringList parts;
    for (int i = 0; i < fields; ++i) parts << QString(letter) + QString::number(i);
    return parts.join(' ');
}

TEST_F(DisplayEditTest, CopyToExcelOfBlanksSaysSoAndLeavesTheClipboardEmpty) {
    showAndSelect("   ");
    host.answerMessage(MsgResult::OK);
    window->runCommand("EditCopy2Excel");
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "You did not highlight anything to copy.");
    EXPECT_EQ(host.messages[0].icon, MsgIcon::Information);
    EXPECT_TRUE(clipboard()->text().isEmpty());
}

TEST_F(DisplayEditTest, CopyToExcelTurnsRunsOfBlanksIntoTabs) {
    // Each run of blanks becomes one tab whatever its length. The run that opens the second line
    // counts too, giving an empty first cell, and the line break turns into CR LF.
    showAndSelect("a  b   c\n  x y");
    window->runCommand("EditCopy2Excel");
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(copied(), "a\tb\tc\r\n\tx\ty");
}

// 256 fields make 255 tabs: a spreadsheet row still holds them.
TEST_F(DisplayEditTest, CopyToExcelAsksToTransposeOnlyAboveTwoHundredFiftyFiveTabs) {
    struct Case {
        int fields;
        std::optional<MsgResult> answer;  // none: no question expected
        bool transposed;
    };
    // The two sides of the limit: 256 fields make 255 tabs and no question, 257 make 256 tabs and
    // the question, tried with both answers.
    for (const Case& c : {Case{256, std::nullopt, false}, Case{257, MsgResult::Yes, true},
                          Case{257, MsgResult::No, false}}) {
        SCOPED_TRACE(c.fields);
        // One host serves all the cases, so boxes of the case before would spoil the count below.
        host.messages.clear();
        if (c.answer) host.answerMessage(*c.answer);
        const QString first = BlankSeparatedLine(c.fields, 'a'), second = BlankSeparatedLine(c.fields, 'b');
        showAndSelect(first + "\n" + second);
        window->runCommand("EditCopy2Excel");

        ASSERT_EQ(host.messages.size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(host.messages[0].text,
                      "There are more than 256 columns. Do you want to transpose to fit the data to an excel sheet?");
            EXPECT_EQ(host.messages[0].buttons, MsgButtons::YesNo);
        }
        const QString copied = clipboard()->text();
        if (c.transposed) {
            const QStringList lines = copied.split("\r\n");
            // Transposing turns 257 columns of two lines into 257 lines of two fields. Splitting
            // at the breaks gives 258 pieces, the last one empty.
            ASSERT_EQ(lines.size(), c.fields + 1);  // the last break ends the last line
            EXPECT_EQ(lines[0].toStdString(), "a0\tb0\t");
            // Both fields end in a tab, the last one included. A single arg() fills both %1
            // markers, as they carry the same number.
            EXPECT_EQ(lines[c.fields - 1], QString("a%1\tb%1\t").arg(c.fields - 1));
        } else {
            EXPECT_EQ(copied.toStdString(), QString(first + "\r\n" + second).replace(' ', '\t').toStdString());
        }
    }
}

TEST_F(DisplayEditTest, CopyToExcelNeverTransposesASingleLine) {
    // 300 fields make 299 tabs, well over the limit, yet with one line no question is expected.
    showAndSelect(BlankSeparatedLine(300, 'a'));
    window->runCommand("EditCopy2Excel");
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(clipboard()->text().count('\t'), 299);
}

TEST_F(DisplayEditTest, CopyRightmostColumnsKeepsTheLastNFieldsApart) {
    struct Case {
        std::optional<std::string> answer;
        std::string clipboard;
    };
    // "stale" with a box: the answer is no whole number of columns and is refused.
    const Case cases[] = {
        {"0", "stale"},
        {"many", "stale"},
        {"", "stale"},
        {"2.5", "stale"},
        {std::nullopt, "stale"},  // Cancel
        {"1", "Homo\tsapiens\t0.12\t0.34"},
        {"2", "Homo sapiens 0.12\t0.34"},
        {"3", "Homo sapiens\t0.12\t0.34"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.value_or("<Cancel>"));
        clipboard()->setText("stale");
        host.inputs.clear();
        host.messages.clear();
        host.answerInput(c.answer);
        // Cancel leaves the clipboard alone as a refused answer does, but without a box. Only an
        // answer that was given counts as refused, so *c.answer below always has a value.
        const bool refused = c.answer && c.clipboard == "stale";
        if (refused) host.answerMessage(MsgResult::OK);
        // Three fields are parted by the last two gaps: for 3 both become tabs and "Homo sapiens"
        // keeps its blank, for 2 only the last gap does. For 1 every gap is expected as a tab.
        showAndSelect("Homo sapiens   0.12  0.34");
        window->runCommand("EditCopy2ExcelRightN");
        ASSERT_EQ(host.inputs.size(), 1u);
        EXPECT_EQ(host.inputs[0].prompt, "How many rightmost columns to copy?");
        EXPECT_EQ(host.inputs[0].title, "Input");
        EXPECT_EQ(host.inputs[0].defaultText, "2");
        EXPECT_EQ(copied(), c.clipboard);
        ASSERT_EQ(host.messages.size(), refused ? 1u : 0u);
        if (refused) {
            EXPECT_NE(host.messages[0].text.find("holds \"" + *c.answer + "\", which is not a whole number from 1"),
                      std::string::npos)
                << host.messages[0].text;
        }
    }
}

TEST_F(DisplayEditTest, CopyRightmostColumnsWorksLineByLine) {
    host.answerInput("2");
    showAndSelect("a 1 2\nb c 3 4\nd");
    window->runCommand("EditCopy2ExcelRightN");
    // A line with fewer fields than asked for, here "d", passes unchanged, and the breaks stay
    // plain LF, unlike those of EditCopy2Excel.
    EXPECT_EQ(copied(), "a 1\t2\nb c 3\t4\nd");
}

TEST_F(DisplayEditTest, CopyAndCutPutTheSelectionOnTheClipboard) {
    showAndSelect("keep this", 0, 0);
    window->runCommand("EditCopy");
    EXPECT_TRUE(clipboard()->text().isEmpty()) << "copying nothing leaves nothing";

    showAndSelect("keep this", 5, 4);
    window->runCommand("EditCopy");
    EXPECT_EQ(copied(), "this");
    // Copy leaves the selection standing, so the cut takes the same "this".
    window->runCommand("EditCut");
    EXPECT_EQ(display().toPlainText(), "keep ");

    window->runCommand("EditUndo");
    EXPECT_EQ(display().toPlainText(), "keep this");
    window->runCommand("EditSelectAll");
    EXPECT_EQ(display().textCursor().selectedText(), "keep this");
}

TEST_F(DisplayEditTest, PasteTextOnlyReplacesTheSelectionWithTheClipboardText) {
    showAndSelect("one two three", 4, 3);
    clipboard()->setText("2");
    window->runCommand("EditPasteTxt");
    EXPECT_EQ(display().toPlainText(), "one 2 three");

    // Four characters from 4 take "two" and the blank after it, so pasting an empty clipboard
    // simply deletes them and one blank remains.
    showAndSelect("one two three", 4, 4);
    clipboard()->clear();
    window->runCommand("EditPasteTxt");
    EXPECT_EQ(display().toPlainText(), "one three");

    showAndSelect("one two three", 4, 3);
    clipboard()->setText("TWO");
    window->runCommand("EditPaste");
    EXPECT_EQ(display().toPlainText(), "one TWO three");
}

TEST_F(DisplayEditTest, FindNextBeforeAnyFindAsksForTheText) {
    showAndSelect("GAATTC and GAATTC", 0, 0);
    host.answerInput("GAATTC");
    window->runCommand("EditFindNext");
    ASSERT_EQ(host.inputs.size(), 1u);
    EXPECT_EQ(host.inputs[0].prompt, "Enter text to be found (case-sensitive):");
    EXPECT_EQ(display().textCursor().selectionStart(), 0);

    window->runCommand("EditFindNext");  // remembers the search: no second prompt
    EXPECT_EQ(host.inputs.size(), 1u);
    // The first hit covers 0 to 5 and " and " takes five more places, so the second starts at 11.
    EXPECT_EQ(display().textCursor().selectionStart(), 11);
    EXPECT_EQ(display().textCursor().selectedText(), "GAATTC");
}

TEST_F(DisplayEditTest, FindAllCountsCaseSensitiveHitsWithoutOverlap) {
    struct Case {
        std::string wanted;
        std::string message;
    };
    // In "AAAA" the hits of "AA" start at 0 and 2; counting overlaps would give 3. After "AAA"
    // only one letter is left, too short for a second hit.
    for (const Case& c : {Case{"AA", "2 occurrences of AA found."}, Case{"aa", "0 occurrences of aa found."},
                          Case{"AAA", "1 occurrences of AAA found."}}) {
        SCOPED_TRACE(c.wanted);
        host.messages.clear();
        host.inputs.clear();
        showAndSelect("AAAA", 0, 0);
        host.answerInput(c.wanted);
        host.answerMessage(MsgResult::OK);
        window->runCommand("EditFindAll");
        ASSERT_EQ(host.inputs.size(), 1u);
        EXPECT_EQ(host.inputs[0].prompt, "Enter the search string: ");
        EXPECT_EQ(host.inputs[0].title, "Find All");
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].text, c.message);
        EXPECT_EQ(host.messages[0].icon, MsgIcon::Information);
    }
    // The hits stay red and bold.
    QTextCursor c(display().document());
    c.setPosition(1);
    // charFormat() describes the character before the cursor, so position 1 reads the first A,
    // part of the hit from the last case.
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(255, 0, 0));
}

TEST_F(DisplayEditTest, FindAllWithNothingToLookForEndsQuietly) {
    showAndSelect("AAAA", 0, 0);
    host.answerInput(std::nullopt);
    window->runCommand("EditFindAll");
    EXPECT_TRUE(host.messages.empty());
}

}  // namespace

namespace korvi::app {
namespace {

using stop_roads::StopHost;

// Some 20,000 lines of a matrix report, a "1" in almost every number.
QString LongReport() {
    // For k = 1 the line holds Pt_2, 0.1371 and 0.500000, so two hits. The length gives the search
    // enough work to be stopped midway.
    QString text;
    for (int k = 0; k < 20000; ++k)
        text += QStringLiteral("Pt_%1  %2  %3\n").arg(k % 68 + 1).arg(k * 0.1371, 10, 'f', 4).arg(1.0 / (k + 1), 10, 'f', 6);
    return text;
}

class FindAllStop : public ::testing::Test {
protected:
    void SetUp() override {
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        // The host is given the window's own progress bar, looked up by its object name.
        ui.bar.setProgressBar(main.findChild<QProgressBar*>("ProgressBar1"));
    }

    // Find All for "1" in the report, Stop pressed after the k-th poll (0: never).
    void FindAll(int pressAfter) {
        main.RichTextBox1()->setPlainText(LongReport());
        // Taken after the text is set and before the search, so it holds the formatting that a
        // stopped run has to bring back.
        before = RichDocumentOf(*main.RichTextBox1()->document());
        // Polls, boxes and the press point start afresh, since a test calls this twice on the same
        // host.
        ui.seen = {};
        ui.pressAfter = pressAfter;
        ui.messages.clear();
        ui.answerInput("1");
        ui.runStarts();
        main.runCommand("EditFindAll");
        ui.runEnded();
        ASSERT_TRUE(QTest::qWaitFor([] { return !test::StopButton() || !test::StopButton()->isVisible(); }));
    }

    // Members are built in this order: the application, the host and the settings folder have to
    // exist before main, which is a widget held by value.
    QApplication& app = test::EnsureQApplication();
    test::LeaseForTest lease{2};  // WorkClock's share of the work, the same on every machine
    StopHost ui;
    test::UseHost use{ui};
    test::TempFolder temp;
    test::OwnSettings settings{temp};
    frmStart main;
    RichDocument before;
};

TEST_F(FindAllStop, AsksOftenAndStoppedLeavesTheDisplayAsItWas) {
    FindAll(0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find(" occurrences of 1 found."), std::string::npos) << ui.messages[0].text;
    // Shows that the comparison notices colouring; without this the equality after the stopped run
    // would prove nothing.
    EXPECT_FALSE(RichDocumentOf(*main.RichTextBox1()->document()) == before) << "nothing was coloured";
    // A copy, because the next FindAll resets ui.seen.
    const stop_roads::RunSeen whole = ui.seen;
    ASSERT_GE(whole.polls, 8) << "a run that asks this seldom cannot be stopped in its middle";
    EXPECT_LT(whole.longestStretch, stop_roads::Promptly(whole)) << "the run went this long without asking whether to stop";

    // Stops a quarter of the way in: 40 polls would give a press after the 10th. The minimum of 8
    // above keeps this at 2 or more, never the 0 that means no press.
    FindAll(whole.polls / 4);
    const stop_roads::RunSeen& stopped = ui.seen;
    ASSERT_EQ(stopped.stopsShown, 1) << "the Stop never showed, or several did";
    stop_roads::ExpectEndedSoonAfterTheStop(whole, stopped);
    EXPECT_TRUE(RichDocumentOf(*main.RichTextBox1()->document()) == before) << "a stopped run left colours behind";
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(ui.messages.empty()) << "a stopped run said: " << ui.messages.front().text;
}

}  // namespace
}  // namespace korvi::app

/*
 * Drives the File commands of the main window that save, load, print and preview the text display.
 * A test puts text into the display, queues answers on the scripted host in the order in which the
 * boxes will ask for them, and runs a command by name. It then checks the recorded boxes, the
 * display and the files in a temporary folder. Printing takes its printer from a hook on the
 * window and is checked by reading the PDF back as text, so pdftotext must be installed.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPrinter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/frmDocPreview.h"
#include "app/frmStart.h"
#include "foundation/DisplayText.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "foundation/RichText.h"
#include "foundation/ui/WinAPI.h"
#include "support/QtApp.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

using namespace korvi;
using namespace korvi::app;

namespace {

// The text of a PDF file as poppler's pdftotext reads it.
std::string PdfText(const std::string& pdf) {
    // The layout option keeps the words of a printed line together, so that a whole row can be
    // searched for. The dash sends the text to standard output, and the quotes keep the path one
    // argument.
    const std::string command = "pdftotext -layout '" + pdf + "' -";
    // The pointer closes the pipe with pclose on every way out. If the pipe could not be opened it
    // is null, the check reports it and the loop below does not run.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    EXPECT_TRUE(pipe) << command;
    std::string text;
    // A line longer than the 4095 characters that fit arrives in pieces, which appending joins
    // again.
    std::array<char, 4096> buffer{};
    while (pipe && fgets(buffer.data(), buffer.size(), pipe.get())) text += buffer.data();
    return text;
}

// Keeps the host and the folder declared before the window, so the window is destroyed first.
class DisplayFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQApplication();
        window = std::make_unique<frmStart>();
    }

    QTextEdit& display() { return *window->RichTextBox1(); }

    // The first position sets the anchor and the second drags the selection to its end, so the
    // character at the end position is not included.
    void select(int from, int to) {
        QTextCursor c = display().textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        display().setTextCursor(c);
    }

    test::ScriptedHost host;
    test::UseHost use{host};
    test::TempFolder folder;
    std::unique_ptr<frmStart> window;
};

// Holds an empty line and has no line end after the last one, the two places where saving and
// loading could change the text.
const QString kReport = "Distance matrix:\n  face01   0.00000\n  face02   0.12345   0.00000\n\nlast line";

TEST_F(DisplayFileTest, ASavedDisplayLoadsBackWithTheSameText) {
    const std::string path = folder / "report.txt";
    display().setPlainText(kReport);
    host.answerFile(path);
    host.answerMessage(MsgResult::OK);
    window->runCommand("FileSaveBuffer");
    ASSERT_EQ(host.fileDialogs.size(), 1u);
    EXPECT_EQ(host.fileDialogs[0].kind, test::FileDialogKind::Save);
    EXPECT_EQ(host.fileDialogs[0].request.title, "Save file in rich text format");
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Buffer has been saved to " + path + " in text format.");
    // Each line end is written as CR and LF, and the last line gets one too although the display
    // has none there.
    EXPECT_EQ(test::ReadWholeFile(path),
              "Distance matrix:\r\n  face01   0.00000\r\n  face02   0.12345   0.00000\r\n\r\nlast line\r\n");

    display().clear();
    host.answerFile(path);  // an empty display is replaced without a question
    window->runCommand("FileLoadTextFile");
    EXPECT_EQ(host.fileDialogs[1].kind, test::FileDialogKind::Open);
    EXPECT_EQ(host.fileDialogs[1].request.title, "Load text file into display");
    // Loading drops the closing line end that saving added, so the round trip gives back the same
    // text.
    EXPECT_EQ(display().toPlainText().toStdString(), kReport.toStdString());
    EXPECT_EQ(window->panelText(1).toStdString(), path);
    // Still the one message from saving: loading into an empty display asked nothing.
    EXPECT_EQ(host.messages.size(), 1u);
}

TEST_F(DisplayFileTest, LoadingOverTextAsksFirst) {
    const std::string path = folder / "notes.txt";
    test::WriteWholeFile(path, "new text\r\n");
    display().setPlainText("old text");
    host.answerMessage(MsgResult::No);
    window->runCommand("FileLoadTextFile");
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Text in the current display will be replaced. Proceed?");
    // The question comes before the file dialog, so a No ends the command without any dialog.
    EXPECT_TRUE(host.fileDialogs.empty());
    EXPECT_EQ(display().toPlainText(), "old text");

    host.answerMessage(MsgResult::Yes);
    host.answerFile(path);
    window->runCommand("FileLoadTextFile");
    EXPECT_EQ(display().toPlainText(), "new text");
}

// The program's own RTF, read back by the display, in a name that ends in
// the letters rtf in any case (no point needed).
TEST_F(DisplayFileTest, AnRtfFileLoadsWithItsColours) {
    RichDocument document;
    RichParagraph paragraph;
    RichCharFormat red, blue;
    red.color = RgbColor{255, 0, 0};
    blue.color = RgbColor{0, 0, 255};
    // Eight letters in two runs, red for positions 0 to 3 and blue for 4 to 7.
    paragraph.runs = {{"ACGT", red}, {"TTGA", blue}};
    document.paragraphs.push_back(paragraph);
    for (const std::string name : {"coloured.RTF", "colouredrtf"}) {
        SCOPED_TRACE(name);
        const std::string path = folder / name;
        test::WriteWholeFile(path, WriteRtf(document));
        display().clear();
        host.answerFile(path);
        window->runCommand("FileLoadTextFile");
        EXPECT_EQ(display().toPlainText(), "ACGTTTGA");
        QTextCursor c(display().document());
        // Without a selection the cursor gives the format of the character before it, so position
        // 2 reads the C of the red run and position 6 the second T of the blue one.
        c.setPosition(2);
        EXPECT_EQ(c.charFormat().foreground().color(), QColor(255, 0, 0));
        c.setPosition(6);
        EXPECT_EQ(c.charFormat().foreground().color(), QColor(0, 0, 255));
    }
}

// The counterpart of the test above: the name decides how the file is read, so RTF code under a
// .txt name is shown as it stands.
TEST_F(DisplayFileTest, ATextNameLoadsRtfCodeAsPlainText) {
    const std::string path = folder / "source.txt";
    test::WriteWholeFile(path, "{\\rtf1 plain}");
    display().clear();
    host.answerFile(path);
    window->runCommand("FileLoadTextFile");
    EXPECT_EQ(display().toPlainText(), "{\\rtf1 plain}");
}

TEST_F(DisplayFileTest, NoToOverwritingMovesOnToTheNameWithTxtAndAsksAgainWhileThatExists) {
    // Each No appends .txt to the name just refused. With report.txt and report.txt.txt taken, the
    // text ends up in report.txt.txt.txt.
    const std::string report = folder / "report.txt", second = report + ".txt", third = second + ".txt";
    test::WriteWholeFile(report, "first");
    test::WriteWholeFile(second, "second");
    display().setPlainText("new");
    host.answerFile(report);
    host.answerMessage(MsgResult::No);   // report.txt
    host.answerMessage(MsgResult::No);   // report.txt.txt
    host.answerMessage(MsgResult::OK);   // saved
    window->runCommand("FileSaveBuffer");
    ASSERT_EQ(host.messages.size(), 3u);
    EXPECT_FALSE(host.fileDialogs.back().request.askOverwrite);  // asked once, by the command
    EXPECT_EQ(host.messages[0].text, "Overwriting the existing file?");
    EXPECT_EQ(host.messages[1].text, "Overwriting the existing file?");
    EXPECT_EQ(host.messages[2].text, "Buffer has been saved to " + third + " in text format.");
    // The two files that were refused must keep their old contents.
    EXPECT_EQ(test::ReadWholeFile(report), "first");
    EXPECT_EQ(test::ReadWholeFile(second), "second");
    EXPECT_EQ(test::ReadWholeFile(third), "new\r\n");

    // The same name once more, now with Yes: the old contents are replaced as a whole and no other
    // name is tried.
    host.answerFile(report);
    host.answerMessage(MsgResult::Yes);
    host.answerMessage(MsgResult::OK);
    window->runCommand("FileSaveBuffer");
    EXPECT_EQ(test::ReadWholeFile(report), "new\r\n");
}

TEST_F(DisplayFileTest, ASelectedTreeIsSavedAloneWithItsOwnExtension) {
    // The tree to select, the answer to the format question, and the file filter that the save
    // dialog must then offer.
    struct Case {
        QString tree;
        MsgResult nexus;
        std::string filter;
    };
    // A tree with branch lengths gets *.dnd and trees without them *.nhm, even several at once
    // with a doubled semicolon. A Yes to NEXUS gives *.nex. The last tree ends in a line break
    // that is part of the selection.
    const Case cases[] = {
        {"((a:0.1,b:0.2):0.3,c:0.4);", MsgResult::No, "*.dnd"},
        {"(a,b);(a,c);;", MsgResult::No, "*.nhm"},
        {"(a,b);\n", MsgResult::Yes, "*.nex"},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        host.messages.clear();
        host.fileDialogs.clear();
        display().setPlainText("Best tree:\n" + c.tree + "\nDistance matrix:");
        // The heading and its line break take 11 characters, so the tree starts at position 11.
        select(11, 11 + static_cast<int>(c.tree.size()));
        // A new name for each case, so the question about overwriting never comes between the
        // queued answers.
        const std::string path = folder / ("tree" + std::to_string(i++));
        host.answerMessage(c.nexus);
        host.answerFile(path);
        host.answerMessage(MsgResult::OK);
        window->runCommand("FileSaveBuffer");
        ASSERT_EQ(host.messages.size(), 2u);
        EXPECT_EQ(host.messages[0].text, "Save in NEXUS format (Click no will save the tree in PHYLIP format)?");
        EXPECT_EQ(host.messages[0].title, "Tree Format");
        ASSERT_EQ(host.fileDialogs.size(), 1u);
        EXPECT_EQ(host.fileDialogs[0].request.title, "Save file in text format");
        EXPECT_NE(host.fileDialogs[0].request.filter.find(c.filter), std::string::npos)
            << host.fileDialogs[0].request.filter;
        const std::string tree = c.tree.toStdString();
        EXPECT_EQ(host.messages[1].text, "Selected text (" + std::to_string(tree.size()) + " bytes) has been saved to " +
                                             path + " in text format.");
        // Neither the heading nor the line after the tree may reach the file.
        EXPECT_EQ(test::ReadWholeFile(path), tree + "\r\n");
    }
}

TEST_F(DisplayFileTest, ASelectionThatIsNoTreeSavesTheWholeDisplay) {
    display().setPlainText("(a,b); x\nrest");
    // The 8 selected characters begin like a tree, but text follows the semicolon. So no format
    // question is asked and the whole display is saved.
    select(0, 8);
    const std::string path = folder / "all.txt";
    host.answerFile(path);
    host.answerMessage(MsgResult::OK);
    window->runCommand("FileSaveBuffer");
    EXPECT_EQ(test::ReadWholeFile(path), "(a,b); x\r\nrest\r\n");
}

// A plain file stands where the folder should be (root writes anywhere else).
TEST_F(DisplayFileTest, AFailedWriteShowsThePlatformErrorOnceAndReportsNoSuccess) {
    display().setPlainText("text");
    const std::string notAFolder = folder / "report";
    test::WriteWholeFile(notAFolder, "a file");
    const std::string path = notAFolder + "/report.txt";
    host.answerFile(path);
    // Abort ends the command, whereas Retry would attempt the same write again.
    host.answerMessage(MsgResult::Abort);
    window->runCommand("FileSaveBuffer");
    // One box in all: the error was not shown twice and no message of success followed it.
    ASSERT_EQ(host.messages.size(), 1u);
    const MessageBoxRequest& box = host.messages[0];
    EXPECT_EQ(box.buttons, MsgButtons::AbortRetryIgnore);
    EXPECT_EQ(box.title, "System file error number " + std::to_string(errnum::PathNotFound) + "!");
    EXPECT_TRUE(test::SaysOnce(box.text, path));
    EXPECT_TRUE(test::SaysOnce(box.text, StandardErrorText(errnum::PathNotFound)));
    EXPECT_EQ(test::ReadWholeFile(notAFolder), "a file");
}

TEST_F(DisplayFileTest, CancelInTheSaveDialogWritesNothing) {
    display().setPlainText("text");
    host.answerFile("");
    window->runCommand("FileSaveBuffer");
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(DisplayFileTest, PrintingToPdfPrintsTheDisplayOrItsSelection) {
    display().setPlainText("Procrustes distances\nface01 0.12345\nface02 0.67890");
    const std::string whole = folder / "whole.pdf", part = folder / "part.pdf";
    std::string target;
    bool offeredSelection = false;
    // The hook takes the place of the printer dialog. It reads the target by reference, so
    // changing that variable between runs steers the next one: empty cancels, a path prints to
    // that PDF file.
    window->choosePrinter = [&](QPrinter& printer, bool hasSelection) {
        offeredSelection = hasSelection;
        if (target.empty()) return false;  // Cancel
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(target));
        return true;
    };

    window->runCommand("FilePrint");
    EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "Cancel prints nothing";

    target = whole;
    window->runCommand("FilePrint");
    EXPECT_FALSE(offeredSelection);
    const std::string text = PdfText(whole);
    for (const char* line : {"Procrustes distances", "face01 0.12345", "face02 0.67890"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in:\n" << text;

    select(21, 35);
    target = part;
    window->runCommand("FilePrint");
    EXPECT_TRUE(offeredSelection);
    const std::string selected = PdfText(part);
    EXPECT_NE(selected.find("face01 0.12345"), std::string::npos) << selected;
    // The heading lies outside the selection, so finding it would mean that the whole display was
    // printed.
    EXPECT_EQ(selected.find("Procrustes"), std::string::npos) << selected;
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(DisplayFileTest, PreviewShowsThePageAtThreeScalesWithScrollBarsBackAtZero) {
    display().setPlainText("Procrustes distances");
    window->runCommand("FilePrintPreview");
    auto* preview = window->findChild<frmDocPreview*>();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->windowTitle(), "Print Preview");
    QComboBox* scale = preview->cboScale();
    ASSERT_EQ(scale->count(), 3);
    EXPECT_EQ(scale->itemText(0), "200");
    EXPECT_EQ(scale->itemText(1), "100");
    EXPECT_EQ(scale->itemText(2), "50");
    EXPECT_EQ(scale->currentText(), "100");
    // Entry n of the list shows picture n + 1, so the entry 100 at index 1 is scale 2.
    EXPECT_EQ(preview->currentScale(), 2);
    // Picture 0 carries the drawn page, which is examined further down, and is itself never shown
    // here.
    EXPECT_TRUE(preview->picture(0)->isHidden());
    const QSizeF inches = preview->printer().paperRect(QPrinter::Inch).size();
    // An inch has 1440 twips, so a paper 8.5 inches wide gives 12240.
    const PageTwips paper{std::lround(inches.width() * 1440), std::lround(inches.height() * 1440)};
    for (int i = 1; i <= 3; ++i) {
        const PageTwips twips = PreviewPageTwips(paper, i);
        EXPECT_EQ(preview->picture(i)->size(), QSize(TwipsToPixelsX(preview, static_cast<int>(twips.width)),
                                                     TwipsToPixelsY(preview, static_cast<int>(twips.height))));
        // All three pictures have their size from the start, but only that of the current scale is
        // visible.
        EXPECT_EQ(preview->picture(i)->isHidden(), i != 2);
    }
    EXPECT_EQ(preview->HScroll1()->maximum(), 500);
    EXPECT_EQ(preview->HScroll1()->pageStep(), 20);

    // Something was drawn on the page.
    const QImage page = preview->picture(0)->pixmap().toImage();
    bool inked = false;
    // The text is a single line at the top, so the upper quarter of the page is enough. A grey
    // value below 128 counts as ink, and both loops stop at the first such pixel.
    for (int y = 0; y < page.height() / 4 && !inked; ++y)
        for (int x = 0; x < page.width() && !inked; ++x) inked = qGray(page.pixel(x, y)) < 128;
    EXPECT_TRUE(inked);

    // Goes from scale 2 to the last entry, then to the first, so each turn really changes the
    // scale.
    for (auto [index, shown] : {std::pair{2, 3}, std::pair{0, 1}}) {
        preview->HScroll1()->setValue(100);
        preview->VScroll1()->setValue(40);
        QLabel* before = preview->picture(preview->currentScale());
        // Scrolling moves the picture the other way, so bar values of 100 and 40 put it at -100
        // and -40.
        EXPECT_EQ(before->pos(), QPoint(-100, -40));
        scale->setCurrentIndex(index);
        // Setting the index from code does not send this signal, which Qt reserves for a choice by
        // the user, so the test sends it.
        emit scale->activated(index);
        EXPECT_EQ(preview->currentScale(), shown);
        EXPECT_FALSE(preview->picture(shown)->isHidden());
        EXPECT_EQ(preview->HScroll1()->value(), 0);
        EXPECT_EQ(preview->VScroll1()->value(), 0);
        EXPECT_EQ(preview->picture(shown)->pos(), QPoint(0, 0));
    }

    // Shown again, not made again.
    window->runCommand("FilePrintPreview");
    EXPECT_EQ(window->findChildren<frmDocPreview*>().size(), 1);
    // The window that comes back keeps the scale chosen last. A new one would open at scale 2.
    EXPECT_EQ(preview->currentScale(), 1);
}

}  // namespace

// Print Preview shows the pages that Print makes: checked against the PDF of
// the print as poppler reads and draws it (page count, page size, where the
// text stands on the first and last page), for the display and for the large
// view, on the printer's default page and on one set up in the print dialog,
// and for a large text of a page's rows less one, exactly and one more.
// A preview stays while the display would print the same pages and is made
// anew when it would not; Esc closes it.

#include "app/ui/LargeViewWindow.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>

#include <cmath>
#include <functional>
#include <string>

#include "app/commands/DisplayFileCommands.h"
#include "app/frmDocPreview.h"
#include "foundation/ui/WinAPI.h"
#include "support/ui/PopplerPdf.h"
#include "support/ui/WindowDriving.h"

using namespace korvi;
using namespace korvi::app;

namespace {

// Numbered lines, every seventh long enough to wrap on any page.
std::string NumberedLines(int count) {
    std::string text;
    for (int k = 1; k <= count; ++k) {
        text += "L" + std::to_string(k) + " abcdefghij abcdefghij";
        if (k % 7 == 0)
            for (int w = 0; w < 30; ++w) text += " wrapping";
        text += '\n';
    }
    return text;
}

// The box of the image's dark pixels, in points of a page drawn whole
// onto the image.
QRectF InkInPoints(const QImage& image, QSizeF pagePoints) {
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160) ink |= QRect(x, y, 1, 1);
    const double sx = pagePoints.width() / image.width(), sy = pagePoints.height() / image.height();
    return {ink.x() * sx, ink.y() * sy, ink.width() * sx, ink.height() * sy};
}

// The preview's full page.
QImage PreviewPage(const frmDocPreview& preview) { return preview.picture(0)->pixmap().toImage(); }

class PrintPreviewTest : public LargeViewWindow {
protected:
    frmDocPreview* preview() { return window->findChild<frmDocPreview*>(); }
    // The print dialog's answer: a PDF file, its page set up by `setUp`.
    void printTo(const std::string& pdf, std::function<void(QPrinter&)> setUp) {
        window->choosePrinter = [pdf, setUp](QPrinter& printer, bool) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf));
            setUp(printer);
            return true;
        };
    }
    int previewPages() {
        const QStringList words = test::Control<QLabel>(*preview(), "lblPage")->text().split(' ');
        return words.size() == 4 ? words[3].toInt() : -1;
    }
    // Turns the preview open to page `page` (from 1, not before its page
    // shown) and checks it against that page of the PDF: the text inside the
    // body, on the print and on the preview alike.
    void expectPageAsPrinted(const std::string& pdf, int page) {
        SCOPED_TRACE("page " + std::to_string(page));
        const QPrinter& printer = preview()->printer();
        const QSizeF paper = printer.paperRect(QPrinter::Point).size();
        const QRectF body = PrintBody(printer).translated(printer.pageRect(QPrinter::DevicePixel).topLeft());
        const double pointsPerPixel = 72.0 / printer.resolution();
        const QRectF bodyPoints(body.topLeft() * pointsPerPixel, body.size() * pointsPerPixel);
        auto* next = test::Control<QPushButton>(*preview(), "cmdNext");
        // A preview shorter than the print stops turning at its last page:
        // a click that turns no page ends the turning.
        for (int shown = -1; preview()->currentPage() + 1 < page && preview()->currentPage() != shown;) {
            shown = preview()->currentPage();
            QTest::mouseClick(next, Qt::LeftButton);
        }
        ASSERT_EQ(preview()->currentPage() + 1, page) << "the preview has fewer pages than the print";
        const QImage printed = test::PdfPageImage(pdf, page, preview()->logicalDpiY(), folder / "page");
        ASSERT_FALSE(printed.isNull());
        const QRectF printedInk = InkInPoints(printed, paper);
        const QRectF shownInk = InkInPoints(PreviewPage(*preview()), paper);
        EXPECT_TRUE(bodyPoints.adjusted(-1, -1, 1, 1).contains(printedInk))
            << printedInk.x() << ' ' << printedInk.y() << ' ' << printedInk.right() << ' ' << printedInk.bottom();
        for (const auto& [printedEdge, shownEdge] :
             {std::pair{printedInk.left(), shownInk.left()}, std::pair{printedInk.top(), shownInk.top()},
              std::pair{printedInk.right(), shownInk.right()}, std::pair{printedInk.bottom(), shownInk.bottom()}})
            EXPECT_NEAR(shownEdge, printedEdge, 3.0);
    }
};

TEST_F(PrintPreviewTest, ThePreviewShowsThePagesOfThePrint) {
    const struct {
        const char* name;
        std::function<void(QPrinter&)> setUp;
    } setups[] = {{"the printer's own page", [](QPrinter&) {}},
                  {"Letter across, 5 mm margins", [](QPrinter& printer) {
                       printer.setPageSize(QPageSize(QPageSize::Letter));
                       printer.setPageOrientation(QPageLayout::Landscape);
                       printer.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
                   }}};
    const std::string lines = NumberedLines(900);
    for (const bool large : {false, true}) {
        for (const auto& setup : setups) {
            SCOPED_TRACE(std::string(large ? "large view, " : "display, ") + setup.name);
            if (large)
                ShowFileText(display(), write("lines.txt", lines));
            else
                display().setPlainText(QString::fromStdString(lines));
            const std::string pdf = folder / "print.pdf";
            printTo(pdf, setup.setUp);
            choose("FilePrint");
            const int pages = test::PdfPageCount(pdf);
            ASSERT_GT(pages, 10);

            choose("FilePrintPreview");
            ASSERT_NE(preview(), nullptr);
            EXPECT_EQ(previewPages(), pages);
            const QSizeF paper = preview()->printer().paperRect(QPrinter::Point).size();
            const QSize shown = preview()->picture(0)->contentsRect().size();
            EXPECT_NEAR(shown.width() / static_cast<double>(shown.height()), paper.width() / paper.height(), 0.01);
            for (const int page : {1, pages}) expectPageAsPrinted(pdf, page);
            delete preview();
        }
    }
    EXPECT_TRUE(host.messages.empty());
}

// Short numbered lines, one row each.
std::string ShortLines(int count) {
    std::string text;
    for (int k = 1; k <= count; ++k) text += "Row " + std::to_string(k) + "\n";
    return text;
}

// A large view of a page's rows less one, exactly and one more: the print
// and the preview make the same pages, one, one and two, the last row on
// the last page of both. The rows a page holds are those on the first page
// of a print of many.
TEST_F(PrintPreviewTest, ALargeViewAroundOnePagesRowsPrintsThePagesOfThePreview) {
    const std::string pdf = folder / "print.pdf";
    printTo(pdf, [](QPrinter&) {});
    ShowFileText(display(), write("many.txt", ShortLines(1000)));
    choose("FilePrint");
    const std::string first = test::PdfText(pdf, 1);
    int rows = 0;
    for (std::size_t at = first.find("Row "); at != std::string::npos; at = first.find("Row ", at + 1)) ++rows;
    ASSERT_GT(rows, 5);
    ASSERT_NE(first.find("Row " + std::to_string(rows) + "\n"), std::string::npos) << first;

    for (const auto& [lines, pages] : {std::pair{rows - 1, 1}, std::pair{rows, 1}, std::pair{rows + 1, 2}}) {
        SCOPED_TRACE(std::to_string(lines) + " lines");
        ShowFileText(display(), write("lines.txt", ShortLines(lines)));
        ASSERT_NE(view(), nullptr);
        choose("FilePrint");
        EXPECT_EQ(test::PdfPageCount(pdf), pages);
        const std::string last = test::PdfText(pdf, pages);
        EXPECT_NE(last.find("Row " + std::to_string(lines) + "\n"), std::string::npos) << last;
        EXPECT_EQ(last.find("Row " + std::to_string(lines + 1) + "\n"), std::string::npos) << last;
        choose("FilePrintPreview");
        ASSERT_NE(preview(), nullptr);
        EXPECT_EQ(previewPages(), pages);
        expectPageAsPrinted(pdf, pages);
        delete preview();
    }
    EXPECT_TRUE(host.messages.empty());
}

// The preview open is shown again while the display would print what it
// shows; a new text, another selection or another page set up in the print
// dialog make a new one.
TEST_F(PrintPreviewTest, APreviewIsMadeAnewWhenThePrintWouldChange) {
    const std::string pdf = folder / "print.pdf";
    const struct {
        const char* name;
        std::function<void()> change;
        bool anew;
    } cases[] = {
        {"nothing", [] {}, false},
        {"a new text", [&] { display().setPlainText("Another text\nof two lines"); }, true},
        {"a large view", [&] { ShowFileText(display(), write("big.txt", NumberedLines(100))); }, true},
        {"nothing, over the large view", [] {}, false},
        {"another text over the large view", [&] { display().setPlainText("Third"); }, true},
        {"a selection",
         [&] {
             QTextCursor cursor(display().document());
             cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
             cursor.setPosition(2, QTextCursor::KeepAnchor);
             display().setTextCursor(cursor);
         },
         true},
        {"the page turned in the print dialog",
         [&] {
             const bool across = preview()->printer().pageLayout().orientation() == QPageLayout::Landscape;
             printTo(pdf, [across](QPrinter& printer) {
                 printer.setPageOrientation(across ? QPageLayout::Portrait : QPageLayout::Landscape);
             });
             choose("FilePrint");
         },
         true},
    };
    display().setPlainText("First text");
    choose("FilePrintPreview");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<frmDocPreview> before = preview();
        ASSERT_TRUE(before);
        const QImage shown = PreviewPage(*before);
        c.change();
        choose("FilePrintPreview");
        ASSERT_EQ(window->findChildren<frmDocPreview*>().size(), 1u);
        EXPECT_EQ(before.isNull(), c.anew);
        if (c.anew) {
            EXPECT_FALSE(PreviewPage(*preview()) == shown);
        }
    }
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(PrintPreviewTest, EscClosesThePreview) {
    display().setPlainText("A text");
    choose("FilePrintPreview");
    QPointer<frmDocPreview> shown = preview();
    ASSERT_TRUE(shown);
    QTest::keyClick(shown->cboScale(), Qt::Key_Escape);
    EXPECT_FALSE(shown && shown->isVisible());
}

// The window keeps its one size, no larger than the screen has room for,
// and its viewport's scroll bars lie inside it.
TEST_F(PrintPreviewTest, ThePreviewKeepsOneSizeWithinTheScreen) {
    display().setPlainText("A text");
    choose("FilePrintPreview");
    frmDocPreview* shown = preview();
    ASSERT_NE(shown, nullptr);
    const QSize full(TwipsToPixelsX(shown, 8655), TwipsToPixelsY(shown, 6255));
    EXPECT_EQ(shown->size(), full.boundedTo(RoomOnScreen(*shown)));
    EXPECT_EQ(shown->minimumSize(), shown->maximumSize());
    for (QScrollBar* bar : {shown->HScroll1(), shown->VScroll1()})
        EXPECT_TRUE(shown->rect().contains(bar->geometry())) << bar->objectName().toStdString();
}

// A Stop in the count of a large view's pages leaves no preview and the
// normal cursor.
TEST_F(PrintPreviewTest, AStoppedPreviewGivesBackTheNormalCursor) {
    ShowFileText(display(), write("big.txt", NumberedLines(3000)));
    host.requestCancelAfter(3);
    choose("FilePrintPreview");
    EXPECT_EQ(preview(), nullptr);
    ASSERT_FALSE(host.busyCalls.empty());
    EXPECT_FALSE(host.busyCalls.back());
    EXPECT_TRUE(host.messages.empty());
}

}  // namespace

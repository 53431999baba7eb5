// The pages of a print of a large text and of its preview: a print holds
// every byte of its range, a preview draws each page as the print lays them
// out, and every row stays inside the body however narrow or low the page.

#include "app/LargeTextPages.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/ui/LargeViewWindow.h"
#include "support/QtApp.h"
#include "support/TempFolder.h"

using namespace korvi;
using namespace korvi::app;

namespace {

// The rows a print lays out for the bytes from `start` to `end`, at most
// `columns` characters each. Every row but the last takes a byte of the
// range at least, so more rows than bytes mean a layout that never ends:
// the rows stop there, and the test fails at once instead of at its
// time-out.
std::vector<std::string> PrintedRows(LargeText& text, std::uint64_t start, std::uint64_t end, int columns) {
    LargeTextPages pages(text, start, end, QFont(), Qt::black);
    std::vector<std::string> rows;
    while (!pages.atEnd() && rows.size() <= end - start)
        for (const QString& row : pages.nextPage(columns, 1000)) rows.push_back(row.toStdString());
    return rows;
}

// The lines of the bytes from `start` to `end`, as the view shows them (no
// empty line after a break that ends the bytes).
std::vector<std::string> LinesBetween(const std::string& text, std::size_t start, std::size_t end) {
    std::vector<std::string> lines;
    std::istringstream in(text.substr(start, end - start));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A print holds every byte of its range, row for row: the last line of a
// text without a final break, the part of a line before the selection's end
// or after its start, and no empty row before a selection that starts at a
// line's start, also where that line starts a piece the file has not yet
// been read to. The text is a file just opened, and the same bytes in
// memory.
TEST(LargeTextPages, APrintHoldsEveryByteOfItsRange) {
    test::EnsureQApplication();
    constexpr std::size_t kPiece = LargeText::kPieceBytes;
    // Lines of 64 bytes with their break: one starts where the second piece does.
    std::string lines;
    for (std::size_t k = 0; lines.size() < kPiece + 4096; ++k)
        lines += ">line " + std::to_string(k + 1000000000) + std::string(47, 'A') + "\n";
    ASSERT_EQ(kPiece % 64, 0u);
    const std::string large = lines + "last line";
    using Rows = std::vector<std::string>;
    const struct {
        const char* name;
        std::string text;
        std::size_t start, end;
        int columns;
        Rows rows;
    } cases[] = {
        {"no final break", "head\nlast", 0, 9, 80, {"head", "last"}},
        {"ends inside a line", "ab\ncd\nef\n", 0, 4, 80, {"ab", "c"}},
        {"starts at a line's start", "ab\ncd\nef\n", 3, 9, 80, {"cd", "ef"}},
        {"starts after a CR LF", "ab\r\ncd\r\n", 4, 8, 80, {"cd"}},
        {"starts and ends inside lines", "ab\ncd", 1, 4, 80, {"b", "c"}},
        {"inside one line", "abcdef\n", 1, 3, 80, {"bc"}},
        {"ends after a break", "ab\ncd\n", 0, 3, 80, {"ab"}},
        {"empty lines", "a\n\n\nb", 0, 5, 80, {"a", "", "", "b"}},
        {"wrapped", "abcdefg\nhi", 0, 10, 3, {"abc", "def", "g", "hi"}},
        {"a large text whole", large, 0, large.size(), 80, LinesBetween(large, 0, large.size())},
        {"from the second piece's first line", large, kPiece, kPiece + 128, 80, LinesBetween(large, kPiece, kPiece + 128)},
        {"into its last line", large, kPiece - 64, large.size() - 3, 80,
         LinesBetween(large, kPiece - 64, large.size() - 3)},
    };
    const test::TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.rows.empty() || c.rows.back() != "") << "the expected rows";
        test::WriteWholeFile(folder / "text.txt", c.text);
        const std::unique_ptr<LargeText> file = LargeText::OpenFile(folder / "text.txt");
        LargeText memory(c.text);
        for (LargeText* text : {file.get(), &memory}) {
            const Rows rows = PrintedRows(*text, c.start, c.end, c.columns);
            EXPECT_TRUE(rows == c.rows) << rows.size() << " rows, the first \"" << (rows.empty() ? "" : rows[0])
                                        << "\", the last \"" << (rows.empty() ? "" : rows.back()) << '"';
        }
    }
}

// A preview draws each page as a print lays them out one after the other,
// also the pages it reaches from the layout it keeps every few pages, and
// counts them as the print does.
TEST(LargeTextPages, APreviewDrawsEachPageAsThePrintLaysThemOut) {
    test::EnsureQApplication();
    auto text = std::make_shared<LargeText>(NamedReads(900));
    QImage page(300, 200, QImage::Format_RGB32);
    const QRectF body(10, 10, 280, 180);
    const auto drawn = [&](const std::function<void(QPainter&)>& draw) {
        page.fill(Qt::white);
        QPainter painter(&page);
        draw(painter);
        painter.end();
        return page.copy();
    };
    LargeTextPages print(*text, 0, text->size(), QFont(), Qt::black);
    std::vector<QImage> printed;
    // Far more pages than the reads fill, for a layout that never ends; the
    // preview, whose count only a Stop would end, is laid out once the
    // print has come to its end.
    while (!print.atEnd() && printed.size() < 2000)
        printed.push_back(drawn([&](QPainter& p) { print.drawPage(p, body); }));
    ASSERT_TRUE(print.atEnd()) << printed.size() << " pages";
    ASSERT_GT(printed.size(), 40u);
    LargeTextPreview preview(text, 0, text->size(), QFont(), Qt::black, page, body);
    EXPECT_EQ(static_cast<std::size_t>(preview.count()), printed.size());
    const int last = static_cast<int>(printed.size()) - 1;
    for (const int index : {0, 1, 15, 16, 17, 33, last, 2}) {
        SCOPED_TRACE(index);
        EXPECT_TRUE(drawn([&](QPainter& p) { preview.draw(index, p); }) == printed[static_cast<std::size_t>(index)]);
    }
}

// Whatever the body's size, every row of a page stays inside it, and the
// text comes to an end: a body narrower than a character or lower than a
// row still takes a character or a row a page.
TEST(LargeTextPages, EveryRowStaysInsideTheBodyAndThePagesEnd) {
    test::EnsureQApplication();
    const auto text = std::make_shared<LargeText>(std::string(300, 'M') + "\nMMM\n");
    QImage page(400, 300, QImage::Format_RGB32);
    const QFontMetricsF metrics(QFont(), &page);
    const double m = metrics.horizontalAdvance(QLatin1Char('M')), row = metrics.lineSpacing();
    const struct {
        const char* name;
        double width, height;
    } bodies[] = {{"ten columns exactly", 10 * m, 200},          {"just short of ten columns", 10 * m - 0.5, 200},
                  {"just over ten columns", 10 * m + 0.5, 200},  {"narrower than a character", m / 2, 200},
                  {"lower than a row", 200, row / 2},            {"a row exactly", 200, row}};
    for (const auto& b : bodies) {
        SCOPED_TRACE(b.name);
        const QRectF body(20, 20, b.width, b.height);
        LargeTextPages pages(*text, 0, text->size(), QFont(), Qt::black);
        QRect ink;
        int count = 0;
        // Far more pages than the text can fill, for a layout that never ends.
        for (; count < 400 && !pages.atEnd(); ++count) {
            page.fill(Qt::white);
            QPainter painter(&page);
            pages.drawPage(painter, body);
            painter.end();
            for (int y = 0; y < page.height(); ++y)
                for (int x = 0; x < page.width(); ++x)
                    if (qGray(page.pixel(x, y)) < 128) ink |= QRect(x, y, 1, 1);
        }
        EXPECT_TRUE(pages.atEnd()) << count << " pages";
        ASSERT_FALSE(ink.isNull());
        // A glyph may reach a pixel past its advance.
        if (b.width >= m) {
            EXPECT_LE(ink.right(), body.right() + 1);
        }
        if (b.height >= row) {
            EXPECT_LE(ink.bottom(), body.bottom() + 1);
        }
    }
}

}  // namespace

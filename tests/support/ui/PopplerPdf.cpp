/*
 * Runs the poppler command-line tools on a PDF and turns what they print or write into values.
 * Text, counts and word boxes are parsed from the captured output, while page images go through
 * PNG files at the caller's prefix and are loaded from there. Each function first records a test
 * failure if its tool is not installed, but carries on, since EXPECT does not return.
 */
#include "support/ui/PopplerPdf.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/CommandOutput.h"
#include "support/Installed.h"

namespace korvi::test {

namespace {

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// Page 3 gives " -f 3 -l 3", first and last page alike; 0 gives nothing, which leaves the tool on
// all pages.
std::string PageRange(int page) {
    return page > 0 ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
}

}  // namespace

int PdfPageCount(const std::string& pdf) {
    EXPECT_TRUE(Installed("pdfinfo", "poppler-utils"));
    const std::string info = CommandOutput("pdfinfo " + Quoted(pdf));
    const std::size_t at = info.find("Pages:");
    // Skips the six characters of "Pages:"; stoi then passes over the padding blanks before the
    // number.
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

std::string PdfText(const std::string& pdf, int page) {
    EXPECT_TRUE(Installed("pdftotext", "poppler-utils"));
    return CommandOutput("pdftotext" + PageRange(page) + " " + Quoted(pdf) + " -");
}

QImage PdfPageImage(const std::string& pdf, int page, double dpi, const std::string& prefix) {
    EXPECT_TRUE(Installed("pdftoppm", "poppler-utils"));
    // With -singlefile the tool adds no page number to the name, so the image is found at exactly
    // `prefix`.png.
    CommandOutput("pdftoppm -png -singlefile -r " + std::to_string(dpi) + PageRange(page) + " " + Quoted(pdf) + " " +
                  Quoted(prefix));
    return QImage(QString::fromStdString(prefix + ".png"));
}

std::vector<QImage> PdfPageImages(const std::string& pdf, double dpi, const std::string& prefix) {
    const int count = PdfPageCount(pdf);
    EXPECT_TRUE(Installed("pdftoppm", "poppler-utils"));
    CommandOutput("pdftoppm -png -r " + std::to_string(dpi) + " " + Quoted(pdf) + " " + Quoted(prefix));
    // pdftoppm pads the page numbers to the digits of the last.
    const int digits = static_cast<int>(std::to_string(count).size());
    std::vector<QImage> images;
    // With 12 pages the names run from `prefix`-01.png to `prefix`-12.png. A page count of -1
    // skips the loop and gives no images.
    for (int page = 1; page <= count; ++page)
        images.emplace_back(QString::fromStdString(prefix + "-") + QString::number(page).rightJustified(digits, '0') +
                            ".png");
    return images;
}

int PdfImageCount(const std::string& pdf) {
    EXPECT_TRUE(Installed("pdfimages", "poppler-utils"));
    const std::string list = CommandOutput("pdfimages -list " + Quoted(pdf));
    // Two lines of heading, then one line an image.
    return static_cast<int>(std::count(list.begin(), list.end(), '\n')) - 2;
}

namespace {

// The value of the attribute `name` in one tag of pdftotext's -bbox output.
double Attribute(const std::string& tag, const std::string& name) {
    // The leading blank keeps the name from matching the tail of a longer one. The value starts
    // after the blank, the name, the equals sign and the quote, hence size plus 3; stod stops at
    // the closing quote.
    const std::size_t at = tag.find(" " + name + "=\"");
    return at == std::string::npos ? -1 : std::stod(tag.substr(at + name.size() + 3));
}

}  // namespace

std::vector<PdfPageWords> PdfWords(const std::string& pdf) {
    EXPECT_TRUE(Installed("pdftotext", "poppler-utils"));
    const std::string html = CommandOutput("pdftotext -bbox " + Quoted(pdf) + " -");
    std::vector<PdfPageWords> pages;
    for (std::size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
        // The tag is cut before its '>', so a word's text begins one character past the tag's end.
        // Closing tags start with "</" and match neither branch.
        const std::string tag = html.substr(at, html.find('>', at) - at);
        if (tag.starts_with("<page ")) {
            pages.push_back({QSizeF(Attribute(tag, "width"), Attribute(tag, "height")), {}});
        } else if (tag.starts_with("<word ") && !pages.empty()) {
            const std::size_t text = at + tag.size() + 1;
            const QRectF box(QPointF(Attribute(tag, "xMin"), Attribute(tag, "yMin")),
                             QPointF(Attribute(tag, "xMax"), Attribute(tag, "yMax")));
            pages.back().words.push_back({html.substr(text, html.find('<', text) - text), box});
        }
    }
    return pages;
}

}  // namespace korvi::test

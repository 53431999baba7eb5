#pragma once
// A PDF file as poppler reads and draws it (poppler-utils, whose absence
// fails the test that asks): its pages, a page's text, a page drawn as an
// image, the images it holds, and its words with their places.

#include <QImage>
#include <QRectF>
#include <QSizeF>

#include <string>
#include <vector>

namespace korvi::test {

int PdfPageCount(const std::string& pdf);
// The text of page `page` (from 1), or of every page when 0.
std::string PdfText(const std::string& pdf, int page = 0);
// Page `page` (from 1) drawn whole at `dpi`, through the file `prefix`.png.
QImage PdfPageImage(const std::string& pdf, int page, double dpi, const std::string& prefix);
// Every page drawn whole at `dpi`, in page order, through files `prefix`-N.png.
std::vector<QImage> PdfPageImages(const std::string& pdf, double dpi, const std::string& prefix);
// The pictures (image objects) its pages show.
int PdfImageCount(const std::string& pdf);

// A word of a page as poppler places it: its box in points from the page's
// top left corner.
struct PdfWord {
    std::string text;
    QRectF box;
};
struct PdfPageWords {
    QSizeF size;  // points
    std::vector<PdfWord> words;
};
// Each page's size and words, in page order.
std::vector<PdfPageWords> PdfWords(const std::string& pdf);

}  // namespace korvi::test

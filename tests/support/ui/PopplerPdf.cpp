#include "support/ui/PopplerPdf.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/CommandOutput.h"
#include "support/Installed.h"

namespace korvi::test {

namespace {

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

std::string PageRange(int page) {
    return page > 0 ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
}

}  // namespace

int PdfPageCount(const std::string& pdf) {
    EXPECT_TRUE(Installed("pdfinfo", "poppler-utils"));
    const std::string info = CommandOutput("pdfinfo " + Quoted(pdf));
    const std::size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

std::string PdfText(const std::string& pdf, int page) {
    EXPECT_TRUE(Installed("pdftotext", "poppler-utils"));
    return CommandOutput("pdftotext" + PageRange(page) + " " + Quoted(pdf) + " -");
}

QImage PdfPageImage(const std::string& pdf, int page, double dpi, const std::string& prefix) {
    EXPECT_TRUE(Installed("pdftoppm", "poppler-utils"));
    CommandOutput("pdftoppm -png -singlefile -r " + std::to_string(dpi) + PageRange(page) + " " + Quoted(pdf) + " " +
                  Quoted(prefix));
    return QImage(QString::fromStdString(prefix + ".png"));
}

int PdfImageCount(const std::string& pdf) {
    EXPECT_TRUE(Installed("pdfimages", "poppler-utils"));
    const std::string list = CommandOutput("pdfimages -list " + Quoted(pdf));
    // Two lines of heading, then one line an image.
    return static_cast<int>(std::count(list.begin(), list.end(), '\n')) - 2;
}

}  // namespace korvi::test

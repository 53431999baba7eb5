#pragma once
// The printed pages of a large text, laid out as the display's print lays
// out its text: each line of a byte range wrapped at the body's width, as
// many rows a page as the body's height holds. The lines are read as the
// pages come, so that the first page of a file of gigabytes costs no more
// than a page of it.

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/LargeText.h"

class QPaintDevice;
class QPainter;

namespace korvi::app {

class LargeTextPages {
public:
    // The bytes from `start` to `end` of the text, in this font and colour.
    LargeTextPages(LargeText& text, std::uint64_t start, std::uint64_t end, const QFont& font, const QColor& color);

    // Draws the next page into the body, a rectangle in the painter's
    // coordinates; a page after the last is left empty.
    void drawPage(QPainter& painter, const QRectF& body);
    // The same, the page laid out as on `device` (in its pixels, the
    // painter mapping them onto its own device).
    void drawPage(QPainter& painter, const QRectF& body, const QPaintDevice& device);
    // Lays out the next page as drawPage would on the device, drawing nothing.
    void skipPage(const QPaintDevice& device, const QRectF& body);
    // The rows of the next page: `rows` rows of at most `columns`
    // characters, fewer at the end.
    std::vector<QString> nextPage(int columns, int rows);
    // Whether every row has been drawn.
    bool atEnd() const { return done_; }
    // The byte up to which the text has been laid out.
    std::uint64_t position() const { return readAt_; }

private:
    // The font on a device, and the rows and columns of a body in it.
    struct Grid {
        QFont font;
        int columns;
        int rows;
        double lineSpacing;
        double ascent;
    };
    Grid gridOn(const QPaintDevice& device, const QRectF& body) const;
    std::optional<QString> nextRow(int columns);
    void nextLine();
    std::optional<LargeText::LineSpan> wholeLine(std::size_t index);

    LargeText& text_;
    std::uint64_t end_;
    QFont font_;
    QColor color_;
    std::size_t line_ = 0;
    LargeText::LineSpan span_;  // the current line, as far as the range reaches into it
    std::uint64_t readAt_ = 0;  // where the current line's unread bytes start
    QString pending_;           // the current line's characters read and not yet drawn
    bool done_ = false;
    // The spans of the lines from batchFirst_ on, found together: finding a
    // line alone reads the index's few kilobytes around it.
    std::vector<LargeText::LineSpan> batch_;
    std::size_t batchFirst_ = 0;
};

// The pages of a print of a large text for a preview, laid out for a body
// on a device: counted once, on the Host's progress bar, whose Stop ends the
// count (with the cancel error); any page drawn again from the layout kept
// every few pages. The text is kept while the pages are.
class LargeTextPreview {
public:
    LargeTextPreview(std::shared_ptr<LargeText> text, std::uint64_t start, std::uint64_t end, const QFont& font,
                     const QColor& color, const QPaintDevice& device, const QRectF& body);

    int count() const { return count_; }
    // Draws page `index` (from 0) into the body, laid out on the device
    // (which must outlive the pages), whatever the painter draws on.
    void draw(int index, QPainter& painter);
    // The sentence the view says in place of its lines once the file has
    // changed since the pages were counted, or can no longer be read; nothing
    // while the file is as it was.
    std::optional<std::string> changeSaid() const;

private:
    std::shared_ptr<LargeText> text_;
    const QPaintDevice& device_;
    QRectF body_;
    std::vector<LargeTextPages> kept_;  // the layout before pages 0, kKeptEvery, 2 kKeptEvery, ...
    int count_ = 0;
};

}  // namespace korvi::app

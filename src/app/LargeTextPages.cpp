#include "app/LargeTextPages.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRectF>

#include <algorithm>
#include <utility>

#include "foundation/CancelRequest.h"
#include "foundation/Host.h"


namespace korvi::app {

namespace {

// A line is read for its rows this much at a time.
constexpr std::size_t kRowBytes = 64 << 10;
constexpr std::size_t kBatchLines = 256;
// A preview keeps the layout every this many pages: a page is drawn after
// laying out at most this many before it.
constexpr int kKeptEvery = 16;

// A painter gives a font in points the size it has on the painter's own
// device: a page laid out on another device is drawn in the size in points
// that is as large there as the layout's font on its device.
QFont FontDrawnAs(const QFont& font, const QPaintDevice& layout, const QPaintDevice& target) {
    if (font.pointSizeF() <= 0) return font;
    QFont drawn(font);
    drawn.setPointSizeF(font.pointSizeF() * layout.logicalDpiY() / target.logicalDpiY());
    return drawn;
}

}  // namespace

LargeTextPages::LargeTextPages(LargeText& text, std::uint64_t start, std::uint64_t end, const QFont& font,
                               const QColor& color)
    : text_(text), end_(end), font_(font), color_(color) {
    line_ = text.lineOf(start);
    const LargeText::LineSpan first = wholeLine(line_).value();
    span_ = {std::max(first.start, start), std::min(first.end, end)};
    readAt_ = span_.start;
}

std::optional<LargeText::LineSpan> LargeTextPages::wholeLine(std::size_t index) {
    if (index < batchFirst_ || index >= batchFirst_ + batch_.size()) {
        // Indexed as far as the batch's last line, or to the text's end.
        text_.completeLine(index + kBatchLines - 1);
        if (index >= text_.lineCount()) return std::nullopt;
        batch_ = text_.spans(index, std::min(kBatchLines, text_.lineCount() - index));
        batchFirst_ = index;
    }
    return batch_[index - batchFirst_];
}

void LargeTextPages::nextLine() {
    // The range ends within this line, or the next line starts at its end.
    const std::optional<LargeText::LineSpan> next = span_.end < end_ ? wholeLine(line_ + 1) : std::nullopt;
    if (!next || next->start >= end_) {
        done_ = true;
        return;
    }
    ++line_;
    span_ = {next->start, std::min(next->end, end_)};
    readAt_ = span_.start;
}

// The next row of at most `columns` characters: the rest of the current
// line, or as much of it as fits.
std::optional<QString> LargeTextPages::nextRow(int columns) {
    if (done_) return std::nullopt;
    while (pending_.size() < columns && readAt_ < span_.end) {
        const LargeText::Piece piece = text_.piece(span_, readAt_ - span_.start, kRowBytes);
        readAt_ = piece.bytes.empty() ? span_.end : piece.start + piece.bytes.size();
        pending_ += text_.decoded(piece.bytes);
    }
    qsizetype take = std::min<qsizetype>(columns, pending_.size());
    if (take > 1 && take < pending_.size() && pending_[take - 1].isHighSurrogate()) --take;
    QString row = pending_.left(take);
    pending_.remove(0, take);
    if (pending_.isEmpty() && readAt_ >= span_.end) nextLine();
    return row;
}

LargeTextPages::Grid LargeTextPages::gridOn(const QPaintDevice& device, const QRectF& body) const {
    const QFont font(font_, &device);
    const QFontMetricsF metrics(font, &device);
    return {font, std::max(1, static_cast<int>(body.width() / metrics.horizontalAdvance(QLatin1Char('M')))),
            std::max(1, static_cast<int>(body.height() / metrics.lineSpacing())), metrics.lineSpacing(),
            metrics.ascent()};
}

std::vector<QString> LargeTextPages::nextPage(int columns, int rows) {
    std::vector<QString> page;
    while (static_cast<int>(page.size()) < rows) {
        std::optional<QString> row = nextRow(columns);
        if (!row) break;
        page.push_back(std::move(*row));
    }
    return page;
}

void LargeTextPages::drawPage(QPainter& painter, const QRectF& body) { drawPage(painter, body, *painter.device()); }

void LargeTextPages::drawPage(QPainter& painter, const QRectF& body, const QPaintDevice& device) {
    const Grid grid = gridOn(device, body);
    painter.setFont(FontDrawnAs(grid.font, device, *painter.device()));
    painter.setPen(color_);
    const std::vector<QString> rows = nextPage(grid.columns, grid.rows);
    for (std::size_t row = 0; row < rows.size(); ++row)
        painter.drawText(QPointF(body.left(), body.top() + static_cast<double>(row) * grid.lineSpacing + grid.ascent),
                         rows[row]);
}

void LargeTextPages::skipPage(const QPaintDevice& device, const QRectF& body) {
    const Grid grid = gridOn(device, body);
    nextPage(grid.columns, grid.rows);
}

LargeTextPreview::LargeTextPreview(std::shared_ptr<LargeText> text, std::uint64_t start, std::uint64_t end,
                                   const QFont& font, const QColor& color, const QPaintDevice& device,
                                   const QRectF& body)
    : text_(std::move(text)), device_(device), body_(body) {
    LargeTextPages pages(*text_, start, end, font, color);
    ProgressSink& bar = host().progress();
    bar.setRange(static_cast<double>(start), static_cast<double>(end));
    do {
        ThrowIfCancelled("FilePrintPreview");
        if (count_ % kKeptEvery == 0) kept_.push_back(pages);
        pages.skipPage(device_, body_);
        ++count_;
        bar.setValue(static_cast<double>(pages.position()));
    } while (!pages.atEnd());
    bar.setValue(0);
}

// A page drawn again reads the file again: a file changed since the pages
// were counted no longer holds them.
void LargeTextPreview::draw(int index, QPainter& painter) {
    text_->refuseWhenChanged("Print Preview");
    LargeTextPages pages = kept_.at(static_cast<std::size_t>(index / kKeptEvery));
    for (int skipped = index / kKeptEvery * kKeptEvery; skipped < index; ++skipped)
        pages.skipPage(device_, body_);
    pages.drawPage(painter, body_, device_);
}

std::optional<std::string> LargeTextPreview::changeSaid() const {
    try {
        text_->refuseWhenChanged("Print Preview");
        return std::nullopt;
    } catch (const std::exception& error) {
        return TroubleSaid(error);
    }
}

}  // namespace korvi::app

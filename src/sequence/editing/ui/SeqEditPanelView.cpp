/*
 * Draws a PanelText as a grid of equally wide columns and turns keys and mouse into moves of its
 * caret and selection. A key is first offered to onKey, which may edit the text, then tried as a
 * caret move, and at last left to the base class. Caret and selection count bytes, while scroll
 * bars, painting and the mouse count shown columns; ShownColumn and ByteColumn convert between the
 * two. Code that changes the lines from outside has to call refresh, so that the scroll ranges fit
 * again.
 */
#include "sequence/editing/ui/SeqEditPanelView.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "foundation/ui/QtText.h"

namespace korvi::sequence {

namespace {

constexpr int kMargin = 4;

// In UTF-8 the bytes after the first one of a character have the form 10xxxxxx, so counting the
// other bytes counts characters.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Names may hold UTF-8 text, which takes one column per character; anything
// else takes one column per byte.
bool ShownAsUtf8(const std::string& line) {
    if (std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return false;
    // Invalid UTF-8 does not survive the way to QString and back, so such a line is shown byte by
    // byte. Pure ASCII is sorted out above, as both ways of counting agree there.
    return fromQString(toQString(line)) == line;
}

std::int64_t ShownColumn(const std::string& line, std::int64_t byteCol) {
    if (!ShownAsUtf8(line)) return byteCol;
    // In a line starting with a two-byte letter, byte column 2 is shown column 1.
    return std::count_if(line.begin(), line.begin() + std::min<std::int64_t>(byteCol, std::ssize(line)),
                         [](char c) { return !IsContinuationByte(c); });
}

std::int64_t ByteColumn(const std::string& line, std::int64_t shownCol) {
    if (!ShownAsUtf8(line)) return shownCol;
    std::int64_t byte = 0;
    for (std::int64_t seen = 0; byte < std::ssize(line); ++byte) {
        // Stops at the first byte of the wanted character. A column beyond the text gives the
        // line's size here, but plain lines return it unlimited above, which is why positionAt
        // clamps the result.
        if (!IsContinuationByte(line[byte]) && seen++ == shownCol) break;
    }
    return byte;
}

QString ShownText(const std::string& line, std::int64_t fromCol, std::int64_t count) {
    if (ShownAsUtf8(line)) return toQString(line).mid(fromCol, count);
    // Keeps the pointer below from being formed past the end of a line shorter than the
    // scrolled-off part. Latin-1 gives one character per byte, so columns and bytes stay equal.
    if (fromCol >= std::ssize(line)) return {};
    return QString::fromLatin1(line.data() + fromCol, std::min<std::int64_t>(count, std::ssize(line) - fromCol));
}

// One step left or right, over whole UTF-8 characters.
std::int64_t StepColumn(const std::string& line, std::int64_t col, int direction) {
    // Takes one step in any case, so the caller must know that there is room. Going left from byte
    // 2 behind a two-byte letter passes byte 1 and ends at 0.
    do col += direction;
    while (col > 0 && col < std::ssize(line) && IsContinuationByte(line[col]));
    return col;
}

}  // namespace

SeqEditPanelView::SeqEditPanelView(PanelText& text, QWidget* parent) : QAbstractScrollArea(parent), text_(text) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    viewport()->setCursor(Qt::IBeamCursor);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    rowHeight_ = naturalRowHeight();
}

void SeqEditPanelView::setForeground(const QColor& color) {
    foreground_ = color;
    viewport()->update();
}

void SeqEditPanelView::setBackground(const QColor& color) {
    background_ = color;
    viewport()->update();
}

void SeqEditPanelView::setPanelFont(const QFont& font) {
    setFont(font);
    refresh();
}

int SeqEditPanelView::naturalRowHeight() const { return static_cast<int>(std::ceil(QFontMetricsF(font()).lineSpacing())); }

void SeqEditPanelView::setRowHeight(int height) {
    // Never below 1, because visibleRows and positionAt divide by it.
    rowHeight_ = std::max(1, height);
    refresh();
}

double SeqEditPanelView::columnWidth() const {
    // Ten characters measured together: fractional advances add up as drawn.
    return std::max(1.0, QFontMetricsF(font()).horizontalAdvance(QString(10, QChar('M'))) / 10.0);
}

int SeqEditPanelView::visibleRows() const { return std::max(1, viewport()->height() / rowHeight_); }

int SeqEditPanelView::visibleColumns() const {
    return std::max(1, static_cast<int>((viewport()->width() - kMargin) / columnWidth()));
}

int SeqEditPanelView::firstLine() const { return verticalScrollBar()->value(); }

void SeqEditPanelView::updateScrollRanges() {
    std::size_t longest = 0;
    // Bytes are an upper bound for the shown columns, so a line with UTF-8 names may scroll a
    // little further than needed but is never cut short.
    for (const std::string& line : text_.lines) longest = std::max(longest, line.size());
    const int rows = visibleRows(), cols = visibleColumns();
    verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(text_.lines.size()) - rows));
    verticalScrollBar()->setPageStep(rows);
    // The extra column leaves room for the caret behind the last letter: with 100 letters and 40
    // visible columns the last start is 61, which shows columns 61 to 100.
    const std::int64_t lastFirstCol = std::max<std::int64_t>(0, static_cast<std::int64_t>(longest) + 1 - cols);
    horizontalScrollBar()->setRange(0, static_cast<int>(std::min<std::int64_t>(INT32_MAX, lastFirstCol)));
    horizontalScrollBar()->setPageStep(cols);
}

void SeqEditPanelView::ensureCaretVisible() {
    if (text_.lines.empty()) return;
    const PanelPos caret = text_.clamp(text_.caret);
    const int rows = visibleRows(), cols = visibleColumns();
    QScrollBar* v = verticalScrollBar();
    if (caret.line < v->value()) v->setValue(static_cast<int>(caret.line));
    else if (caret.line >= v->value() + rows) v->setValue(static_cast<int>(caret.line) - rows + 1);
    const std::int64_t col = ShownColumn(text_.lines[caret.line], caret.col);
    QScrollBar* h = horizontalScrollBar();
    // Jumps by a quarter of the width beyond what is needed, so that the next steps do not scroll
    // again. With 40 columns and the caret at 100, the right-hand case starts the view at 71 and
    // leaves ten columns free after the caret.
    if (col < h->value()) h->setValue(static_cast<int>(std::max<std::int64_t>(0, col - cols / 4)));
    else if (col >= h->value() + cols) h->setValue(static_cast<int>(col - cols + cols / 4 + 1));
}

void SeqEditPanelView::refresh() {
    // The ranges come first, because a scroll bar cuts a new value down to its current range.
    updateScrollRanges();
    ensureCaretVisible();
    viewport()->update();
}

void SeqEditPanelView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), background_);
    painter.setFont(font());
    const double cw = columnWidth();
    const double ascent = QFontMetricsF(font()).ascent();
    const std::int64_t first = verticalScrollBar()->value(), firstCol = horizontalScrollBar()->value();
    // The additions cover the row and columns that are partly visible at the edges.
    const std::int64_t rows = visibleRows() + 1, cols = visibleColumns() + 2;
    const PanelPos selA = text_.selStart(), selB = text_.selEnd();
    const QColor highlight = palette().color(QPalette::Highlight);
    const QColor highlightedText = palette().color(QPalette::HighlightedText);
    for (std::int64_t r = 0; r < rows && first + r < std::ssize(text_.lines); ++r) {
        const std::int64_t lineNo = first + r;
        const std::string& line = text_.lines[lineNo];
        const double y = static_cast<double>(r * rowHeight_);
        // Selected columns [selFrom, selTo) of this line, shown inverted.
        std::int64_t selFrom = 0, selTo = 0;
        if (text_.hasSelection() && lineNo >= selA.line && lineNo <= selB.line) {
            selFrom = lineNo == selA.line ? ShownColumn(line, selA.col) : 0;
            // A selection that runs on to the next line gets one more column, so that it shows on
            // empty lines too.
            selTo = lineNo == selB.line ? ShownColumn(line, selB.col) : ShownColumn(line, std::ssize(line)) + 1;
            painter.fillRect(QRectF(kMargin + (selFrom - firstCol) * cw, y, (selTo - selFrom) * cw, rowHeight_), highlight);
        }
        const QString shown = ShownText(line, firstCol, cols);
        const auto colorAt = [&](qsizetype i) {
            if (firstCol + i >= selFrom && firstCol + i < selTo) return highlightedText;
            if (!colorOf_) return foreground_;
            // colorOf_ takes a single char, so characters outside ASCII are passed as '\0'.
            const char16_t u = shown[i].unicode();
            return colorOf_(u < 0x80 ? static_cast<char>(u) : '\0');
        };
        // Neighbours of the same colour are drawn in one call. Each run starts at its own computed
        // column, so rounding in the text width cannot add up along the line.
        for (qsizetype start = 0; start < shown.size();) {
            const QColor color = colorAt(start);
            qsizetype end = start + 1;
            while (end < shown.size() && colorAt(end) == color) ++end;
            painter.setPen(color);
            painter.drawText(QPointF(kMargin + static_cast<double>(start) * cw, y + ascent), shown.mid(start, end - start));
            start = end;
        }
    }
    if (hasFocus() && !text_.lines.empty()) {
        const PanelPos caret = text_.clamp(text_.caret);
        const std::int64_t r = caret.line - first;
        if (r >= 0 && r < rows) {
            const double x = kMargin + static_cast<double>(ShownColumn(text_.lines[caret.line], caret.col) - firstCol) * cw;
            painter.fillRect(QRectF(x - 1, static_cast<double>(r * rowHeight_), 2, rowHeight_), foreground_);
        }
    }
}

// Returns false for keys that do not move the caret, so that the base class gets them.
bool SeqEditPanelView::moveCaret(QKeyEvent* event) {
    if (text_.lines.empty()) return false;
    if (event->matches(QKeySequence::SelectAll)) {
        text_.select({0, 0}, {std::ssize(text_.lines) - 1, std::ssize(text_.lines.back())});
        return true;
    }
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    const bool whole = event->modifiers() & Qt::ControlModifier;
    PanelPos p = text_.clamp(text_.caret);
    const std::string& line = text_.lines[p.line];
    const std::int64_t lastLine = std::ssize(text_.lines) - 1;
    switch (event->key()) {
        case Qt::Key_Left:
            if (p.col > 0) p.col = StepColumn(line, p.col, -1);
            else if (p.line > 0) p = {p.line - 1, std::ssize(text_.lines[p.line - 1])};
            break;
        case Qt::Key_Right:
            if (p.col < std::ssize(line)) p.col = StepColumn(line, p.col, +1);
            else if (p.line < lastLine) p = {p.line + 1, 0};
            break;
        // The column is carried over as shown, so the caret stays in place between lines with and
        // without UTF-8 letters. Just the lookup index is limited: on the top line p.line becomes
        // -1 and is handed to moveTo like that.
        case Qt::Key_Up: p = {p.line - 1, ByteColumn(text_.lines[std::max<std::int64_t>(0, p.line - 1)], ShownColumn(line, p.col))}; break;
        case Qt::Key_Down: p = {p.line + 1, ByteColumn(text_.lines[std::min(lastLine, p.line + 1)], ShownColumn(line, p.col))}; break;
        case Qt::Key_PageUp: p.line -= visibleRows(); break;
        case Qt::Key_PageDown: p.line += visibleRows(); break;
        case Qt::Key_Home: p = whole ? PanelPos{0, 0} : PanelPos{p.line, 0}; break;
        case Qt::Key_End: p = whole ? PanelPos{lastLine, std::ssize(text_.lines.back())} : PanelPos{p.line, std::ssize(line)}; break;
        default: return false;
    }
    text_.moveTo(p, extend);
    return true;
}

void SeqEditPanelView::keyPressEvent(QKeyEvent* event) {
    // A key taken by onKey may have changed line lengths, so the scroll ranges are computed anew;
    // a plain caret move does not need that.
    if (onKey && onKey(event)) {
        refresh();
        return;
    }
    if (moveCaret(event)) {
        ensureCaretVisible();
        viewport()->update();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

PanelPos SeqEditPanelView::positionAt(const QPoint& point) const {
    if (text_.lines.empty()) return {};
    const std::int64_t line =
        std::clamp<std::int64_t>(firstLine() + point.y() / rowHeight_, 0, std::ssize(text_.lines) - 1);
    // Rounds to the nearest column border, so a click on the right half of a letter puts the caret
    // after it: 26 pixels past the margin at a width of 10 give column 3.
    const auto shownCol = horizontalScrollBar()->value() +
                          static_cast<std::int64_t>(std::lround(std::max(0.0, (point.x() - kMargin) / columnWidth())));
    return text_.clamp({line, ByteColumn(text_.lines[line], shownCol)});
}

void SeqEditPanelView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);
    text_.moveTo(positionAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
    viewport()->update();
}

void SeqEditPanelView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    // Extends from the anchor that the press has set; scrolling after the caret lets the selection
    // grow beyond the visible part.
    text_.moveTo(positionAt(event->position().toPoint()), true);
    ensureCaretVisible();
    viewport()->update();
}

void SeqEditPanelView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The ranges depend on how many rows and columns fit, so they change with the size.
    updateScrollRanges();
}

void SeqEditPanelView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    emit focused();
    viewport()->update();
}

void SeqEditPanelView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// Painting starts from the scroll bar values, so a repaint is enough and no pixels are shifted.
void SeqEditPanelView::scrollContentsBy(int, int) { viewport()->update(); }

}  // namespace korvi::sequence

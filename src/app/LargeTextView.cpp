#include "app/LargeTextView.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextEdit>

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include "foundation/ui/QtText.h"

namespace korvi::app {

namespace {

constexpr int kMargin = 4;  // pixels left of the text

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Keeps the large view over the whole display when the display is resized.
class FollowDisplay : public QObject {
public:
    explicit FollowDisplay(QWidget& view) : QObject(&view), view_(view) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) view_.setGeometry(static_cast<QWidget*>(watched)->rect());
        return false;
    }

private:
    QWidget& view_;
};

LargeTextView* LargeViewOf(const QTextEdit& display) {
    return display.findChild<LargeTextView*>(QString(), Qt::FindDirectChildrenOnly);
}

}  // namespace

LargeTextView::LargeTextView(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName("LargeReport");
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
}

void LargeTextView::setText(std::string text) {
    text_ = std::move(text);
    lineStarts_.assign(1, 0);
    longestLine_ = 0;
    const char* data = text_.data();
    const std::size_t size = text_.size();
    const auto endLine = [&](std::size_t next) {
        longestLine_ = std::max(longestLine_, next - lineStarts_.back());
        lineStarts_.push_back(next);
    };
    // Line feeds are found with memchr, a lone CR within each piece after.
    for (std::size_t start = 0; start < size;) {
        const void* feed = std::memchr(data + start, '\n', size - start);
        const std::size_t stop = feed ? static_cast<const char*>(feed) - data : size;
        for (const char* cr = static_cast<const char*>(std::memchr(data + start, '\r', stop - start)); cr;) {
            const std::size_t at = cr - data;
            if (at + 1 == stop && feed) break;  // CR LF
            endLine(at + 1);
            cr = static_cast<const char*>(std::memchr(cr + 1, '\r', stop - at - 1));
        }
        if (!feed) break;
        endLine(stop + 1);
        start = stop + 1;
    }
    longestLine_ = std::max(longestLine_, size - lineStarts_.back());
    selFirst_ = 1;
    selLast_ = 0;
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    updateScrollBars();
    viewport()->update();
}

std::string_view LargeTextView::line(std::size_t index) const {
    const std::size_t start = lineStarts_.at(index);
    std::size_t end = index + 1 < lineStarts_.size() ? lineStarts_[index + 1] : text_.size();
    if (end > start && text_[end - 1] == '\n') --end;
    if (end > start && text_[end - 1] == '\r') --end;
    return std::string_view(text_).substr(start, end - start);
}

std::size_t LargeTextView::firstVisibleLine() const {
    return static_cast<std::size_t>(verticalScrollBar()->value());
}

void LargeTextView::selectLines(std::size_t first, std::size_t last) {
    selFirst_ = std::min(first, last);
    selLast_ = std::min(std::max(first, last), lineCount() - 1);
    viewport()->update();
}

std::string LargeTextView::selectedText() const {
    std::string selected;
    for (std::size_t k = selFirst_; k <= selLast_; ++k) {
        if (k > selFirst_) selected += '\n';
        selected += line(k);
    }
    return selected;
}

int LargeTextView::lineHeight() const { return std::max(1, fontMetrics().lineSpacing()); }

int LargeTextView::charWidth() const { return std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('M'))); }

int LargeTextView::visibleLines() const { return std::max(1, viewport()->height() / lineHeight()); }

std::size_t LargeTextView::lineAt(int y) const {
    const std::size_t row = static_cast<std::size_t>(std::max(0, y) / lineHeight());
    return std::min(firstVisibleLine() + row, lineCount() - 1);
}

void LargeTextView::updateScrollBars() {
    const int pageLines = visibleLines();
    const std::size_t lastTop = lineCount() > static_cast<std::size_t>(pageLines) ? lineCount() - pageLines : 0;
    verticalScrollBar()->setRange(0, static_cast<int>(std::min<std::size_t>(lastTop, INT_MAX)));
    verticalScrollBar()->setPageStep(pageLines);
    const int columns = std::max(1, (viewport()->width() - kMargin) / charWidth());
    const std::size_t lastColumn = longestLine_ > static_cast<std::size_t>(columns) ? longestLine_ - columns : 0;
    horizontalScrollBar()->setRange(0, static_cast<int>(std::min<std::size_t>(lastColumn, INT_MAX)));
    horizontalScrollBar()->setPageStep(columns);
}

void LargeTextView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.setFont(font());
    const int height = lineHeight();
    const int ascent = fontMetrics().ascent();
    const std::size_t firstColumn = static_cast<std::size_t>(horizontalScrollBar()->value());
    // Bytes enough for the columns in sight, even of multi-byte characters.
    const std::size_t bytesInSight = 4 * static_cast<std::size_t>(viewport()->width() / charWidth() + 2);
    const std::size_t first = firstVisibleLine();
    for (int row = 0; row * height < viewport()->height() && first + row < lineCount(); ++row) {
        const std::size_t index = first + row;
        const int top = row * height;
        const bool selected = index >= selFirst_ && index <= selLast_;
        if (selected) painter.fillRect(0, top, viewport()->width(), height, palette().highlight());
        painter.setPen(selected ? palette().highlightedText().color() : palette().text().color());
        const std::string_view whole = line(index);
        std::size_t from = std::min(firstColumn, whole.size());
        while (from > 0 && from < whole.size() && IsContinuationByte(whole[from])) --from;
        painter.drawText(kMargin, top + ascent, toQString(whole.substr(from, bytesInSight)));
    }
}

void LargeTextView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void LargeTextView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        if (selFirst_ <= selLast_) QApplication::clipboard()->setText(toQString(selectedText()));
    } else if (event->matches(QKeySequence::SelectAll)) {
        selectLines(0, lineCount() - 1);
    } else if (event->matches(QKeySequence::MoveToStartOfDocument)) {
        verticalScrollBar()->setValue(0);
    } else if (event->matches(QKeySequence::MoveToEndOfDocument)) {
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    } else {
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void LargeTextView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
    const std::size_t at = lineAt(event->position().toPoint().y());
    if (!(event->modifiers() & Qt::ShiftModifier)) anchor_ = at;
    selectLines(anchor_, at);
}

void LargeTextView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return QAbstractScrollArea::mouseMoveEvent(event);
    const int y = event->position().toPoint().y();
    if (y < 0) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    if (y > viewport()->height()) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    selectLines(anchor_, lineAt(y));
}

void ShowReportText(QTextEdit& display, std::string text) {
    delete LargeViewOf(display);
    if (text.size() < kLargeReportBytes) {
        std::erase(text, '\r');  // the display keeps paragraphs, not CR LF pairs
        display.setPlainText(toQString(text));
        return;
    }
    display.clear();
    auto* view = new LargeTextView(&display);
    view->setFont(display.font());
    view->setGeometry(display.rect());
    view->setText(std::move(text));
    display.installEventFilter(new FollowDisplay(*view));
    // Any other text for the display ends the report's view.
    QObject::connect(&display, &QTextEdit::textChanged, view, [view] {
        view->hide();
        view->setParent(nullptr);
        view->deleteLater();
    });
    view->show();
    view->setFocus();
}

const std::string* LargeReportOf(const QTextEdit& display) {
    const LargeTextView* view = LargeViewOf(display);
    return view ? &view->text() : nullptr;
}

}  // namespace korvi::app

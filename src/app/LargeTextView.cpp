#include "app/LargeTextView.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextEdit>

#include <algorithm>
#include <chrono>
#include <climits>
#include <utility>

#include "foundation/ErrHandler.h"
#include "foundation/ExpectedSize.h"
#include "foundation/Host.h"
#include "foundation/ui/QtText.h"

namespace korvi::app {

namespace {

constexpr int kMargin = 4;  // pixels left of the text

// A file is indexed in slices of about this time, the window's events
// running between them.
constexpr std::chrono::milliseconds kIndexSlice{20};

// Selections larger than this are not copied: the clipboard would hold
// several times as much, in memory, for a text nobody pastes whole.
constexpr std::uint64_t kCopyBytes = std::uint64_t{64} << 20;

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

}  // namespace

LargeTextView::LargeTextView(QWidget* parent) : QAbstractScrollArea(parent), text_(std::make_unique<LargeText>("")) {
    setObjectName("LargeReport");
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    connect(&indexTimer_, &QTimer::timeout, this, [this] { indexSlice(); });
}

LargeTextView::~LargeTextView() = default;

void LargeTextView::setText(std::string text) { takeText(std::make_unique<LargeText>(std::move(text))); }

void LargeTextView::setFile(std::unique_ptr<LargeText> file) {
    takeText(std::move(file));
    if (!text_->indexed()) indexTimer_.start(0);
}

void LargeTextView::takeText(std::unique_ptr<LargeText> text) {
    indexTimer_.stop();
    text_ = std::move(text);
    selFirst_ = 1;
    selLast_ = 0;
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    updateScrollBars();
    viewport()->update();
}

void LargeTextView::indexSlice() {
    // A box about a failed read runs window events, this timer's among them.
    indexTimer_.stop();
    const auto until = std::chrono::steady_clock::now() + kIndexSlice;
    const StepResult read = GuardStep([&] {
        while (!text_->indexPiece() && std::chrono::steady_clock::now() < until) {
        }
    });
    // After Ignore or Abort the view keeps what it has found.
    if (read == StepResult::Done && !text_->indexed()) indexTimer_.start(0);
    updateScrollBars();
    viewport()->update();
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
    return selFirst_ <= selLast_ ? text_->joinedLines(selFirst_, selLast_) : std::string();
}

void LargeTextView::copySelection() const {
    const std::uint64_t bytes = text_->bytesOfLines(selFirst_, selLast_);
    if (bytes > kCopyBytes) {
        host().message("The selected lines hold " + ByteSizeText(static_cast<double>(bytes)) +
                           ", more than is copied to the clipboard (" + ByteSizeText(kCopyBytes) +
                           "). File > Save Display Buffer saves the whole text.",
                       MsgButtons::OK, MsgIcon::Information);
        return;
    }
    QApplication::clipboard()->setText(toQString(selectedText()));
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
    const std::uint64_t longest = text_->longestLine();
    const std::uint64_t lastColumn = longest > static_cast<std::uint64_t>(columns) ? longest - columns : 0;
    horizontalScrollBar()->setRange(0, static_cast<int>(std::min<std::uint64_t>(lastColumn, INT_MAX)));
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
    const std::size_t first = std::min(firstVisibleLine(), lineCount() - 1);
    const std::size_t rows = std::min<std::size_t>(viewport()->height() / height + 1, lineCount() - first);
    try {
        const std::vector<LargeText::LineSpan> spans = text_->spans(first, rows);
        for (std::size_t row = 0; row < spans.size(); ++row) {
            const std::size_t index = first + row;
            const int top = static_cast<int>(row) * height;
            const bool selected = index >= selFirst_ && index <= selLast_;
            if (selected) painter.fillRect(0, top, viewport()->width(), height, palette().highlight());
            painter.setPen(selected ? palette().highlightedText().color() : palette().text().color());
            painter.drawText(kMargin, top + ascent, toQString(text_->piece(spans[row], firstColumn, bytesInSight)));
        }
    } catch (const std::exception& error) {
        // A file that can no longer be read says so where its lines would be.
        painter.drawText(kMargin, ascent, "The file cannot be read any more: " + toQString(error.what()));
    }
}

void LargeTextView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void LargeTextView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        if (selFirst_ <= selLast_) GuardCommand([this] { copySelection(); });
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

namespace {

// A new large view over the whole display, which has been emptied.
LargeTextView& NewViewOver(QTextEdit& display) {
    display.clear();
    auto* view = new LargeTextView(&display);
    view->setFont(display.font());
    view->setGeometry(display.rect());
    display.installEventFilter(new FollowDisplay(*view));
    // Any other text for the display ends the view.
    QObject::connect(&display, &QTextEdit::textChanged, view, [view] {
        view->stopIndexing();
        view->hide();
        view->setParent(nullptr);
        view->deleteLater();
    });
    return *view;
}

void ShowView(LargeTextView& view) {
    view.show();
    view.setFocus();
}

LargeTextView* FindView(const QTextEdit& display) {
    return display.findChild<LargeTextView*>(QString(), Qt::FindDirectChildrenOnly);
}

}  // namespace

bool FitsTheDisplay(const std::string& text) {
    return text.size() < kLargeReportBytes && LargeText(text).longestLine() < kLongLineBytes;
}

void ShowReportText(QTextEdit& display, std::string text) {
    delete FindView(display);
    if (FitsTheDisplay(text)) {
        std::erase(text, '\r');  // the display keeps paragraphs, not CR LF pairs
        display.setPlainText(toQString(text));
        return;
    }
    LargeTextView& view = NewViewOver(display);
    view.setText(std::move(text));
    ShowView(view);
}

void ShowFileText(QTextEdit& display, const std::string& path) {
    std::unique_ptr<LargeText> file = LargeText::OpenFile(path);
    file->indexPiece();  // the head, read before the display lets go of what it shows
    delete FindView(display);
    LargeTextView& view = NewViewOver(display);
    view.setFile(std::move(file));
    ShowView(view);
}

const LargeTextView* LargeViewOf(const QTextEdit& display) { return FindView(display); }

}  // namespace korvi::app

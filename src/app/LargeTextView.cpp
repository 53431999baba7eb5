#include "app/LargeTextView.h"

#include <sys/stat.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QTextCharFormat>
#include <QTextEdit>

#include <algorithm>
#include <chrono>
#include <climits>
#include <utility>
#include <vector>

#include "foundation/CancelRequest.h"
#include "foundation/ErrHandler.h"
#include "foundation/ExpectedSize.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "foundation/WinAPI.h"
#include "foundation/ui/QtText.h"
#include "foundation/ui/SimpTool.h"

namespace korvi::app {

namespace {

constexpr int kMargin = 4;  // pixels left of the text
constexpr const char* kViewSource = "LargeTextView";

// A file is indexed in slices of about this time, the window's events
// running between them.
constexpr std::chrono::milliseconds kIndexSlice{20};

// The margins that a print of the display gets.
constexpr double kPrintMarginInches = 2 / 2.54;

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

// How a stretch of a line in sight is marked.
enum Marks : unsigned char { kPlain = 0, kFound = 1, kSelected = 2 };

}  // namespace

LargeTextView::LargeTextView(QWidget* parent) : QAbstractScrollArea(parent), text_(std::make_shared<LargeText>("")) {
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
    selStart_ = selEnd_ = 0;
    lastFind_.reset();
    highlighted_.clear();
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

void LargeTextView::select(std::uint64_t start, std::uint64_t end) {
    selStart_ = start;
    selEnd_ = end;
    viewport()->update();
}

void LargeTextView::selectLines(std::size_t first, std::size_t last) {
    const std::size_t bottom = std::min(std::max(first, last), lineCount() - 1);
    const std::size_t top = std::min({first, last, bottom});
    select(text_->spans(top, 1).at(0).start, text_->spans(bottom, 1).at(0).end);
}

// The whole text, also what is not indexed yet.
void LargeTextView::selectAll() { select(0, text_->size()); }

std::string LargeTextView::shownText(LargeText::LineSpan range, std::string_view lineBreak,
                                     const std::string& command, const std::string& holder,
                                     const std::string& advice) const {
    const std::uint64_t bytes = range.end - range.start;
    if (bytes > kSelectionBytes)
        Refuse(errnum::OutOfMemory, kViewSource,
               command + " takes at most " + ByteSizeText(static_cast<double>(kSelectionBytes)) +
                   " of the display's text, and " + holder + " holds " + ByteSizeText(static_cast<double>(bytes)) +
                   "." + advice);
    return text_->asUtf8(text_->text(range.start, range.end, lineBreak));
}

std::string LargeTextView::selectedText(std::string_view lineBreak, const std::string& command) const {
    return shownText({selStart_, selEnd_}, lineBreak, command, "the selection",
                     " Select less, or save the whole text with File > Save Display Buffer.");
}

std::string LargeTextView::wholeText(std::string_view lineBreak, const std::string& command) const {
    return shownText({0, size()}, lineBreak, command, "the text shown", "");
}

void LargeTextView::copySelection() const {
    QClipboard& clipboard = *QApplication::clipboard();
    if (!hasSelection()) return clipboard.clear();
    clipboard.setText(toQString(selectedText("\n", "Copy")));
}

void LargeTextView::setTextColor(const QColor& color) {
    QPalette colours = palette();
    colours.setColor(QPalette::Text, color);
    setPalette(colours);
}

void LargeTextView::refuseChange(const std::string& command) const {
    Refuse(errnum::InvalidCall, kViewSource,
           command + " cannot change the display's text: a text of " + ByteSizeText(static_cast<double>(size())) +
               " is shown read-only.");
}

// Where a search starts: the selection, as in the display, or else the
// first line in sight, since the view has no caret of its own.
std::uint64_t LargeTextView::caret() const {
    return hasSelection() ? selStart_ : text_->spans(firstVisibleLine(), 1).at(0).start;
}

bool LargeTextView::selectNext(const std::string& wanted, std::uint64_t from) {
    const std::optional<std::string> bytes = text_->bytesShowing(wanted);
    const std::optional<std::uint64_t> hit = bytes ? text_->find(*bytes, from) : std::nullopt;
    if (!hit) return false;
    // Found, and stopped while the file is read up to it: nothing changes.
    const std::size_t line = text_->lineOf(*hit);
    const std::uint64_t end = *hit + bytes->size();
    lastFind_ = LastFind{wanted, *hit + 1};
    select(*hit, end);
    reveal(line, *hit, end);
    return true;
}

void LargeTextView::find(std::optional<std::string> searchText) {
    FindWith([this](const std::string& wanted) { return selectNext(wanted, caret()); }, std::move(searchText));
    setFocus();
}

void LargeTextView::findNext() {
    if (!lastFind_) return find();
    const LastFind last = *lastFind_;
    if (!selectNext(last.wanted, last.next)) find(last.wanted);
}

bool LargeTextView::contains(const std::string& shown) {
    const std::optional<std::string> bytes = text_->bytesShowing(shown);
    return bytes && text_->find(*bytes, 0);
}

std::uint64_t LargeTextView::highlightAll(const std::string& wanted) {
    const std::optional<std::string> bytes = text_->bytesShowing(wanted);
    const std::uint64_t hits = bytes ? text_->count(*bytes) : 0;
    highlighted_ = bytes.value_or("");
    viewport()->update();
    return hits;
}

// Scrolls the bytes of the line into sight, a third of a page below the
// top and a quarter of the columns from the left when they were out of it.
void LargeTextView::reveal(std::size_t line, std::uint64_t start, std::uint64_t end) {
    updateScrollBars();
    const auto pageLines = static_cast<std::size_t>(visibleLines());
    if (line < firstVisibleLine() || line >= firstVisibleLine() + pageLines) {
        const std::size_t top = line - std::min(line, pageLines / 3);
        verticalScrollBar()->setValue(static_cast<int>(std::min<std::size_t>(top, INT_MAX)));
    }
    const std::uint64_t column = start - text_->spans(line, 1).at(0).start;
    const auto columns = static_cast<std::uint64_t>(visibleColumns());
    const auto first = static_cast<std::uint64_t>(horizontalScrollBar()->value());
    if (column < first || column + (end - start) > first + columns) {
        const std::uint64_t left = column - std::min(column, columns / 4);
        horizontalScrollBar()->setValue(static_cast<int>(std::min<std::uint64_t>(left, INT_MAX)));
    }
}

LargeText::LineSpan LargeTextView::printRange() const {
    return hasSelection() ? LargeText::LineSpan{selStart_, selEnd_} : LargeText::LineSpan{0, text_->size()};
}

LargeTextPages LargeTextView::pagesToPrint() {
    const LargeText::LineSpan range = printRange();
    return LargeTextPages(*text_, range.start, range.end, font(), palette().text().color());
}

// The pages go out on the progress bar; after a Stop the printer is told to
// give up the print.
void LargeTextView::print(QPrinter& printer) {
    const double margin = kPrintMarginInches * printer.resolution();
    const QRectF body = QRectF(0, 0, printer.width(), printer.height()).adjusted(margin, margin, -margin, -margin);
    LargeTextPages pages = pagesToPrint();
    QPainter painter;
    if (!painter.begin(&printer))
        RaiseError(errnum::DeviceIOError, "FilePrint", "The printer could not start the print.");
    ProgressSink& bar = host().progress();
    bar.setRange(static_cast<double>(printRange().start), static_cast<double>(printRange().end));
    try {
        for (;;) {
            ThrowIfCancelled("FilePrint");
            pages.drawPage(painter, body);
            bar.setValue(static_cast<double>(pages.position()));
            if (pages.atEnd()) break;
            printer.newPage();
        }
    } catch (...) {
        printer.abort();
        throw;
    }
    bar.setValue(0);
}

std::unique_ptr<LargeTextPreview> LargeTextView::preview(const QPaintDevice& device, const QRectF& body) const {
    const LargeText::LineSpan range = printRange();
    return std::make_unique<LargeTextPreview>(text_, range.start, range.end, font(), palette().text().color(), device,
                                              body);
}

int LargeTextView::lineHeight() const { return std::max(1, fontMetrics().lineSpacing()); }

int LargeTextView::charWidth() const { return std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('M'))); }

int LargeTextView::visibleLines() const { return std::max(1, viewport()->height() / lineHeight()); }

int LargeTextView::visibleColumns() const { return std::max(1, (viewport()->width() - kMargin) / charWidth()); }

std::size_t LargeTextView::lineAt(int y) const {
    const std::size_t row = static_cast<std::size_t>(std::max(0, y) / lineHeight());
    return std::min(firstVisibleLine() + row, lineCount() - 1);
}

void LargeTextView::updateScrollBars() {
    const int pageLines = visibleLines();
    const std::size_t lastTop = lineCount() > static_cast<std::size_t>(pageLines) ? lineCount() - pageLines : 0;
    verticalScrollBar()->setRange(0, static_cast<int>(std::min<std::size_t>(lastTop, INT_MAX)));
    verticalScrollBar()->setPageStep(pageLines);
    const int columns = visibleColumns();
    const std::uint64_t longest = text_->longestLine();
    const std::uint64_t lastColumn = longest > static_cast<std::uint64_t>(columns) ? longest - columns : 0;
    horizontalScrollBar()->setRange(0, static_cast<int>(std::min<std::uint64_t>(lastColumn, INT_MAX)));
    horizontalScrollBar()->setPageStep(columns);
}

// Draws the line's bytes in sight in stretches: plain, found by Find All
// (red and bold), selected; a selection that goes on past the line's end
// fills the rest of the row.
void LargeTextView::drawLine(QPainter& painter, const LargeText::LineSpan& span, int top, std::uint64_t firstColumn,
                             std::size_t bytes) const {
    const LargeText::Piece piece = text_->piece(span, firstColumn, bytes);
    const std::string& shown = piece.bytes;
    std::vector<unsigned char> marks(shown.size(), kPlain);
    if (!highlighted_.empty())
        for (std::size_t hit = shown.find(highlighted_); hit != std::string::npos;
             hit = shown.find(highlighted_, hit + highlighted_.size()))
            std::fill_n(marks.begin() + static_cast<std::ptrdiff_t>(hit), highlighted_.size(), kFound);
    const std::uint64_t pieceEnd = piece.start + shown.size();
    if (selStart_ < pieceEnd && selEnd_ > piece.start) {
        const auto from = static_cast<std::size_t>(std::max(selStart_, piece.start) - piece.start);
        const auto to = static_cast<std::size_t>(std::min(selEnd_, pieceEnd) - piece.start);
        for (std::size_t k = from; k < to; ++k) marks[k] |= kSelected;
    }
    const int height = lineHeight();
    const int baseline = top + fontMetrics().ascent();
    QFont bold = font();
    bold.setBold(true);
    int x = kMargin;
    for (std::size_t from = 0; from < shown.size();) {
        std::size_t to = from + 1;
        while (to < shown.size() && marks[to] == marks[from]) ++to;
        const QString stretch = text_->decoded(std::string_view(shown).substr(from, to - from));
        const bool found = marks[from] & kFound, selected = marks[from] & kSelected;
        const int width = QFontMetrics(found ? bold : font()).horizontalAdvance(stretch);
        if (selected) painter.fillRect(x, top, width, height, palette().highlight());
        painter.setPen(selected ? palette().highlightedText().color()
                       : found  ? QColor(Qt::red)
                                : palette().text().color());
        painter.setFont(found ? bold : font());
        painter.drawText(x, baseline, stretch);
        x += width;
        from = to;
    }
    if (selStart_ <= pieceEnd && selEnd_ > span.end)
        painter.fillRect(x, top, viewport()->width() - x, height, palette().highlight());
}

void LargeTextView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.setFont(font());
    const int height = lineHeight();
    const std::size_t firstColumn = static_cast<std::size_t>(horizontalScrollBar()->value());
    // Bytes enough for the columns in sight, even of multi-byte characters.
    const std::size_t bytesInSight = 4 * static_cast<std::size_t>(visibleColumns() + 2);
    const std::size_t first = std::min(firstVisibleLine(), lineCount() - 1);
    const std::size_t rows = std::min<std::size_t>(viewport()->height() / height + 1, lineCount() - first);
    try {
        const std::vector<LargeText::LineSpan> spans = text_->spans(first, rows);
        for (std::size_t row = 0; row < spans.size(); ++row)
            drawLine(painter, spans[row], static_cast<int>(row) * height, firstColumn, bytesInSight);
    } catch (const std::exception& error) {
        // A file that can no longer be read says so where its lines would be.
        painter.setPen(palette().text().color());
        painter.drawText(kMargin, fontMetrics().ascent(),
                         "The file cannot be read any more: " + toQString(error.what()));
    }
}

void LargeTextView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

// Edit > Change font sets the view's font: its rows and columns change with it.
void LargeTextView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) updateScrollBars();
}

void LargeTextView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        if (hasSelection()) GuardCommand([this] { copySelection(); });
    } else if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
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

// The text in the display's own font and colour, whatever format its last
// text left behind (the welcome page's red serif).
void SetPlainText(QTextEdit& display, const QString& text) {
    display.setCurrentCharFormat(QTextCharFormat());
    display.setPlainText(text);
}

// A file too large for the display's own layout; a file that cannot be
// looked at goes the ordinary way, which says why.
bool IsLargeFile(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           static_cast<std::uint64_t>(info.st_size) >= kLargeReportBytes;
}

}  // namespace

bool FitsTheDisplay(const std::string& text) {
    return text.size() < kLargeReportBytes && LargeText(text).longestLine() < kLongLineBytes;
}

void ShowReportText(QTextEdit& display, std::string text) {
    delete LargeViewOf(display);
    if (FitsTheDisplay(text)) {
        std::erase(text, '\r');  // the display keeps paragraphs, not CR LF pairs
        SetPlainText(display, toQString(text));
        return;
    }
    LargeTextView& view = NewViewOver(display);
    view.setText(std::move(text));
    ShowView(view);
}

void ShowFileText(QTextEdit& display, const std::string& path) {
    std::unique_ptr<LargeText> file = LargeText::OpenFile(path);
    file->indexPiece();  // the head, read before the display lets go of what it shows
    delete LargeViewOf(display);
    LargeTextView& view = NewViewOver(display);
    view.setFile(std::move(file));
    ShowView(view);
}

void ShowTextFile(QTextEdit& display, const std::string& path, QString (*asText)(std::string)) {
    if (IsLargeFile(path)) return ShowFileText(display, path);
    std::string content = GetFileTextOrRaise(path);
    if (!FitsTheDisplay(content)) return ShowFileText(display, path);
    SetPlainText(display, asText(std::move(content)));
}

LargeTextView* LargeViewOf(const QTextEdit& display) {
    return display.findChild<LargeTextView*>(QString(), Qt::FindDirectChildrenOnly);
}

}  // namespace korvi::app

#include "app/LargeTextView.h"

#include <sys/stat.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QTextCharFormat>
#include <QTextEdit>

#include <algorithm>
#include <chrono>
#include <climits>
#include <fstream>
#include <utility>
#include <vector>

#include "foundation/CancelRequest.h"
#include "foundation/DisplayText.h"
#include "foundation/ErrHandler.h"
#include "foundation/ExpectedSize.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "foundation/WideText.h"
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

LargeTextView::LargeTextView(QWidget* parent)
    : QAbstractScrollArea(parent), text_(std::make_shared<LargeText>("")), scrollSteps_(INT_MAX) {
    setObjectName("LargeReport");
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    connect(&indexTimer_, &QTimer::timeout, this, [this] { indexSlice(); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { followBar(*verticalScrollBar(), lineScroll_, value); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { followBar(*horizontalScrollBar(), columnScroll_, value); });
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
    lineScroll_ = columnScroll_ = Scroll{};
    updateScrollBars();
    viewport()->update();
}

void LargeTextView::indexSlice() {
    // A box about a failed read runs window events, this timer's among them.
    indexTimer_.stop();
    const auto until = std::chrono::steady_clock::now() + kIndexSlice;
    // A file changed meanwhile is indexed no further: its lines say so.
    bool changed = false;
    const StepResult read = GuardStep([&] {
        changed = text_->changed();
        while (!changed && !text_->indexPiece() && std::chrono::steady_clock::now() < until) {
        }
    });
    // After Ignore or Abort the view keeps what it has found.
    if (read == StepResult::Done && !changed && !text_->indexed()) indexTimer_.start(0);
    updateScrollBars();
    viewport()->update();
}

void LargeTextView::select(std::uint64_t start, std::uint64_t end) {
    selStart_ = start;
    selEnd_ = end;
    viewport()->update();
}

void LargeTextView::selectLines(std::size_t first, std::size_t last) {
    text_->refuseWhenChanged("selecting its lines");
    const std::size_t bottom = std::min(std::max(first, last), lineCount() - 1);
    const std::size_t top = std::min({first, last, bottom});
    select(text_->span(top).start, text_->span(bottom).end);
}

// The whole text, also what is not indexed yet.
void LargeTextView::selectAll() { select(0, text_->size()); }

std::string LargeTextView::shownText(LargeText::LineSpan range, std::string_view lineBreak,
                                     const std::string& command, const std::string& holder,
                                     const std::string& advice) const {
    const std::uint64_t bytes = range.end - range.start;
    if (bytes > 0) text_->refuseWhenChanged(command);  // nothing selected reads nothing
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
    return hasSelection() ? selStart_ : text_->span(firstVisibleLine()).start;
}

bool LargeTextView::selectNext(const std::string& wanted, std::uint64_t from) {
    const std::optional<std::string> bytes = text_->bytesShowing(wanted);
    const std::optional<std::uint64_t> hit = bytes ? text_->find(*bytes, from, "Find") : std::nullopt;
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
    text_->refuseWhenChanged("Find");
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
    return bytes && text_->find(*bytes, 0, "Align columns");
}

std::uint64_t LargeTextView::highlightAll(const std::string& wanted) {
    const std::optional<std::string> bytes = text_->bytesShowing(wanted);
    text_->refuseWhenChanged("Find All");
    const std::uint64_t hits = bytes ? text_->count(*bytes, "Find All") : 0;
    highlighted_ = bytes.value_or("");
    viewport()->update();
    return hits;
}

// Scrolls the bytes of the line into sight, a third of a page below the
// top and a quarter of the columns from the left when they were out of it.
void LargeTextView::reveal(std::size_t line, std::uint64_t start, std::uint64_t end) {
    updateScrollBars();
    const auto pageLines = static_cast<std::size_t>(visibleLines());
    if (line < firstVisibleLine() || line >= firstVisibleLine() + pageLines)
        scrollTo(*verticalScrollBar(), lineScroll_, line - std::min(line, pageLines / 3));
    const std::uint64_t column = start - text_->span(line).start;
    const auto columns = static_cast<std::uint64_t>(visibleColumns());
    const std::uint64_t first = columnScroll_.place;
    if (column < first || column + (end - start) > first + columns)
        scrollTo(*horizontalScrollBar(), columnScroll_, column - std::min(column, columns / 4));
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
void LargeTextView::print(QPrinter& printer, const QRectF& body) {
    text_->refuseWhenChanged("Print");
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
    text_->refuseWhenChanged("Print Preview");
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
    setScrollRange(*verticalScrollBar(), lineScroll_, lastTop, pageLines);
    const int columns = visibleColumns();
    const std::uint64_t longest = text_->longestLine();
    const std::uint64_t lastColumn = longest > static_cast<std::uint64_t>(columns) ? longest - columns : 0;
    setScrollRange(*horizontalScrollBar(), columnScroll_, lastColumn, columns);
}

void LargeTextView::setScrollSteps(int steps) {
    scrollSteps_ = std::max(1, steps);
    updateScrollBars();
}

void LargeTextView::setScrollRange(QScrollBar& bar, Scroll& scroll, std::uint64_t last, int page) {
    scroll.last = last;
    scroll.per = last / static_cast<std::uint64_t>(scrollSteps_) + 1;
    movingBars_ = true;
    bar.setRange(0, static_cast<int>((last + scroll.per - 1) / scroll.per));
    bar.setPageStep(std::max(1, static_cast<int>(static_cast<std::uint64_t>(page) / scroll.per)));
    movingBars_ = false;
    scrollTo(bar, scroll, scroll.place);
}

void LargeTextView::scrollTo(QScrollBar& bar, Scroll& scroll, std::uint64_t place) {
    scroll.place = std::min(place, scroll.last);
    movingBars_ = true;
    bar.setValue(scroll.place == scroll.last ? bar.maximum() : static_cast<int>(scroll.place / scroll.per));
    movingBars_ = false;
    viewport()->update();
}

// The bar moved by the user (or a test): its last step is the last place.
void LargeTextView::followBar(const QScrollBar& bar, Scroll& scroll, int value) {
    if (movingBars_) return;
    const auto step = static_cast<std::uint64_t>(value);
    scroll.place = value == bar.maximum() ? scroll.last : std::min(step * scroll.per, scroll.last);
    viewport()->update();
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

void LargeTextView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.setFont(font());
    const int height = lineHeight();
    const std::uint64_t firstColumn = columnScroll_.place;
    // Bytes enough for the columns in sight, even of multi-byte characters.
    const std::size_t bytesInSight = 4 * static_cast<std::size_t>(visibleColumns() + 2);
    const std::size_t first = std::min(firstVisibleLine(), lineCount() - 1);
    const std::size_t rows = std::min<std::size_t>(viewport()->height() / height + 1, lineCount() - first);
    // A file changed since it was loaded, or that can no longer be read,
    // says so where its lines would be: its bytes are no longer at the
    // places the view knows.
    QString trouble;
    try {
        text_->refuseWhenChanged("showing its lines");
        const std::vector<LargeText::LineSpan> spans = text_->spans(first, rows);
        for (std::size_t row = 0; row < spans.size(); ++row)
            drawLine(painter, spans[row], static_cast<int>(row) * height, firstColumn, bytesInSight);
    } catch (const std::exception& error) {
        trouble = toQString(TroubleSaid(error));
    }
    if (trouble.isEmpty()) return;
    // A part laid bare (a box closed over it) would show the sentence cut
    // among lines drawn before: the whole view says it.
    if (event->rect() != viewport()->rect()) viewport()->update();
    painter.fillRect(viewport()->rect(), palette().base());
    painter.setPen(palette().text().color());
    painter.drawText(viewport()->rect().adjusted(kMargin, 0, -kMargin, 0), Qt::TextWordWrap, trouble);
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

// Coming back to the view (from a box, or from the program that changed the
// file) draws it anew: a file changed meanwhile says so at once.
void LargeTextView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void LargeTextView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        if (hasSelection()) GuardCommand([this] { copySelection(); });
    } else if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if (event->matches(QKeySequence::MoveToStartOfDocument)) {
        scrollTo(*verticalScrollBar(), lineScroll_, 0);
    } else if (event->matches(QKeySequence::MoveToEndOfDocument)) {
        scrollTo(*verticalScrollBar(), lineScroll_, lineScroll_.last);
    } else {
        QAbstractScrollArea::keyPressEvent(event);
    }
}

// A click selects its line, a shift-click the lines from the last click's;
// a file changed under the view says so once, and the drag after it selects
// nothing.
void LargeTextView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
    const std::size_t at = lineAt(event->position().toPoint().y());
    const std::size_t anchor = event->modifiers() & Qt::ShiftModifier ? anchor_ : at;
    dragging_ = false;
    GuardCommand([&] {
        selectLines(anchor, at);
        anchor_ = anchor;
        dragging_ = true;
    });
}

void LargeTextView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return QAbstractScrollArea::mouseMoveEvent(event);
    if (!dragging_) return;
    const int y = event->position().toPoint().y();
    if (y < 0) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    if (y > viewport()->height()) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    dragging_ = false;
    GuardCommand([&] {
        selectLines(anchor_, lineAt(y));
        dragging_ = true;
    });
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

// The size of a regular file; nothing for anything else, which goes the
// ordinary way, which says why.
std::optional<std::uint64_t> RegularFileSize(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

// How the file is written when it is wide text (WideFormOf its head).
std::optional<WideForm> WideFormOfFile(const std::string& path) {
    char head[kWideHeadBytes];
    std::ifstream file(path, std::ios::binary);
    file.read(head, sizeof head);
    return WideFormOf(std::string_view(head, static_cast<std::size_t>(file.gcount())));
}

QString ReportAsText(std::string text) {
    std::erase(text, '\r');  // the display keeps paragraphs, not CR LF pairs
    return toQString(text);
}

// The text in the display as `asText` makes it, or in a large view when it
// is too large for the display's layout.
void ShowDecodedText(QTextEdit& display, std::string text, QString (*asText)(std::string)) {
    delete LargeViewOf(display);
    if (FitsTheDisplay(text)) return SetPlainText(display, asText(std::move(text)));
    LargeTextView& view = NewViewOver(display);
    view.setText(std::move(text));
    ShowView(view);
}

// Wide text is decoded whole, as far as a command takes text from the
// view: the large view's reading in place finds lines in bytes.
void ShowWideFile(QTextEdit& display, const std::string& path, std::uint64_t size, WideForm form,
                  QString (*asText)(std::string)) {
    if (size > kSelectionBytes)
        Refuse(errnum::OutOfMemory, kViewSource,
               "The display shows " + WideEncodingName(form.encoding) + " text of at most " +
                   ByteSizeText(static_cast<double>(kSelectionBytes)) + ", and this file holds " +
                   ByteSizeText(static_cast<double>(size)) + ": save it as UTF-8 to show it.",
               "File: " + path);
    ShowDecodedText(display, WideAsUtf8(GetFileTextOrRaise(path), form), asText);
}

}  // namespace

bool IsLargeFile(const std::string& path) {
    const std::optional<std::uint64_t> size = RegularFileSize(path);
    return size && *size >= kLargeReportBytes;
}

bool FitsTheDisplay(const std::string& text) {
    return text.size() < kLargeReportBytes && LargeText(text).longestLine() < kLongLineBytes;
}

void ShowReportText(QTextEdit& display, std::string text) { ShowDecodedText(display, std::move(text), ReportAsText); }

void ShowFileText(QTextEdit& display, const std::string& path) {
    std::unique_ptr<LargeText> file = LargeText::OpenFile(path);
    file->indexPiece();  // the head, read before the display lets go of what it shows
    delete LargeViewOf(display);
    LargeTextView& view = NewViewOver(display);
    view.setFile(std::move(file));
    ShowView(view);
}

void ShowTextFile(QTextEdit& display, const std::string& path, QString (*asText)(std::string)) {
    const std::optional<std::uint64_t> size = RegularFileSize(path);
    if (const std::optional<WideForm> wide = size ? WideFormOfFile(path) : std::nullopt)
        return ShowWideFile(display, path, *size, *wide, asText);
    if (IsLargeFile(path)) return ShowFileText(display, path);
    std::string content = GetFileTextOrRaise(path);
    if (!FitsTheDisplay(content)) return ShowFileText(display, path);
    SetPlainText(display, asText(std::move(content)));
}

LargeTextView* LargeViewOf(const QTextEdit& display) {
    return display.findChild<LargeTextView*>(QString(), Qt::FindDirectChildrenOnly);
}

}  // namespace korvi::app

#pragma once
// Texts too large for the display's own layout. The display lays out its
// whole text before it shows any of it, which takes minutes and gigabytes
// for a text of hundreds of megabytes. Such a report, or such a file loaded
// into the display, is shown instead by a read-only view over the display
// that keeps the bytes as they are (a file stays on the disk, read where it
// is looked at) and draws only the lines in sight.

#include <QAbstractScrollArea>
#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/LargeText.h"
#include "app/LargeTextPages.h"

class QColor;
class QPaintDevice;
class QPainter;
class QPrinter;
class QRectF;
class QScrollBar;
class QTextEdit;

namespace korvi::app {

// Reports and files from this size on go to the large view; smaller ones
// stay in the display, editable as ever.
inline constexpr std::size_t kLargeReportBytes = std::size_t{2} << 20;
// The display's layout of a line takes time that grows with the square of
// its length: about a second for this length, minutes for a megabyte. A file with
// a line this long goes to the large view whatever its size.
inline constexpr std::size_t kLongLineBytes = std::size_t{64} << 10;

// Whether the file goes to the large view by its size alone: a regular file
// from the size on (the file is then never read whole).
bool IsLargeFile(const std::string& path);

// Whether the display lays the text out quickly: below the size, and no line
// of the long line's length.
bool FitsTheDisplay(const std::string& text);

// A selection (or a whole text) larger than this is not taken from the view
// by a command (the clipboard, a spreadsheet copy, a join of tables): it
// would hold several times as much, in memory, for a text nobody pastes or
// joins whole.
inline constexpr std::uint64_t kSelectionBytes = std::uint64_t{64} << 20;

// The view takes the display's place for every command that reads the
// display: its selection, search, copy and print are the commands' own.
class LargeTextView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit LargeTextView(QWidget* parent = nullptr);
    ~LargeTextView() override;

    // Takes the text, indexed whole at once; CR LF, LF and CR all end a line.
    void setText(std::string text);
    // Takes a file: the lines indexed so far are shown at once, and the rest
    // is indexed a piece at a time between the window's events, so that the
    // window goes on answering meanwhile.
    void setFile(std::unique_ptr<LargeText> file);
    // Whether the file is still being indexed.
    bool indexing() const { return indexTimer_.isActive(); }
    // Ends the indexing for good: the view is going away.
    void stopIndexing() { indexTimer_.stop(); }

    // Bytes of the text.
    std::uint64_t size() const { return text_->size(); }
    std::size_t lineCount() const { return text_->lineCount(); }
    // The line without its line break.
    std::string line(std::size_t index) const { return text_->line(index); }
    // The first line and column in sight.
    std::size_t firstVisibleLine() const { return static_cast<std::size_t>(lineScroll_.place); }
    std::uint64_t firstVisibleColumn() const { return columnScroll_.place; }
    // The most steps a scroll bar takes: its value is an int, so that in a
    // text of more lines or columns each step stands for several, and the
    // last step for the last. Tests take few.
    void setScrollSteps(int steps);
    // The whole text, byte for byte (see LargeText::content).
    ContentPieces content() const { return text_->content("Save Display Buffer"); }

    // The selection: whole lines (click, shift-click, drag), the whole text
    // (Ctrl+A, Edit > Select All), or the place a search found.
    void selectLines(std::size_t first, std::size_t last);
    void selectAll();
    bool hasSelection() const { return selStart_ < selEnd_; }
    std::uint64_t selectionStart() const { return selStart_; }
    std::uint64_t selectionBytes() const { return selEnd_ - selStart_; }
    // The selected text as shown, in UTF-8, with `lineBreak` between its
    // lines. A selection of more than kSelectionBytes is refused, naming the
    // command that wanted it.
    std::string selectedText(std::string_view lineBreak, const std::string& command) const;
    // The same for the whole text, for a command that reads the display whole.
    std::string wholeText(std::string_view lineBreak, const std::string& command) const;
    // The file shown, or nothing for a report.
    const std::string& path() const { return text_->path(); }
    // Refuses the command when the file shown has changed since it was
    // loaded (see LargeText::refuseWhenChanged).
    void refuseWhenChanged(const std::string& command) const { text_->refuseWhenChanged(command); }
    // Puts the selected text on the clipboard (Ctrl+C, Edit > Copy); with
    // nothing selected the clipboard is left empty.
    void copySelection() const;
    // The colour of the whole text (Edit > Change color).
    void setTextColor(const QColor& color);
    // Refuses a command that would change the text, naming it: the view
    // shows its text read-only.
    [[noreturn]] void refuseChange(const std::string& command) const;

    // Find and Find Next as in the display (FindInText, FindNextInText), the
    // text read a piece at a time with progress and Stop: from the start of
    // the selection, or of the first line in sight when nothing is selected.
    // What is sought is the text as the view shows it, in the encoding it
    // reads the text in (LargeText). The place found is selected and brought
    // into sight.
    void find(std::optional<std::string> searchText = std::nullopt);
    void findNext();
    // Whether the text shows `shown` anywhere (read as Find reads it), as
    // Align columns asks it of its marker: a file changed since it was
    // loaded is refused naming that command.
    bool contains(const std::string& shown);
    // Marks every occurrence of the text red and bold, as Find All does in
    // the display, and returns their number (without overlap).
    std::uint64_t highlightAll(const std::string& wanted);

    // Prints the selection, or the whole text when nothing is selected, as
    // the display prints: lines wrapped at the width of the body, the part
    // of the printer's page written in, in its pixels. The pages go out on
    // the progress bar, whose Stop ends the print.
    void print(QPrinter& printer, const QRectF& body);
    // The pages of that print for a preview, laid out for the body on the
    // device (see LargeTextPreview): given the printer and the same body,
    // the pages of the print.
    std::unique_ptr<LargeTextPreview> preview(const QPaintDevice& device, const QRectF& body) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // Where a scroll bar stands, in lines or columns: the first in sight.
    struct Scroll {
        std::uint64_t place = 0;
        std::uint64_t last = 0;  // the last that can be first
        std::uint64_t per = 1;   // lines or columns a step of the bar stands for
    };

    struct LastFind {
        std::string wanted;
        std::uint64_t next;  // where Find Next goes on
    };

    void takeText(std::unique_ptr<LargeText> text);
    std::string shownText(LargeText::LineSpan range, std::string_view lineBreak, const std::string& command,
                          const std::string& holder, const std::string& advice) const;
    void indexSlice();
    void select(std::uint64_t start, std::uint64_t end);
    bool selectNext(const std::string& wanted, std::uint64_t from);
    std::uint64_t caret() const;
    void reveal(std::size_t line, std::uint64_t start, std::uint64_t end);
    // The selection, or the whole text when nothing is selected.
    LargeText::LineSpan printRange() const;
    LargeTextPages pagesToPrint();
    void drawLine(QPainter& painter, const LargeText::LineSpan& span, int top, std::uint64_t firstColumn,
                  std::size_t bytes) const;
    int lineHeight() const;
    int charWidth() const;
    int visibleLines() const;
    int visibleColumns() const;
    std::size_t lineAt(int y) const;
    void updateScrollBars();
    void setScrollRange(QScrollBar& bar, Scroll& scroll, std::uint64_t last, int page);
    void scrollTo(QScrollBar& bar, Scroll& scroll, std::uint64_t place);
    void followBar(const QScrollBar& bar, Scroll& scroll, int value);

    std::shared_ptr<LargeText> text_;  // shared with a preview of its print
    QTimer indexTimer_;
    Scroll lineScroll_, columnScroll_;
    int scrollSteps_;
    bool movingBars_ = false;  // the view sets the bars: their moves follow it
    std::size_t anchor_ = 0;
    bool dragging_ = false;  // a click has selected, and a drag goes on from it
    std::uint64_t selStart_ = 0, selEnd_ = 0;  // bytes of the text; nothing selected when equal
    std::optional<LastFind> lastFind_;
    std::string highlighted_;  // the bytes Find All marks
};

// Replaces the display's text by the report, as plain text: a report of
// normal size goes into the display itself, in its own font and colour; a large one into a LargeTextView
// laid over the display, which goes away as soon as the display is given any
// other text.
void ShowReportText(QTextEdit& display, std::string text);

// Shows the file in a LargeTextView laid over the display, which goes away
// as soon as the display is given any other text. A file that cannot be
// opened raises the platform's error, and the display keeps what it had.
void ShowFileText(QTextEdit& display, const std::string& path);

// Shows the text file: in the display as `asText` makes its bytes, in the
// display's own font and colour, or in a large view (ShowFileText) when the
// file is too large for the display's layout, in size or in the length of a
// line. UTF-16 and UTF-32 text (WideFormOf) is shown decoded, up to the
// size a command takes from the view (kSelectionBytes); a larger one is
// refused, naming its encoding. A file that cannot be read raises its error, and the display
// keeps what it had.
void ShowTextFile(QTextEdit& display, const std::string& path, QString (*asText)(std::string));

// The display's large view, or null when the display shows its own text.
LargeTextView* LargeViewOf(const QTextEdit& display);

}  // namespace korvi::app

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
#include <memory>
#include <string>

#include "app/LargeText.h"

class QTextEdit;

namespace korvi::app {

// Reports and files from this size on go to the large view; smaller ones
// stay in the display, editable as ever.
inline constexpr std::size_t kLargeReportBytes = std::size_t{2} << 20;
// The display's layout of a line takes time that grows with the square of
// its length: about a second for this length, minutes for a megabyte. A file with
// a line this long goes to the large view whatever its size.
inline constexpr std::size_t kLongLineBytes = std::size_t{64} << 10;

// Whether the display lays the text out quickly: below the size, and no line
// of the long line's length.
bool FitsTheDisplay(const std::string& text);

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

    std::size_t lineCount() const { return text_->lineCount(); }
    // The line without its line break.
    std::string line(std::size_t index) const { return text_->line(index); }
    // The first line in sight.
    std::size_t firstVisibleLine() const;
    // The whole text, byte for byte (see LargeText::content).
    ContentPieces content() const { return text_->content(); }

    // Whole lines from `first` to `last` are selected (click, shift-click,
    // drag, Ctrl+A); Ctrl+C copies them, up to the size a clipboard takes.
    void selectLines(std::size_t first, std::size_t last);
    std::string selectedText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void takeText(std::unique_ptr<LargeText> text);
    void indexSlice();
    void copySelection() const;
    int lineHeight() const;
    int charWidth() const;
    int visibleLines() const;
    std::size_t lineAt(int y) const;
    void updateScrollBars();

    std::unique_ptr<LargeText> text_;
    QTimer indexTimer_;
    std::size_t anchor_ = 0;
    std::size_t selFirst_ = 1, selLast_ = 0;  // empty when first > last
};

// Replaces the display's text by the report, as plain text: a report of
// normal size goes into the display itself; a large one into a LargeTextView
// laid over the display, which goes away as soon as the display is given any
// other text.
void ShowReportText(QTextEdit& display, std::string text);

// Shows the file in a LargeTextView laid over the display, which goes away
// as soon as the display is given any other text. A file that cannot be
// opened raises the platform's error, and the display keeps what it had.
void ShowFileText(QTextEdit& display, const std::string& path);

// The display's large view, or null when the display shows its own text.
const LargeTextView* LargeViewOf(const QTextEdit& display);

}  // namespace korvi::app

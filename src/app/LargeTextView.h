#pragma once
// Reports too large for the display's own layout. The display lays out its
// whole text before it shows any of it, which takes minutes and gigabytes
// for a report of hundreds of megabytes. Such a report is shown instead by a
// read-only view over the display that keeps the bytes as they are, indexes
// where each line starts, and draws only the lines in sight.

#include <QAbstractScrollArea>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class QTextEdit;

namespace korvi::app {

// Reports from this size on go to the large view; smaller ones stay in the
// display, editable as ever.
inline constexpr std::size_t kLargeReportBytes = std::size_t{2} << 20;

class LargeTextView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit LargeTextView(QWidget* parent = nullptr);

    // Takes the text; CR LF, LF and CR all end a line.
    void setText(std::string text);
    const std::string& text() const { return text_; }
    std::size_t lineCount() const { return lineStarts_.size(); }
    // The line without its line break.
    std::string_view line(std::size_t index) const;
    // The first line in sight.
    std::size_t firstVisibleLine() const;

    // Whole lines from `first` to `last` are selected (click, shift-click,
    // drag, Ctrl+A); Ctrl+C copies them.
    void selectLines(std::size_t first, std::size_t last);
    std::string selectedText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int lineHeight() const;
    int charWidth() const;
    int visibleLines() const;
    std::size_t lineAt(int y) const;
    void updateScrollBars();

    std::string text_;
    std::vector<std::size_t> lineStarts_;
    std::size_t longestLine_ = 0;
    std::size_t anchor_ = 0;
    std::size_t selFirst_ = 1, selLast_ = 0;  // empty when first > last
};

// Replaces the display's text by the report, as plain text: a report of
// normal size goes into the display itself; a large one into a LargeTextView
// laid over the display, which goes away as soon as the display is given any
// other text.
void ShowReportText(QTextEdit& display, std::string text);

// The report of the display's large view, or null when the display shows
// its own text.
const std::string* LargeReportOf(const QTextEdit& display);

}  // namespace korvi::app

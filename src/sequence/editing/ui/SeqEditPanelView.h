#pragma once
// One panel of the sequence editor: draws the visible part of a PanelText in
// a fixed grid of rows and columns, moves the caret and the selection, and
// hands every key that would change the text to its owner, which applies the
// editor's rules. Only what is on screen is drawn, so a panel of a thousand
// lines of ten thousand sites, or one line of a million, costs no more per
// keystroke than a short one.

#include <QAbstractScrollArea>
#include <QColor>

#include <functional>

#include "sequence/editing/SeqEditPanels.h"

namespace korvi::sequence {

class SeqEditPanelView : public QAbstractScrollArea {
    Q_OBJECT
public:
    SeqEditPanelView(PanelText& text, QWidget* parent = nullptr);

    // The colour of each character; without it every character takes the
    // foreground colour.
    void setLetterColors(std::function<QColor(char)> colorOf) { colorOf_ = std::move(colorOf); }
    void setForeground(const QColor& color);
    void setBackground(const QColor& color);
    QColor foreground() const { return foreground_; }
    QColor background() const { return background_; }

    void setPanelFont(const QFont& font);
    QFont panelFont() const { return font(); }
    // The height a row needs in this panel's font; both panels use the
    // larger of theirs, so that their lines stay in step.
    int naturalRowHeight() const;
    void setRowHeight(int height);

    // After the text changed: scroll ranges, the caret in view, a repaint.
    void refresh();
    // The first line shown.
    int firstLine() const;

    // Keys that may change the text go here first; true when taken.
    std::function<bool(QKeyEvent*)> onKey;

signals:
    void focused();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    double columnWidth() const;
    int visibleRows() const;
    int visibleColumns() const;
    PanelPos positionAt(const QPoint& point) const;
    void updateScrollRanges();
    void ensureCaretVisible();
    bool moveCaret(QKeyEvent* event);

    PanelText& text_;
    std::function<QColor(char)> colorOf_;
    QColor foreground_ = Qt::black;
    QColor background_ = Qt::white;
    int rowHeight_ = 0;
};

}  // namespace korvi::sequence

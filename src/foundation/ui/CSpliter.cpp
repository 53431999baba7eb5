/*
 * Places two controls side by side on a form with a splitter gap between them, and moves that gap
 * with the mouse. A resize keeps the left control's width and gives the right one the remaining
 * space; a drag keeps the right control's outer edge and shifts the boundary. Stored widths are in
 * twips and are converted to pixels before use.
 */
#include "foundation/ui/CSpliter.h"

#include <QWidget>

#include <algorithm>

#include "foundation/ui/WinAPI.h"

namespace korvi {

// Pure arithmetic in pixels. With inner width 800, left width 200, border 2, splitter 4 and a
// 16-pixel vertical bar, the right control starts at 206 and is 800 - 206 - 2 - 16 + 1 = 577 wide.
// Sizes stop at zero on a small form.
CSpliter::Layout CSpliter::FrmLayout(int innerWidth, int innerHeight, int statusHeight, int toolBarHeight,
                                     int leftWidth, int vScrollWidth, int hScrollHeight, int border, int splitter) {
    const int usable = innerHeight - statusHeight - 2 * border - toolBarHeight;
    const int rightLeft = leftWidth + border + splitter;
    const int rightWidth = innerWidth - rightLeft - border - vScrollWidth;
    const int top = toolBarHeight + border;
    return {QRect(border - 1, top, leftWidth, std::max(0, usable)),
            QRect(rightLeft, top, std::max(0, rightWidth + 1), std::max(0, usable - hScrollHeight))};
}

void CSpliter::FrmResize(QWidget* StatusBar, QWidget* VScrollBar, QWidget* HScrollBar, QWidget* InToolBar) {
    if (!form_ || !left_ || !right_) return;
    const int border = TwipsToPixelsX(form_, borderWidth_);
    const int splitter = TwipsToPixelsX(form_, splitterWidth_);
    // A missing bar counts as size 0.
    const Layout l = FrmLayout(form_->width(), form_->height(), StatusBar ? StatusBar->height() : 0,
                               InToolBar ? InToolBar->height() : 0, left_->width(),
                               VScrollBar ? VScrollBar->width() : 0, HScrollBar ? HScrollBar->height() : 0, border,
                               splitter);
    left_->setGeometry(l.left);
    right_->setGeometry(l.right);
    // The bars follow the right control's actual geometry, so they are placed after it.
    if (VScrollBar) VScrollBar->setGeometry(right_->x() + right_->width(), right_->y(), VScrollBar->width(), right_->height());
    if (HScrollBar)
        HScrollBar->setGeometry(right_->x(), right_->y() + right_->height() - TwipsToPixelsY(form_, 20), right_->width(),
                                HScrollBar->height());
}

void CSpliter::MouseMove(float x, float y, QWidget* HScrollBar) {
    if (!form_ || !left_ || !right_) return;
    const int grab = TwipsToPixelsX(form_, kGrabTwips);
    // The grab zone covers the gap and reaches a little into both controls. The mouse position
    // must use the same coordinates as their geometry.
    const bool over = x > left_->x() + left_->width() - grab && x < right_->x() + grab && y > left_->y() &&
                      y < left_->y() + left_->height();
    if (!over) {
        for (QWidget* w : {left_, right_, form_}) w->setCursor(Qt::ArrowCursor);
        return;
    }
    form_->setCursor(Qt::SplitHCursor);
    if (drag_) DragSplitter(static_cast<int>(x), HScrollBar);
}

void CSpliter::DragSplitter(int x, QWidget* HScrollBar) {
    // Taken before the right control moves, because this edge has to stay fixed. MouseMove has
    // already checked the pointers used here.
    const int rightEdge = right_->x() + right_->width();
    const int splitter = TwipsToPixelsX(form_, splitterWidth_);
    // Neither control is dragged below zero width.
    if (x < left_->x() || x > rightEdge - splitter) return;
    left_->resize(x - left_->x(), left_->height());
    const int rightLeft = left_->x() + left_->width() + splitter;
    // With the left control at 1, the edge at 783 and splitter 4, dragging to 251 gives a left
    // width of 250 and a right control from 255, 528 wide.
    right_->setGeometry(rightLeft, right_->y(), rightEdge - rightLeft, right_->height());
    if (HScrollBar) HScrollBar->setGeometry(rightLeft, HScrollBar->y(), right_->width(), HScrollBar->height());
}

}  // namespace korvi

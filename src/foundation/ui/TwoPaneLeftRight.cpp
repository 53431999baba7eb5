/*
 * Lays out two panes side by side in a form and lets the user drag the gap between them. Either
 * initialiser ends in Hook, which installs the event filter and does the first layout. After that
 * a resize goes through mForm_Resize and a drag through DragShare, and both end in ApplySizes. The
 * left pane's share is the state that lasts, so the proportion survives a resize.
 */
#include "foundation/ui/TwoPaneLeftRight.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "foundation/ui/WinAPI.h"

namespace korvi {

PaneSizes TwoPaneLeftRight::SizePanes(double W, double percentLeft, double bar) {
    const double left = (W - bar) * percentLeft;
    return {left, left + bar, W - left - bar};
}

// With W = 200 and margin 10, x = 5 becomes 10 and gives 0.05, while x = 198 becomes 190 and gives
// 0.95.
double TwoPaneLeftRight::DragShare(double x, double W, double margin) {
    if (x < margin) x = margin;
    else if (W - x < margin) x = W - margin;
    return W > 0 ? x / W : 0;
}

TwoPaneLeftRight::~TwoPaneLeftRight() {
    if (form_) form_->removeEventFilter(this);
}

void TwoPaneLeftRight::Hook(QWidget* objLeft, QWidget* objRight, QWidget* objForm, float PercentLeft) {
    left_ = objLeft;
    right_ = objRight;
    form_ = objForm;
    percentLeft_ = PercentLeft;
    // Without tracking, moves arrive only while a button is held, and the cursor could not change
    // over the bar.
    form_->setMouseTracking(true);
    form_->installEventFilter(this);
    mForm_Resize();
}

bool TwoPaneLeftRight::InitializeObj2(QWidget* objLeft, QWidget* objRight, QWidget* objForm, QWidget* StatusBar1,
                                      float PercentLeft) {
    // Set before Hook, whose first layout already subtracts the status bar's height.
    statusBar_ = StatusBar1;
    hasStatusBar_ = true;
    Hook(objLeft, objRight, objForm, PercentLeft);
    return true;
}

bool TwoPaneLeftRight::InitializeObj(QWidget* objLeft, QWidget* objRight, QWidget* objForm, float PercentLeft) {
    Hook(objLeft, objRight, objForm, PercentLeft);
    return true;
}

void TwoPaneLeftRight::mForm_Resize() {
    // Without a status bar the panes take the whole window.
    const int statusHeight = hasStatusBar_ && statusBar_ ? statusBar_->height() : 0;
    paneHeight_ = std::max(0, form_->height() - statusHeight);
    formWidth_ = form_->width();
    // Heights are set first because ApplySizes changes the widths and keeps the heights it finds.
    left_->resize(left_->width(), paneHeight_);
    right_->setGeometry(right_->x(), 0, std::max(0, formWidth_ - right_->x()), paneHeight_);
    ApplySizes();
}

void TwoPaneLeftRight::ApplySizes() {
    if (form_->isMinimized()) return;
    const PaneSizes p = SizePanes(formWidth_, percentLeft_, TwipsToPixelsX(form_, kBarTwips));
    left_->setGeometry(0, 0, static_cast<int>(std::lround(p.leftWidth)), left_->height());
    // Measured from the width the left pane really got, since its minimum size may make it wider
    // than asked.
    const int rightLeft = left_->width() + TwipsToPixelsX(form_, kBarTwips);
    right_->setGeometry(rightLeft, 0, std::max(0, formWidth_ - rightLeft), right_->height());
}

bool TwoPaneLeftRight::IsOverBar(int x, int y) const {
    return x > left_->width() && x < right_->x() && y > left_->y() && y < left_->y() + left_->height();
}

bool TwoPaneLeftRight::eventFilter(QObject* watched, QEvent* event) {
    if (watched != form_) return false;
    switch (event->type()) {
        case QEvent::Resize: mForm_Resize(); break;
        case QEvent::MouseButtonPress: {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            drag_ = IsOverBar(at.x(), at.y()) ? 1 : 0;
            break;
        }
        case QEvent::MouseButtonRelease: drag_ = 0; break;
        case QEvent::MouseMove: {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            // Tested before the bar position, so a drag goes on when the pointer runs ahead of the
            // bar.
            if (drag_) {
                percentLeft_ = static_cast<float>(DragShare(at.x(), formWidth_, TwipsToPixelsX(form_, kMinPaneTwips)));
                ApplySizes();
            } else if (IsOverBar(at.x(), at.y())) {
                form_->setCursor(Qt::SplitHCursor);
            } else {
                form_->unsetCursor();
            }
            break;
        }
        default: break;
    }
    // The event is only observed; the form still handles it itself.
    return false;
}

}  // namespace korvi

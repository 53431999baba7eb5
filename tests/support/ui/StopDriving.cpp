/*
 * Finds the tool buttons named cmdStop among all the application's widgets, whatever window holds
 * them, and clicks a control through its top-level window.
 */
#include "support/ui/StopDriving.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <QWindow>

namespace korvi::test {

namespace {

bool IsStop(QWidget* w) { return qobject_cast<QToolButton*>(w) && w->objectName() == "cmdStop"; }

}  // namespace

QToolButton* StopButton() {
    for (QWidget* w : QApplication::allWidgets())
        if (IsStop(w)) return static_cast<QToolButton*>(w);
    return nullptr;
}

std::vector<QToolButton*> ShownStops() {
    std::vector<QToolButton*> shown;
    for (QWidget* w : QApplication::allWidgets())
        if (IsStop(w) && w->isVisible()) shown.push_back(static_cast<QToolButton*>(w));
    return shown;
}

void ClickOnScreen(QWidget* control) {
    QWidget* top = control->window();
    // The window needs its native handle by now, as a shown one has; the control's centre is
    // converted to that window's coordinates.
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, control->mapTo(top, control->rect().center()));
}

}  // namespace korvi::test

#include "support/ui/StopDriving.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <QWindow>

namespace korvi::test {

QToolButton* StopButton() {
    for (QWidget* w : QApplication::allWidgets())
        if (auto* stop = qobject_cast<QToolButton*>(w); stop && stop->objectName() == "cmdStop") return stop;
    return nullptr;
}

void ClickOnScreen(QWidget* control) {
    QWidget* top = control->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, control->mapTo(top, control->rect().center()));
}

}  // namespace korvi::test

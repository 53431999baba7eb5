#pragma once
// Small helpers shared by the tool windows: controls placed in twips as the
// windows were designed, and a progress bar seen from plain code.

#include <QProgressBar>
#include <QString>
#include <QWidget>

#include <utility>

#include "foundation/Host.h"

namespace korvi::app {

// Makes a child control of the given kind, names it and places it (twips).
template <class Control, class... Args>
Control* Place(QWidget* parent, const char* name, int left, int top, int width, int height, Args&&... args);

// Moves and sizes a control in twips of its parent.
void PlaceTwips(QWidget* control, int left, int top, int width, int height);

// A window's own progress bar for plain routines.
class BarSink : public ProgressSink {
public:
    explicit BarSink(QProgressBar* bar) : bar_(bar) {}
    void setRange(double minimum, double maximum) override;
    void setValue(double value) override;

private:
    QProgressBar* bar_;
};

template <class Control, class... Args>
Control* Place(QWidget* parent, const char* name, int left, int top, int width, int height, Args&&... args) {
    auto* control = new Control(std::forward<Args>(args)..., parent);
    control->setObjectName(name);
    PlaceTwips(control, left, top, width, height);
    return control;
}

}  // namespace korvi::app

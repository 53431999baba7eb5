/*
 * Turns twip measurements into pixel geometry and feeds fractional progress values to a bar that
 * counts in int.
 */
#include "app/tools/ToolWidgets.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/ui/WinAPI.h"

namespace korvi::app {

void PlaceTwips(QWidget* control, int left, int top, int width, int height) {
    QWidget* parent = control->parentWidget() ? control->parentWidget() : control;
    control->setGeometry(TwipsToPixelsX(parent, left), TwipsToPixelsY(parent, top), TwipsToPixelsX(parent, width),
                         TwipsToPixelsY(parent, height));
}

namespace {
int BarUnits(double value) {
    // Halves round away from zero, so 2.5 gives 3, while -4 is raised to 0.
    return static_cast<int>(std::clamp(std::round(value), 0.0, static_cast<double>(std::numeric_limits<int>::max())));
}
}  // namespace

void BarSink::setRange(double minimum, double maximum) { bar_->setRange(BarUnits(minimum), BarUnits(maximum)); }

void BarSink::setValue(double value) {
    bar_->setValue(std::clamp(BarUnits(value), bar_->minimum(), bar_->maximum()));
    // Draws at once instead of waiting for the event loop.
    bar_->repaint();
}

}  // namespace korvi::app

#pragma once
// Stopping a long run as a user does: the Stop beside the main window's bar,
// clicked where the window system shows it.

#include <vector>

class QToolButton;
class QWidget;

namespace korvi::test {

// The Stop beside the main window's bar, wherever it stands (null: none).
QToolButton* StopButton();

// Every Stop that shows.
std::vector<QToolButton*> ShownStops();

// A click as the window system delivers it: to the window that shows the
// control, where a modal window may block it.
void ClickOnScreen(QWidget* control);

}  // namespace korvi::test

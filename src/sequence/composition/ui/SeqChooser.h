#pragma once
// The two numbered lists of the composition windows (available on the left,
// chosen on the right) with their four move buttons, and the buffer
// indices of the chosen items.

#include <cstdint>
#include <string>
#include <vector>

class QDialog;
class QGridLayout;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QWidget;

namespace korvi::sequence {

struct SeqChooser {
    QLabel* leftTitle = nullptr;
    QLabel* rightTitle = nullptr;
    QListWidget* List1 = nullptr;
    QListWidget* List2 = nullptr;
    QPushButton* cmdShiftRight = nullptr;
    QPushButton* cmdShiftLeft = nullptr;
    QPushButton* cmdShiftRightAll = nullptr;
    QPushButton* cmdShiftLeftAll = nullptr;
    QGridLayout* middle = nullptr;  // the button column; callers add their own controls below

    // Lays the lists and buttons into `parent`'s grid and wires the moves:
    // the arrows and double-clicks move the highlighted items, "Add all" and
    // "Remove all" every item. A window that reacts to a move connects to the
    // button after this call, so that its slot runs after the move.
    // The frame "Frame1" with the bold caption that holds the chooser.
    QGroupBox* Build(QWidget* parent, const char* frameCaption, const char* leftCaption, const char* rightCaption,
                     const char* leftLabelName, const char* rightLabelName);
};

// The window's object name and caption, and a title bar with only the close box.
void SetUpDialog(QDialog& dialog, const char* name, const std::string& caption);

// A button with its object name and caption.
QPushButton* NamedButton(QWidget* parent, const char* name, const char* caption);

// The 0-based buffer index of each item (its number before the first "."
// minus 1), in list order.
std::vector<std::int32_t> ChosenIndices(const QListWidget& list);

// A modal information box titled "Help" through the Host.
void ShowHelp(const std::string& text);

}  // namespace korvi::sequence

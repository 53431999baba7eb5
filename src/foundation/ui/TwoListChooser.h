#pragma once
// The two-list chooser of the selection windows: available entries on the
// left, chosen ones on the right, four move buttons between them, and the
// buffer indices of the chosen entries. The lists keep their entries sorted
// by text (zero-padded numbers sort as numbers) or in order of arrival.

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

namespace korvi {

enum class ListOrder { Sorted, Arrival };
// What moves the highlighted entries besides the arrows: a double click, or
// already a single click on an entry.
enum class MoveOn { DoubleClick, Click };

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
                     const char* leftLabelName, const char* rightLabelName, ListOrder order = ListOrder::Sorted,
                     MoveOn moveOn = MoveOn::DoubleClick);

    // Puts a window's own control (plain font, not the frame's bold one) into
    // the button column at `row` (rows 0-3 hold the move buttons).
    void AddControl(QWidget* control, int row);
};

// The window's object name and caption, and a title bar with only the close box.
void SetUpDialog(QDialog& dialog, const char* name, const std::string& caption);

// A button with its object name and caption.
QPushButton* NamedButton(QWidget* parent, const char* name, const char* caption);

// The 0-based buffer index of each item (its number before the first "."
// minus 1), in list order.
std::vector<std::int32_t> ChosenIndices(const QListWidget& list);
// The texts of the items, in list order.
std::vector<std::string> ListTexts(const QListWidget& list);

// A modal information box titled "Help" through the Host.
void ShowHelp(const std::string& text);

}  // namespace korvi

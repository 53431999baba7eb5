#pragma once
// List-box and combo-box helpers shared by the windows: item height, filling
// from an array, moving all items with their item data, the highlighted
// indexes and the search for an item. A "list box" is a QListWidget, a
// "combo box" a QComboBox; item data lives in Qt::UserRole as an int.

#include <optional>
#include <string>
#include <vector>

class QListWidget;
class QWidget;

namespace korvi {

// The height in pixels of one item of a list or combo box; 0 for other controls.
int GetItemHeight(const QWidget* control);

// Adds items[first..last] (all by default) to a list or combo box, emptying it
// first when clear is true. Other controls are left alone.
void AddArrayToList(QWidget* control, const std::vector<std::string>& items, bool clear,
                    std::optional<int> first = std::nullopt, std::optional<int> last = std::nullopt);

// Copies every item of source, with its item data, to the end of target (after
// emptying target unless append), then empties source when clearSource.
void CopyAllListItems(QListWidget& source, QListWidget& target, bool append, bool clearSource);

// The highlighted rows in ascending order; count receives their number.
std::vector<int> GetSelectedIndices(const QListWidget& listBox, int& count);

// The first item after row start (-1: from the top), wrapping round, whose text
// begins with text (or equals it when exact), ignoring letter case; -1 when
// there is none, 0 for controls that are neither list nor combo box.
int FindListItem(const QWidget* control, const std::string& text, int start, bool exact);

}  // namespace korvi

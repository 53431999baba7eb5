#pragma once
// List-box and combo-box helpers shared by the windows: item height, filling
// from an array, moving all items with their item data, the highlighted
// indexes and the search for an item. A "list box" is a QListWidget, a
// "combo box" a QComboBox; item data lives in Qt::UserRole as an int.

#include <optional>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QProgressBar;
class QStatusBar;
class QString;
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

// Twips (1/1440 inch) in pixels of the widget's screen.
int TwipsToPixelsX(const QWidget* widget, int twips);
int TwipsToPixelsY(const QWidget* widget, int twips);

// Adds the next panel (numbered from 1) to the status bar with its design
// text and width; the panel's objectName is "Panel" and its number.
QLabel* AddStatusPanel(QStatusBar* statusBar, const QString& text, int widthTwips);
// The panel of that number, or null.
QLabel* StatusPanel(const QStatusBar* statusBar, int panel);

// With bShow the progress bar moves into the panel, fills it, shows and is
// set to 0; without, it goes back to the widget it came from and hides.
void ShowProgressInStatusBar(bool bShow, QProgressBar* progressBar, QStatusBar* statusBar, int panel);

}  // namespace korvi

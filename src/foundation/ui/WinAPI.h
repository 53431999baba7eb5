#pragma once
// Window helpers. List-box and combo-box helpers shared by the windows: item
// height, filling from an array, moving all items with their item data, the
// highlighted indexes and the search for an item; a "list box" is a
// QListWidget, a "combo box" a QComboBox, item data lives in Qt::UserRole as
// an int. Beside them: the progress bar inside a status-bar panel, the undo,
// line, column and character-at-point queries of text boxes, digits-only text
// boxes, and opening documents and web addresses with their programs. (The
// plain helpers of the same family, such as temp files and the folder
// browser, are in foundation/WinAPI.h.)

#include <QPoint>
#include <QUrl>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QSize;
class QStatusBar;
class QString;
class QTextEdit;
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


// show true: puts the progress bar into the 1-based panel of the status bar
// (the status bar's panel widgets, in the order they were added; a missing
// panel gets the bar as a new permanent widget), shows it and sets it to 0.
// show false: gives the bar back to the container it came from and hides it.
void ShowProgressInStatusBar(bool show, QProgressBar* progressBar, QStatusBar* statusBar, int panel);

// Undoes the box's last edit.
void UndoTextBox(QTextEdit* box);
void UndoTextBox(QPlainTextEdit* box);
void UndoTextBox(QLineEdit* box);

// The 1-based line (paragraph) of the character just after the end of the
// selection: the caret's line, except at the end of a line, where it is the
// next line's number.
long CurrentLineNumber(const QTextEdit* box);
long CurrentLineNumber(const QPlainTextEdit* box);

// The end of the selection counted from the start of the line that holds the
// character just after it, minus one: the caret's 0-based column, except at
// the end of a line, where it is -1.
long CurrentColumnNumber(const QTextEdit* box);
long CurrentColumnNumber(const QPlainTextEdit* box);

// Opens a web address, document or folder with its associated program; a
// target that cannot be opened is ignored.
void ShellRun(const std::string& target, QWidget* form);
// Opens the file with its associated program (a relative name is taken from
// the current folder); false when no program could be started for it.
bool ShellOpenFile(QWidget* form, const std::string& fileName);
// What the two hand to the desktop: a web address as it is, a path as a
// file URL.
QUrl ShellTargetUrl(const std::string& target);
QUrl ShellFileUrl(const std::string& fileName);

// From now on the box accepts digits only.
void MakeNumericTextBox(QLineEdit* box);

// The index of the character nearest the point (x, y), given in twips
// relative to the box.
long CharFromPos(const QTextEdit* box, float x, float y);

// Twips to a pixel point: each coordinate and each twips-per-pixel factor
// rounded to an integer, the quotient truncated (1500, 300 at 15 -> 100, 20).
QPoint TwipsToPixelPoint(double x, double y, double twipsPerPixelX, double twipsPerPixelY);

// Twips (1/1440 inch) in pixels of the widget's screen.
int TwipsToPixelsX(const QWidget* widget, int twips);
int TwipsToPixelsY(const QWidget* widget, int twips);

// The largest size a window can take on its screen: the screen's free area
// (without the desktop's panels) less the frame the desktop puts around the
// window (as measured once it shows, and no less than a title bar and
// borders, which a window about to show has not been measured with yet).
QSize RoomOnScreen(const QWidget& window);
// A window whose laid-out content needs more room than its screen has shows
// that content in a scroll area (a main window its central part), and takes
// no more than the room there is.
void ScrollWhereTooLarge(QWidget& window);
// A window larger than the room on its screen is made to fit it (scrolled
// where its content needs more), and one that reaches past the screen's free
// area is moved into it. A window that fits is left as it is.
void FitOnScreen(QWidget& window);
// From now on every window (a main window, a dialog or a box) is fitted on
// its screen each time it is shown. Once for an application.
void KeepWindowsOnScreen();

// Adds the next panel (numbered from 1) to the status bar with its design
// text and width; the panel's objectName is "Panel" and its number. Panels
// made here are the panels ShowProgressInStatusBar counts.
QLabel* AddStatusPanel(QStatusBar* statusBar, const QString& text, int widthTwips);
// The panel of that number made by AddStatusPanel, or null.
QLabel* StatusPanel(const QStatusBar* statusBar, int panel);

}  // namespace korvi

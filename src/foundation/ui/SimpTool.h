#pragma once
// Small window tools: find and find-next in a text box, the numbered list of
// the selection windows, vertical centring of one control against another,
// and printing a picture taller than a page in bands over several pages.

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QListWidget;
class QPainter;
class QPrinter;
class QTextEdit;
class QWidget;

namespace korvi {

// Selects the next occurrence (exact, case-sensitive) of searchText at or
// after the caret, asking for the text when it is not given, and remembers
// the search in the box's "Tag" property as text "." next 1-based start.
void FindInText(QTextEdit& textBox, std::optional<std::string> searchText = std::nullopt);
// The same search on a text of any kind: asks for the text when it is not
// given, says so when it is empty, and says "String not found." when
// `selectNext` (which selects the next occurrence from the caret) finds none.
void FindWith(const std::function<bool(const std::string&)>& selectNext, std::optional<std::string> searchText);
// Repeats the box's last search after its last hit; when that fails, searches
// again from the caret. The box must have searched before (its Tag is set).
void FindNextInText(QTextEdit& textBox);

// Adds "01. " names[0] ... numbered 1..n, padded with "0" to the digits of n.
void FillNumberedList(QListWidget& listBox, const std::vector<std::string>& names, int n);

// Moves control up or down so that its middle lines up with reference's.
void CenterVertically(const QWidget& reference, QWidget& control);

// A band of a picture printed on a page of its own: from `top` down,
// `height` tall, in the printer's pixels.
struct PrintBand {
    double top = 0;
    double height = 0;
};
// Prints a picture at the printer's resolution, one band a page: `draw`
// paints the whole picture in the printer's pixels each time, the painter
// moved up to the page's band and clipped to it (a picture may leave out
// what lies outside the clip).
void PrintPicturePaged(QPrinter& printer, const std::vector<PrintBand>& bands,
                       const std::function<void(QPainter&)>& draw);

}  // namespace korvi

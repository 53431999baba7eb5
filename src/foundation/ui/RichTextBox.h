#pragma once
// The rich-text display seen as the program's rich-text control: RTF in and
// out of a QTextEdit through the program's own RTF reader and writer, and the
// two control operations of the RTF colour vocabulary.

#include <string>

#include "foundation/RichText.h"

class QColor;
class QFont;
class QString;
class QTextDocument;
class QTextEdit;

namespace korvi {

// Replaces the box's content by the document, shown in `font` (the box's
// own when not given). A long document is laid out piece by piece, with the
// Host's progress and Stop; stopped, the box shows what it showed, in its
// font, and the cancel error travels on.
void SetRichDocument(QTextEdit& box, const RichDocument& document);
void SetRichDocument(QTextEdit& box, const RichDocument& document, const QFont& font);
// The same for the RTF that `write` hands over piece by piece: each piece is
// read and laid out as it comes, so that neither the RTF nor its runs ever
// stand whole beside the document shown. The writer moves the progress bar.
void SetRtfInPieces(QTextEdit& box, const RtfPieces& write, const QFont& font);
// The box's content as styled runs.
RichDocument RichDocumentOf(const QTextDocument& document);

// Replaces the box's content by plain text in the box's own font and
// colour, whatever format the text before left at the caret (a plain
// QTextEdit gives new plain text the format of the caret).
void SetPlainDisplayText(QTextEdit& box, const QString& text);

// The box's content as RTF, and replacing it from RTF.
void SetRtf(QTextEdit& box, const std::string& rtf);
std::string RtfOf(const QTextEdit& box);

// Colours every occurrence of the text (case-sensitive, not overlapping) from
// the 1-based start position on red and bold and returns their number. The
// start position ends just after the last occurrence, the caret at its start.
// Many occurrences are coloured piece by piece, with the Host's progress and
// Stop; stopped, the box and the start position are as they were, and the
// cancel error travels on.
long HighlightAll(QTextEdit& box, const std::string& sFind, long& lStart);

// The text of the run in the given colour around the caret, left selected;
// an empty text, with the box unchanged, when the caret is in another colour.
std::string ColoredRunAtCaret(QTextEdit& box, const QColor& color);

}  // namespace korvi

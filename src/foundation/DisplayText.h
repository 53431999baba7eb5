#pragma once
// The display's text on its way to the clipboard and to files: the
// tab-separated tables for a spreadsheet, the saving of the display buffer
// (a whole report, or a Newick tree selected in it) and the page sizes of the
// print preview. Messages and dialogs go through the Host.

#include <optional>
#include <string>

#include "foundation/FileUtil.h"

namespace korvi {

// The selected text as a tab-separated table: every run of blanks becomes a
// tab, and a table whose first line (up to the first CR LF) has more than 255
// tabs is transposed when the user agrees. Nothing, after a message, when the
// selection holds blanks only.
std::optional<std::string> Copy2ExcelText(const std::string& selected);

// The selection counts as a Newick tree when its last ");" ends it or is
// followed by one more character. The selection's line breaks must already be
// normalised (DetectLineBreak).
bool IsTreeSelection(const std::string& selected);

// The extension offered for a tree selection: "nex" for NEXUS, otherwise
// "nhm" when a ";" follows its last ");" and "dnd" when none does.
std::string TreeFileExtension(const std::string& selected, bool nexus);

// The path to write after the user chose `path`: an existing file is replaced
// only when the user says so; "No" moves on to the name with ".txt" appended,
// asking again while that name exists too.
std::string ConfirmOverwrite(std::string path);

// File > Save Display Buffer: a selected tree alone, or else the whole
// display as plain text, in a file the user picks in the default output
// folder. `selected` and `whole` use CR LF between lines.
void SaveDisplayBuffer(const std::string& selected, const std::string& whole);
// The same for a display whose whole text is too large to be held at once:
// it is written piece by piece, and a Stop of the pieces' maker leaves the
// user's file as it was, without a word.
void SaveDisplayBuffer(const std::string& selected, const ContentPieces& whole);

// The preview's pictures of a page of this size in twips: scale 0 is the
// page itself, scales 1, 2 and 3 ("200", "100", "50") the page with 120, 60
// and 30 % of its area.
struct PageTwips {
    long width;
    long height;
    bool operator==(const PageTwips&) const = default;
};
PageTwips PreviewPageTwips(PageTwips page, int scale);

}  // namespace korvi

#pragma once
// The File menu's commands on the report display: loading a text or RTF file
// into it, saving it, printing it and its print preview.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/commands/CommandTable.h"

class QByteArray;
class QPainter;
class QPrinter;
class QRectF;
class QTextDocument;
class QTextEdit;

namespace korvi::app {

class frmStart;

void RegisterDisplayFileCommands(CommandTable& table);

// Sets up the printer for a print of the display (the user's choice in the
// print dialog); false when the user cancelled.
using PrinterChooser = std::function<bool(QPrinter& printer, bool hasSelection)>;

// What a print of the display puts on paper: the selection when there is
// one, otherwise the whole text, with the display's fonts and colours.
std::unique_ptr<QTextDocument> DocumentToPrint(const QTextEdit& display);

// The part of the printer's page that a print of the display writes in:
// its page (less the printer's margins) less 2 cm each side, in the
// printer's pixels.
QRectF PrintBody(const QPrinter& printer);

// The pages of a print of the display, laid out once on the printer: the
// print draws them, and its preview shows them. They are the display's own,
// or its large view's when one shows the display's text, and keep what they
// print when the display changes.
class PrintedPages {
public:
    virtual ~PrintedPages() = default;
    virtual int count() const = 0;
    // Draws page `index` (from 0) in the printer's pixels, the painter's
    // origin at the top left of the printer's page.
    virtual void draw(int index, QPainter& painter) = 0;
    // The sentence that takes the pages' place once they no longer print
    // what their source holds (a large view's file changed under them), or
    // nothing while they do. The display's own pages are a copy, and hold.
    virtual std::optional<std::string> changeSaid() const { return std::nullopt; }
};
// A large view's pages are counted on the progress bar, whose Stop ends the
// count (with the cancel error). The printer is kept as long as the pages.
std::unique_ptr<PrintedPages> PagesToPrint(const QTextEdit& display, QPrinter& printer);
// What a print of the display prints now and on which pages: the same
// pages print while it stays the same.
QByteArray PrintFingerprint(const QTextEdit& display);

void FileLoadTextFile_Click(frmStart& window);
// Puts the file into the display (RTF files formatted, others as text) and
// names it in the status bar; a file that cannot be read raises its error.
// A text file too large for the display's layout (in size or in the length
// of a line) is shown by the large view instead (LargeTextView.h).
void LoadFileIntoDisplay(frmStart& window, const std::string& path);
void FileSaveBuffer_Click(QTextEdit& display);
void FilePrint_Click(QTextEdit& display, const PrinterChooser& choosePrinter);
// Shows the preview window of the display: the window already open while
// the display would print the same pages, otherwise one made anew.
void FilePrintPreview_Click(QTextEdit& display);

}  // namespace korvi::app

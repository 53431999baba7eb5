#pragma once
// The File menu's commands on the report display: loading a text or RTF file
// into it, saving it, printing it and its print preview.

#include <functional>
#include <memory>
#include <string>

#include "app/commands/CommandTable.h"

class QPaintDevice;
class QPainter;
class QPrinter;
class QSizeF;
class QTextDocument;
class QTextEdit;
class QWidget;

namespace korvi::app {

class frmStart;

void RegisterDisplayFileCommands(CommandTable& table);

// Sets up the printer for a print of the display (the user's choice in the
// print dialog); false when the user cancelled.
using PrinterChooser = std::function<bool(QPrinter& printer, bool hasSelection)>;
bool ShowPrintDialog(QPrinter& printer, bool hasSelection, QWidget* parent);

// What a print of the display puts on paper: the selection when there is
// one, otherwise the whole text, with the display's fonts and colours.
std::unique_ptr<QTextDocument> DocumentToPrint(const QTextEdit& display);
// The pages of that print for its preview, each page's body (the page less
// its margins) drawn at the painter's origin: the display's own, or its
// large view's when one shows the display's text. They keep what they print
// when the display changes.
class PrintedPages {
public:
    virtual ~PrintedPages() = default;
    virtual int count() const = 0;
    // Page `index` (from 0), on a device like the one laid out for.
    virtual void draw(int index, QPainter& painter) = 0;
};
// Laid out for a body of this size on the device; a large view's pages are
// counted on the progress bar, whose Stop ends the count (with the cancel
// error).
std::unique_ptr<PrintedPages> PagesToPrint(const QTextEdit& display, const QPaintDevice& device, const QSizeF& body);

void FileLoadTextFile_Click(frmStart& window);
// Puts the file into the display (RTF files formatted, others as text) and
// names it in the status bar; a file that cannot be read raises its error.
// A text file too large for the display's layout (in size or in the length
// of a line) is shown by the large view instead (LargeTextView.h).
void LoadFileIntoDisplay(frmStart& window, const std::string& path);
void FileSaveBuffer_Click(QTextEdit& display);
void FilePrint_Click(QTextEdit& display, const PrinterChooser& choosePrinter);
// Shows the preview window of the display, made on the first showing and
// kept (as it was rendered) until the user closes it.
void FilePrintPreview_Click(QTextEdit& display);

}  // namespace korvi::app

#pragma once
// The print dialog of every print command: the user picks the printer (or a
// file), the paper, its orientation and the margins; what is printed is the
// command's own. What the user chose last is where the next print of any
// window starts, for as long as the program runs.

#include <QPageLayout>
#include <QPrinter>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace korvi {

// Shows the print dialog over `parent` for `printer`, which keeps the user's
// choices; with `hasSelection` it offers (and starts on) printing the
// selection alone. False when the user cancels: a cancel is no error.
bool ShowPrintDialog(QPrinter& printer, bool hasSelection, QWidget* parent);

// What the print dialog was last left at: the printer or PDF, the page,
// orientation and margins, and the resolution.
struct PrintSetup {
    QPrinter::OutputFormat format;
    QString printerName;
    QPageLayout layout;
    int resolution;
};
std::optional<PrintSetup>& LastPrintSetup();
// Sets the printer up as the last print dialog left its printer; before the
// first print, leaves it as it is.
void SetUpAsLastPrint(QPrinter& printer);
// Asks `dialog` (the print dialog, or what a test puts in its place) for a
// printer set up as the last print left its printer, and keeps what was
// chosen for the next print. False when the user cancels.
bool ChoosePrinter(QPrinter& printer, const std::function<bool(QPrinter&)>& dialog);

}  // namespace korvi

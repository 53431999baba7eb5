/*
 * Runs the print dialog and carries its outcome to the next print: ChoosePrinter applies the
 * stored setup, asks, and stores the printer's state only on acceptance, so a cancel keeps the
 * earlier setup.
 */
#include "foundation/ui/PrintDialog.h"

#include <QPrintDialog>

namespace korvi {

bool ShowPrintDialog(QPrinter& printer, bool hasSelection, QWidget* parent) {
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, hasSelection);
    if (hasSelection) dialog.setPrintRange(QAbstractPrintDialog::Selection);
    return dialog.exec() == QDialog::Accepted;
}

// Empty until a dialog is first accepted; callers share the one static through the reference.
std::optional<PrintSetup>& LastPrintSetup() {
    static std::optional<PrintSetup> setup;
    return setup;
}

void SetUpAsLastPrint(QPrinter& printer) {
    const std::optional<PrintSetup>& setup = LastPrintSetup();
    if (!setup) return;
    printer.setOutputFormat(setup->format);
    // Naming a valid printer switches a QPrinter to native output, which would undo a PDF format
    // set just above.
    if (setup->format == QPrinter::NativeFormat) printer.setPrinterName(setup->printerName);
    printer.setResolution(setup->resolution);
    printer.setPageLayout(setup->layout);
}

bool ChoosePrinter(QPrinter& printer, const std::function<bool(QPrinter&)>& dialog) {
    SetUpAsLastPrint(printer);
    if (!dialog(printer)) return false;
    LastPrintSetup() =
        PrintSetup{printer.outputFormat(), printer.printerName(), printer.pageLayout(), printer.resolution()};
    return true;
}

}  // namespace korvi

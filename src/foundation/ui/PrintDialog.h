#pragma once
// The print dialog of every print command: the user picks the printer (or a
// file), the paper, its orientation and the margins; what is printed is the
// command's own.

class QPrinter;
class QWidget;

namespace korvi {

// Shows the print dialog over `parent` for `printer`, which keeps the user's
// choices; with `hasSelection` it offers (and starts on) printing the
// selection alone. False when the user cancels: a cancel is no error.
bool ShowPrintDialog(QPrinter& printer, bool hasSelection, QWidget* parent);

}  // namespace korvi

#pragma once
// The closing row of the training dialogs: "Cancel" on its light red, then
// "Run"; the dialog keeps the size its controls need.

class QDialog;
class QPushButton;
class QVBoxLayout;

namespace korvi::motifs {

// Adds the row under the dialog's controls; "Cancel" closes it unconfirmed.
// Returns "Run" for the caller to connect.
QPushButton* AddCancelRunRow(QDialog& dialog, QVBoxLayout& outer);

}  // namespace korvi::motifs

#pragma once
// The Edit menu's commands on the report display: undo, cut, copy, paste,
// select all, the two spreadsheet copies, paste as text, the searches, and
// the display's font and colour.

#include <string>

#include "app/commands/CommandTable.h"

class QTextEdit;

namespace korvi::app {

void RegisterEditCommands(CommandTable& table);

// The selected text with CR LF between its lines: the large view's when it
// shows the display's text, where a selection larger than a command takes is
// refused naming the command.
std::string SelectedDisplayText(const QTextEdit& display, const std::string& command);
// The display's whole text with CR LF between its lines, the large view's
// as the selection above.
std::string WholeDisplayText(const QTextEdit& display, const std::string& command);

void EditUndo_Click(QTextEdit& display);
void EditCut_Click(QTextEdit& display);
void EditCopy_Click(QTextEdit& display);
void EditCopy2Excel_Click(QTextEdit& display);
void EditCopy2ExcelRightN_Click(QTextEdit& display);
void EditPaste_Click(QTextEdit& display);
void EditPasteTxt_Click(QTextEdit& display);
void EditSelectAll_Click(QTextEdit& display);
void EditFind_Click(QTextEdit& display);
void EditFindNext_Click(QTextEdit& display);
void EditFindAll_Click(QTextEdit& display);

}  // namespace korvi::app

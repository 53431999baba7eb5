#pragma once
// The Tools menu's tool windows: the calculator, the file utilities and the
// column join; and the file named on the command line.

#include <string>

class QWidget;

namespace korvi::app {

class CommandTable;
class frmStart;

// Shows the calculator without owner and without making it modal; one
// instance, brought forward when it is already open.
void Calc_Click();
// The file utilities window, modally.
void ToolFileUtil_Click(QWidget* parent);
// Joins two tables on a key column: the marked pair in the display (or in
// the large view that shows the display's text), or two files chosen in the
// options window. The result replaces the display text as a report, and the
// status bar names where the tables came from.
void ToolAlignCol_Click(frmStart& window);

// Opens the file the program was started with (through the desktop's file
// association): the file goes into the display.
void OpenStartFile(frmStart& window, const std::string& path);

// Binds the commands of this file to their menu items of the main window.
void RegisterToolCommands(CommandTable& table);

}  // namespace korvi::app

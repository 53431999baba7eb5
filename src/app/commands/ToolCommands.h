#pragma once
// The Tools menu's tool windows and the coloured views of the sequence
// buffer: the calculator, the file utilities, the column join and the two
// coloured sequence views.

class QTextEdit;
class QWidget;

namespace korvi::app {

class frmStart;

// Shows the calculator without owner and without making it modal; one
// instance, brought forward when it is already open.
void Calc_Click();

// Binds the commands of this file to their menu items of the main window.
void RegisterToolCommands(frmStart& window);

}  // namespace korvi::app

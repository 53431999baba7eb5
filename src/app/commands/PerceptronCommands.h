#pragma once
// Bioinfo > "Perceptron": the perceptron tool window, which works on its own
// data, never on the sequences in memory.

namespace korvi::app {

class CommandTable;
class frmStart;

// Shows the window modally; leaving it through "Exit" puts its display's
// text into the main window's display.
void BioinfoPerceptron_Click(frmStart& window);

void RegisterPerceptronCommands(CommandTable& table);

}  // namespace korvi::app

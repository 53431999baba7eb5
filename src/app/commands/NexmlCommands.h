#pragma once
// File-menu commands that write NeXML from text: a table of continuous
// characters, and Newick trees. Each takes the text highlighted in the
// display, or the text of a file the user picks.

namespace korvi::app {

class CommandTable;
class frmStart;

// File > "Save non-sequence data to NeXML".
void FileSaveNonSeq_Click(frmStart& window);
// File > "Save tree to NeXML".
void FileTreeToNeXML_Click(frmStart& window);

void RegisterNexmlCommands(CommandTable& table);

}  // namespace korvi::app

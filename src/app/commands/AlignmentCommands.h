#pragma once
// The Alignment menu: "Align Sequences Using Clustalw", which hands short
// sequences to the ZRT multiple alignment.

namespace korvi::app {

class CommandTable;
class frmStart;

void AlignClustal_Click(frmStart& window);
// Aligns the buffer by the ZRT aligner with the user's parameters, writes
// the aligned sequences back and shows them with the scoring report.
void RunZRTAlignment(frmStart& window);
void RegisterAlignmentCommands(CommandTable& table);

}  // namespace korvi::app

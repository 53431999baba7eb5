#pragma once
// Phylogenetics > Distance Methods over the loaded sequences: "Sequences
// aligned" and "2ndary Structure->edit dist->tree" hand the buffer to the
// distance-method window and show its report.

namespace korvi::app {

class CommandTable;
class frmStart;

void PhylDistAligned_Click(frmStart& window);
void PhyPheneticsRNA_Click(frmStart& window);

void RegisterDistSeqCommands(CommandTable& table);

}  // namespace korvi::app

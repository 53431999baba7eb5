#pragma once
// The Sequences-menu commands that make sequences: random nucleotide or
// amino-acid sequences, and sequences simulated along a tree.

namespace korvi::app {

class CommandTable;
class frmStart;

void SeqRandomSeq_Click(frmStart& window);
void FileSimulate_Click(frmStart& window);

void RegisterSeqMakeCommands(CommandTable& table);

}  // namespace korvi::app

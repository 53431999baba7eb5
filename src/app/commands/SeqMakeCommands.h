#pragma once
// The Sequences-menu commands that make sequences: random nucleotide or
// amino-acid sequences, random protein-coding sequences, sequences simulated along a tree, and the reverse
// complements of chosen sequences.

namespace korvi::app {

class CommandTable;
class frmStart;

void SeqRandomSeq_Click(frmStart& window);
void SeqRandomCodSeq_Click(frmStart& window);
void FileSimulate_Click(frmStart& window);
void SeqGetComp_Click(frmStart& window);

void RegisterSeqMakeCommands(CommandTable& table);

}  // namespace korvi::app

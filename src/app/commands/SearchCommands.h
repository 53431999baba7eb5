#pragma once
// Searching sequences: "FASTA", "BLAST" and "Exact match" of the Alignment
// menu, and "Motif number/location" and "Extract motif context" of the
// Sequences menu.

namespace korvi::app {

class CommandTable;
class frmStart;

void AlignFASTA_Click(frmStart& window);
void AlignBLAST_Click(frmStart& window);
void AlignExact_Click(frmStart& window);
void SeqMotif_Click(frmStart& window);
void SeqMotifContext_Click(frmStart& window);
void RegisterSearchCommands(CommandTable& table);

}  // namespace korvi::app

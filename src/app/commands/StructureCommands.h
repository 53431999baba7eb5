#pragma once
// The Structure menu's RNA folding commands: minimum folding energies of the
// buffer's sequences, whole or in sliding windows, and the energies of the
// structures of a sequence-and-structure file; and the Graphics command that
// plots the buffer's folded structures; the melting temperature and duplex
// free energy of DNA oligonucleotides.

namespace korvi::app {

class CommandTable;
class frmStart;

void AnaRNAMFE_Click(frmStart& window);
void AnaRNAMFEStruct_Click(frmStart& window);
void GraphPlotRNA_Click();
void AnaTm_Click(frmStart& window);
void AnaGibbsFE_Click(frmStart& window);

void RegisterStructureCommands(CommandTable& table);

}  // namespace korvi::app

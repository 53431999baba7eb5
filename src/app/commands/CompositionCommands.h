#pragma once
// Commands of the analysis menus on sequence composition and differences:
// nucleotide and dinucleotide frequencies, amino-acid frequencies, the
// detailed pairwise nucleotide differences and one set of sequences against
// another.

namespace korvi::app {

class CommandTable;
class frmStart;

void AnaNucFreq_Click(frmStart& window);
void AnaAAFreq_Click(frmStart& window);
void AnaNucDiffDetailed_Click(frmStart& window);
void AnaTwoSets_Click(frmStart& window);

void RegisterCompositionCommands(CommandTable& table);

}  // namespace korvi::app

#pragma once
// The Alignment menu: "Align Sequences Using Clustalw", which hands short
// sequences to the ZRT multiple alignment, and the alignments by the outside
// programs MAFFT and MUSCLE.

namespace korvi::app {

class CommandTable;
class frmStart;

void AlignClustal_Click(frmStart& window);
// "Align by external MAFFT" and "Align by external MUSCLE": the buffer
// aligned by the program; the display shows the result or why it failed.
void AlnMAFFT_Click(frmStart& window);
// "Align nuc. seq. to aligned AA seq. in buffer": the coding sequences of a
// file placed codon by codon under the buffer's aligned proteins.
void AlignCod2AA_Click(frmStart& window);
// "Evaluate a multiple alignment": site entropies, gaps and the likelihood of
// a tree from a file, as a report in the display.
void AlignEval_Click(frmStart& window);
void AlnMUSCLE_Click(frmStart& window);
// Aligns the buffer by the ZRT aligner with the user's parameters, writes
// the aligned sequences back and shows them with the scoring report.
void RunZRTAlignment(frmStart& window);
void RegisterAlignmentCommands(CommandTable& table);

}  // namespace korvi::app

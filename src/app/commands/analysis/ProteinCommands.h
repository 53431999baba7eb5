#pragma once
// Seq. Analysis commands on amino-acid data: amino-acid frequencies,
// site-specific amino-acid frequencies, isoelectric points and the energetic
// cost of proteins, the secondary structure of protein structure files and
// peptide mass fingerprinting; and the anticodons of tRNAs.

namespace korvi::app {

class AnalysisRun;
class CommandTable;

void AnaAAFreq_Click(AnalysisRun& run);
void AnaSiteSpecAAFreq_Click(AnalysisRun& run);
void AnaProtIE_Click(AnalysisRun& run);
void AnaProtEnergeticCost_Click(AnalysisRun& run);
void AnaAnticodontRNA_Click(AnalysisRun& run);
void ProteinPDB_Click(AnalysisRun& run);
void AnaPMF_Click(AnalysisRun& run);

void RegisterProteinCommands(CommandTable& table);

}  // namespace korvi::app

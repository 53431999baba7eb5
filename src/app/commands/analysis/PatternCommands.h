#pragma once
// Seq. Analysis > "Poly-X stats" and "Scan for protein motif": runs of one
// residue and wildcard motifs in the loaded sequences.

namespace korvi::app {

class AnalysisRun;
class CommandTable;

void AnaPoly_Click(AnalysisRun& run);
void AnaMotifScan_Click(AnalysisRun& run);

void RegisterPatternCommands(CommandTable& table);

}  // namespace korvi::app

#pragma once
// Seq. Analysis > "Poly-X stats" and "Scan for protein motif": runs of one
// residue and wildcard motifs in the loaded sequences; the palindrome
// distances between unaligned nucleotide sequences.

namespace korvi::app {

class AnalysisRun;
class CommandTable;

void AnaPoly_Click(AnalysisRun& run);
void AnaMotifScan_Click(AnalysisRun& run);
// Phylogenetics > Distance Methods > "Palindrome tree for nuc. seq.".
void PhyDistPalin_Click(AnalysisRun& run);

void RegisterPatternCommands(CommandTable& table);

}  // namespace korvi::app

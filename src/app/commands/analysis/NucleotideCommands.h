#pragma once
// Seq. Analysis commands on nucleotide composition and differences:
// nucleotide and dinucleotide frequencies, site-specific frequencies, and
// the pairwise differences (simple table, detailed output, one set against
// another), the dinucleotide substitution pattern of chosen pairs and the
// causes of CpG deficiency.

namespace korvi::app {

class AnalysisRun;
class CommandTable;

void AnaNucFreq_Click(AnalysisRun& run);
void AnaSiteSpecNucFreq_Click(AnalysisRun& run);
void AnaNucDiffSimple_Click(AnalysisRun& run);
void AnaNucDiffDetailed_Click(AnalysisRun& run);
void AnaTwoSets_Click(AnalysisRun& run);
void AnaDiNucSub_Click(AnalysisRun& run);
void AnaCpG_Click(AnalysisRun& run);

void RegisterNucleotideCommands(CommandTable& table);

}  // namespace korvi::app

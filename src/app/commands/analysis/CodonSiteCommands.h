#pragma once
// Seq. Analysis commands on codon composition and alignment sites: the
// site-specific entropy of amino-acid alignments, composition by codon site,
// di-codon frequencies, codon-site tables and GC content by stop codon.

namespace korvi::app {

class AnalysisRun;
class CommandTable;

void AnaAAEntropy_Click(AnalysisRun& run);
void AnaCodUsageNucBysite_Click(AnalysisRun& run);
void AnaDiCodFreq_Click(AnalysisRun& run);
void AnaSiteSpecificCF_Click(AnalysisRun& run);
void CodGCStop_Click(AnalysisRun& run);

void RegisterCodonSiteCommands(CommandTable& table);

}  // namespace korvi::app

#pragma once
// Seq. Analysis commands on codon composition and alignment sites: the
// site-specific entropy of amino-acid alignments.

namespace korvi::app {

class AnalysisRun;
class CommandTable;

void AnaAAEntropy_Click(AnalysisRun& run);

void RegisterCodonSiteCommands(CommandTable& table);

}  // namespace korvi::app

#pragma once
// Seq. Analysis > "Substitution rate over site": the substitutions at every
// site, from an ancestral reconstruction by baseml (or from the branches of a
// file of reconstructed sequences), fitted by discrete distributions, by the
// gamma distribution, and with a class of invariant sites.

namespace korvi::app {

class AnalysisRun;
class CommandTable;

void AnaTestDistr_Click(AnalysisRun& run);
void AnaAlpha_Click(AnalysisRun& run);
void AnaInvariant_Click(AnalysisRun& run);

void RegisterSiteRateCommands(CommandTable& table);

}  // namespace korvi::app

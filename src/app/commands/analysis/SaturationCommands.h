#pragma once
// Seq. Analysis > "Measure Substitution Saturation": the index of
// substitution saturation against its critical values, and the quartet test
// of phylogenetic signal; Seq. Analysis > "Phylogenetic information".

namespace korvi::app {

class AnalysisRun;
class CommandTable;

void AnaSubSatQel_Click(AnalysisRun& run);
void AnaSubSatSteel_Click(AnalysisRun& run);
void AnaPhyloInfo_Click(AnalysisRun& run);
// Graphics > "Transition and transversion versus divergence" and
// "Variable subst. rates over sites".
void GraphSaturation_Click(AnalysisRun& run);
void GraphSiteVar_Click(AnalysisRun& run);

void RegisterSaturationCommands(CommandTable& table);

}  // namespace korvi::app

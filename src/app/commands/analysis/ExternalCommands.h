#pragma once
// Phylogenetics > "Run external programs": the launcher of PAML, PHYLIP and
// PhyML, its text in the display and the offer to save it.

namespace korvi::app {

class AnalysisRun;
class CommandTable;

void PhyRunExternal_Click(AnalysisRun& run);

void RegisterExternalCommands(CommandTable& table);

}  // namespace korvi::app

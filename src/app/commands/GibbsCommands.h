#pragma once
// Bioinfo > "Gibbs sampler", run in the analysis command frame.

namespace korvi::app {

class AnalysisRun;
class CommandTable;

// Leaves out the unresolved sequences, asks for the options, leaves out the
// short sequences and runs the sampler on copies; the report replaces the
// display. The buffer is never touched.
void BioinfoGibbs_Click(AnalysisRun& run);

void RegisterGibbsCommands(CommandTable& table);

}  // namespace korvi::app

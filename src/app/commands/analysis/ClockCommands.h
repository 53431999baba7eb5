#pragma once
// The molecular-clock tests of the Phylogenetics menu.

namespace korvi::app {

class AnalysisRun;
class CommandTable;

// The least-squares test of the clock on the loaded sequences.
void PhylMolClockLS_Click(AnalysisRun& run);

void RegisterClockCommands(CommandTable& table);

}  // namespace korvi::app

#pragma once
// "Distance-based dating" of the Phylogenetics menu: dating with calibration
// points and tip dating on the loaded aligned sequences.

namespace korvi::app {

class AnalysisRun;
class CommandTable;

void PhylDistDatingInternalNodeCalibration_Click(AnalysisRun& run);
// Reads each sequence's sampling time from its name first.
void PhylDistTipDating_Click(AnalysisRun& run);

void RegisterDatingCommands(CommandTable& table);

}  // namespace korvi::app

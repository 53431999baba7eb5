#pragma once
// The molecular-clock tests of the Phylogenetics menu.

#include <string>

namespace korvi::app {

class AnalysisRun;
class CommandTable;

// The least-squares test of the clock on the loaded sequences.
void PhylMolClockLS_Click(AnalysisRun& run);
// The likelihood-ratio test of the clock (baseml) on nucleotide sequences.
void PhylMolClockLRT_Click(AnalysisRun& run);

void RegisterClockCommands(CommandTable& table);

}  // namespace korvi::app

#pragma once
// The Phylogenetics command "Detecting recombination": Simplot, BootScan and
// blocks of incompatible sites on the buffer's aligned sequences.

namespace korvi::app {

class AnalysisRun;
class CommandTable;

void PhylRecomb_Click(AnalysisRun& run);

void RegisterRecombCommands(CommandTable& table);

}  // namespace korvi::app

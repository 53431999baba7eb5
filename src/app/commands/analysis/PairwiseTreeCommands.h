#pragma once
// Distance trees from unaligned sequences, every pair aligned by itself.

namespace korvi::app {

class AnalysisRun;
class CommandTable;

void PhyPairwise_Click(AnalysisRun& run);
void RegisterPairwiseTreeCommands(CommandTable& table);

}  // namespace korvi::app

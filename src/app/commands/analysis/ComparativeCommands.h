#pragma once
// Phylogenetics commands on characters of species: the likelihood of trees
// with binary data, and the comparative methods window.

namespace korvi::app {

class AnalysisRun;
class CommandTable;

void PhylMLBinary_Click(AnalysisRun& run);
void PhylMLContrast_Click(AnalysisRun& run);

void RegisterComparativeCommands(CommandTable& table);

}  // namespace korvi::app

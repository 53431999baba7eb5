#pragma once
// Phylogenetics commands on characters of species: the likelihood of trees
// with binary data.

namespace korvi::app {

class AnalysisRun;
class CommandTable;

void PhylMLBinary_Click(AnalysisRun& run);

void RegisterComparativeCommands(CommandTable& table);

}  // namespace korvi::app

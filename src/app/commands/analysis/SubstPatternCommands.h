#pragma once
// The amino-acid and codon substitution-pattern commands of the Seq.
// Analysis menu.

#include <string>

namespace korvi::app {

class AnalysisRun;
class CommandTable;

// Relates the dissimilarity of two amino acids to the number of codon
// positions at which their codons differ.
void AnaDijNij_Click(AnalysisRun& run);

// The file name a saved report is offered under: the input file's path with
// its extension (the text after the last "." of the file name) replaced by
// `extension`; "" for no input file.
std::string ProposedReportPath(const std::string& inputPath, const std::string& extension);

void RegisterSubstPatternCommands(CommandTable& table);

}  // namespace korvi::app

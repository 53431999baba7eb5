#pragma once
// Codon Usage commands of the Seq. Analysis menu: RSCU, the codon adaptation
// index, the codon-anticodon adaptation index and the effective number of
// codons and the index of translation elongation on codon sequences, the
// amino-acid adaptation index on proteins.

#include <string>
#include <vector>

namespace korvi::app {

class AnalysisRun;
class CommandTable;

void AnaCodUsageRSCU_Click(AnalysisRun& run);
void AnaCodUsageCAI_Click(AnalysisRun& run);
void AnaCodUsageCAAI_Click(AnalysisRun& run);
void AnaAAAI_Click(AnalysisRun& run);
void AnaCodNc_Click(AnalysisRun& run);
void AnaCodonUsageITE_Click(AnalysisRun& run);

// With more than 20 index values, asks whether to draw their histogram
// (about four values a bin) and draws it on Yes. Values without a number
// (NaN) are left out.
void OfferIndexHistogram(const std::vector<double>& values, const std::string& label);

void RegisterCodonUsageCommands(CommandTable& table);

}  // namespace korvi::app

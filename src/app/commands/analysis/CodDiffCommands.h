#pragma once
// The codon and amino-acid substitution-pattern commands of the Seq.
// Analysis menu: the five codon comparisons of chosen pairs, the expected
// single-step pattern and the amino-acid substitution pattern.

namespace korvi::app {

class AnalysisRun;
class CommandTable;

// The pairwise codon comparison window in its five report modes; "Li93
// details" first trims the buffer to clean codons and puts it back after.
void AnaAllCodDiff_Click(AnalysisRun& run);
void AnaCodDiffSummary_Click(AnalysisRun& run);
void AnaCodDiffMat_Click(AnalysisRun& run);
void AnaCodDiff1Step_Click(AnalysisRun& run);
void AnaCodDiffsvCat_Click(AnalysisRun& run);
// The expected single-step nonsynonymous pattern of the genetic code.
void AnaExp_Click(AnalysisRun& run);
// The amino-acid substitution pattern of chosen protein pairs.
void AnaAADiff_Click(AnalysisRun& run);

void RegisterCodDiffCommands(CommandTable& table);

}  // namespace korvi::app

#pragma once
// Phylogenetics > Maximum Likelihood: likelihood trees of the aligned
// sequences in the buffer (DNAML, DNAML+, ProtML for highly diverged seqs),
// and the best nucleotide substitution model ("Find best nuc. sub. model").

namespace korvi::app {

class AnalysisRun;
class CommandTable;

void PhylFastDNAML_Click(AnalysisRun& run);
void PhylDNAMLPlus_Click(AnalysisRun& run);
void PhylMLProtML_Click(AnalysisRun& run);
void PhylBestNucModel_Click(AnalysisRun& run);

void RegisterLikelihoodCommands(CommandTable& table);

}  // namespace korvi::app

#pragma once
// Several simulated data sets analysed: a tree from every set
// with their consensus (through the many-data-set tree window), and, when
// the user asks for it, how many bipartitions of the simulation tree each
// set's tree recovers.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "seqio/buffer/MultSetData.h"
#include "tree/build/DistOptRecords.h"

namespace korvi::analysis::simulation {

// The many-data-set tree window's public method: the data kind, the outcome
// (out), the report and the error text. True only for outcome Done.
using RunSeqMultCall = std::function<bool(std::int16_t Nuc0AA1Cod2, tree::Done0Cancel1Error2& outcome,
                                          std::string& sOut, std::string& sError)>;

// The prompt of the choice between the two analyses of n sets.
std::string SimSetChoicePrompt(std::int32_t lNumSet);

// One line of the comparison table: set i, its shared bipartitions, whether
// it has them all, and their share of the simulation tree's (32 characters
// and CR LF; "NA" for the share when the tree has none).
std::string SharedPartitionLine(std::int32_t i, double shared, std::int32_t lNumPartTrue);

// Asks which analysis to run (Cancel: the trees and consensus only), names
// the sequences of `record` ("S1", "S2", ... without input data, else the
// leaf names; "1", "2", ... for the comparison, which reads the trees back
// from the report), and returns the report. The sets are of the kind
// Nuc0AA1Cod2 (0 nucleotide, 1 amino acid, 2 codon). sTree is the simulation tree on
// leaf numbers 1..lNumSeq, sTreeOTU its leaf names in number order. A run
// that fails returns what went wrong as its report.
std::string AnalyseSimulatedSets(seqio::MultSetData& record, std::int16_t Nuc0AA1Cod2, std::int32_t lNumSeq,
                                 std::int32_t lNumSet, bool bNoInputData, const std::string& sTree,
                                 const std::vector<std::string>& sTreeOTU, const RunSeqMultCall& RunSeqMult);

}  // namespace korvi::analysis::simulation

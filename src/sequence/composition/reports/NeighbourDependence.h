#pragma once
// Whether an amino acid depends on its neighbours: for each amino acid the
// residues that follow it and those that precede it tested against the
// overall frequencies, the 20 x 20 table of di-amino-acids with a test of
// the positional effect, and a dissimilarity matrix of the 20 amino acids
// derived from their neighbour profiles and scaled to a reference table.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korvi {
class ProgressSink;
}

namespace korvi::sequence {

// The reference dissimilarities of the 20 amino acids in lower-triangle
// order ((1,0), (2,0), (2,1), ...; order ARNDCQEGHILKMFPSTWYV).
extern const std::array<double, 190> kNeighbourRefDistance;

using AASingles = std::array<double, 22>;
using AAPairs = std::array<std::array<double, 21>, 21>;

// Counts the chosen sequences, leaving out those with a stop before their
// last residue, and writes the report.
std::string RunNeighbourCount(const std::vector<std::string>& chosenSeqs, ProgressSink& progress);

// The report from the counts. Cells whose expected count is 0 (an amino acid
// that does not occur, or never begins or ends a pair) are left out of the
// chi-square sums, and the degrees of freedom drop with them.
std::string NeighbourDependenceReport(const AASingles& singles, const AAPairs& pairs, std::int32_t included,
                                      std::int32_t excluded);

}  // namespace korvi::sequence

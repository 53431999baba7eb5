#pragma once
// The comparison of one set of aligned sequences against another: the
// distance of every first-set member to every second-set member, each
// member's mean distance to the second set, the pooled substitution
// pattern, and with three or more first-set members a neighbour-joining tree
// in which the taxon "ComboSp" stands for the whole second set.

#include <cstdint>
#include <string>
#include <vector>

#include "numeric/Matrix.h"
#include "sequence/composition/reports/NucDiffReport.h"

namespace korvi::sequence {

struct TwoSetInput {
    NucDiffInput data;                // sequences, names, length, labels, distance, deletion, file
    std::vector<std::int32_t> set1;   // 0-based sequence indices in list order
    std::vector<std::int32_t> set2;
    std::int32_t outgroup = 0;        // position in set1
};

// The (N1 + 1) x (N1 + 1) tree matrix: the distances among the first-set
// sequences (strict lower triangle, set order) under the chosen model, and
// in the last row the given mean distances to the second set.
numeric::Matrix BuildComboSpMatrix(const std::vector<std::string>& set1Seqs, std::int32_t length, NucDiffDist dist,
                                   const std::vector<double>& means);

// The report; the tree, when built, is shown through the Host before it returns.
std::string CompareTwoSets(const TwoSetInput& in, ProgressSink& progress);

}  // namespace korvi::sequence

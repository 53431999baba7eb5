#pragma once
// The input of the nucleotide-difference reports in the tests.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sequence/composition/reports/NucDiffReport.h"

namespace korvi::sequence::testing {

// The sequences, named s1, s2, ..., compared by `dist` with pair-wise
// deletion of gaps, as read from /d/a.fas.
inline NucDiffInput Input(std::vector<std::string> seqs, NucDiffDist dist) {
    NucDiffInput in;
    in.lSeqLen = static_cast<std::int32_t>(seqs[0].size());
    for (std::size_t i = 0; i < seqs.size(); ++i) in.names.push_back("s" + std::to_string(i + 1));
    in.seqs = std::move(seqs);
    in.dist = dist;
    in.bSiteWise = false;
    in.sSeqFile = "/d/a.fas";
    return in;
}

}  // namespace korvi::sequence::testing

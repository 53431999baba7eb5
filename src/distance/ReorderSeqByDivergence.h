#pragma once
// Puts aligned nucleotide sequences in the order tree building starts best
// from: the most divergent pair under K80 first (the lower index first), then
// the others by decreasing summed distance to that pair. Names, and the text
// copies when given, move with their sequences.

#include <cstdint>
#include <string>
#include <vector>

namespace korvi::distance {

// Nothing changes for fewer than three sequences or when every distance is 0.
void ReorderSeqByDivergence(std::vector<std::string>& sSeq, std::vector<std::string>& sSeqName, std::int32_t lNumSeq,
                            std::int32_t lSeqLen, std::vector<std::string>* sTextSeq = nullptr);

}  // namespace korvi::distance

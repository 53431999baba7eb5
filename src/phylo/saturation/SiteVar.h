#pragma once
// The variability of every site of an aligned data set: the entropy of the
// residues there, along the alignment, as a line chart.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/HostRequests.h"

namespace korvi {
class ProgressSink;
}

namespace korvi::phylo {

// Which sites of nucleotide data take part: 1 only sites of A, C, G and U in
// every sequence, 2 only sites without a gap, 3 sites with at least
// lMinNumResolved of A, C, G and U.
struct SiteVarOptions {
    std::int32_t lWinSize = 1;
    std::int32_t lMinNumResolved = 4;  // residues a site needs (amino acids always, nucleotides under 3)
    std::uint8_t FullyResolved1Gapless2MinResolved3 = 1;
};

// The chart of the site entropies (x: site numbers, one series). Amino-acid
// sites carry their position in the alignment, nucleotide sites their
// position among the sites kept. No site left raises error 5.
ChartShowRequest SiteVarChart(const std::vector<std::string>& seqs, std::int32_t n, std::int32_t L, bool bIsAA,
                              const SiteVarOptions& options, ProgressSink& progress);

}  // namespace korvi::phylo

#pragma once
// The empirical amino-acid substitution pattern of chosen pairs of aligned
// protein sequences: substitutions pooled over the pairs, the count of each
// pair of different amino acids expected from how often the two are
// conserved, and the index of substitution propensity (ISP) that condenses
// observed against expected.
//
// Amino-acid pairs m = 0..189 run with the larger index first: (Arg, Ala),
// (Asn, Ala), (Asn, Arg), (Asp, Ala), ... (Val, Tyr).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/substpattern/CodDiff.h"
#include "foundation/HostRequests.h"
#include "sequence/SeqBuffer.h"

namespace korvi::analysis::substpattern {

struct AADiffResult {
    std::string text;
    // Pooled counts: (k, k) conserved sites of k, (i, j) for i > j the
    // substitutions between i and j in either direction.
    std::array<std::array<std::int64_t, 20>, 20> PooledCount{};
    std::array<double, 190> ObsSub{}, SumFreq{}, ExpSub{}, ISP{}, Miyata{};
};

// Counts sites where both residues are among the 20 amino acids. The
// expected counts share the observed total out by the product of conserved
// counts; with no such product at all (fewer than two amino acids ever
// conserved) there is nothing to share by and the run fails with error 11.
AADiffResult AADiffReport(const sequence::SeqBuffer& seq, const std::vector<SeqPair>& pairs, bool bPooledOnly,
                          bool bMatOut);

// The scatter of the index of substitution propensity against Miyata's
// distance, one point per amino-acid pair.
ChartShowRequest ISPChart(const AADiffResult& r);

}  // namespace korvi::analysis::substpattern

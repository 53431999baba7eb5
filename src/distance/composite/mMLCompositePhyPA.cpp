#include "distance/composite/mMLCompositePhyPA.h"

#include "distance/composite/mMLComposite.h"
#include "sequence/composition/NucDiff.h"

namespace korvi::distance::composite {

bool MLCompositeDistPhyPA(const std::vector<std::string>& vSeq, std::int32_t lNumSeq, CompositeModel ModelCode,
                          std::vector<double>& dblDist, bool bCodon, const std::string& sCode,
                          const PairAligner& align, std::string& sOut, int lMaxIterPair, int lMaxIter,
                          std::vector<double>* vParam, const std::vector<std::string>* names) {
    const std::size_t n = static_cast<std::size_t>(std::max(lNumSeq, 0));
    const std::size_t m = n < 2 ? 0 : n * (n - 1) / 2;
    std::vector<PairCount> counts(m);
    std::vector<std::int32_t> scores(m, 0);
    ForEachAlignedNucPair(vSeq, lNumSeq, sCode, bCodon, align, [&](std::size_t k, AlignedLetters& pair) {
        sequence::PairCounts S{}, N{};
        auto L = static_cast<std::int32_t>(pair.A.size());
        sequence::GetPairFreqGapRuns(pair.A, pair.B, S, N, L);
        counts[k] = PairCount::Of(S, N, L);
        scores[k] = pair.score;
    });
    std::vector<double> dist;
    const auto pairName = [&](std::size_t p) { return PackedPairName(names, p); };
    if (!MLCompositeFromCounts(counts, ModelCode, pairName, dist, sOut, lMaxIterPair, lMaxIter, vParam)) return false;
    if (m > 6) AdjustByScores(dist, scores);
    dblDist = std::move(dist);
    return true;
}

}  // namespace korvi::distance::composite

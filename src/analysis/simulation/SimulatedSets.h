#pragma once
// Several nucleotide or codon data sets simulated in one run of evolver and
// kept in the program's multi-set record, as the amino-acid sets are, for the
// trees and consensus of the many-data-set tree window.

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/simulation/EvolverCalls.h"
#include "seqio/buffer/MultSetData.h"

namespace korvi::analysis::simulation {

// The simulated lines, lNumSeq per set in the order of the tree's leaf
// numbers, stored as lNumSet sets of lSetLen sites each, aligned, of the kind
// Nuc0AA1Cod2 (T written as U for nucleotides and codons).
void StoreSimulatedSets(seqio::MultSetData& record, const std::vector<std::string>& lines, std::int32_t lNumSeq,
                        std::int32_t lSetLen, std::int32_t lNumSet, std::int32_t Nuc0AA1Cod2);

// One run of evolver for lNumSet sets, stored in the record. On failure the
// user is shown the reason, the record is left alone, and false comes back.
// Codon sets are lSeqLen / 3 codons long (remainder dropped), evolved under
// the genetic code `code`.
bool SimulateBaseSetsMulti(seqio::MultSetData& record, std::int32_t lNumSeq, std::int32_t lSeqLen,
                           std::int32_t lNumSet, double dblTreeLen, const std::string& sTree, BaseModel bModel,
                           double dblKappa, double dblAlpha, std::int32_t lNumCat, const StateFreq& dblFreq);
bool SimulateCodonSetsMulti(seqio::MultSetData& record, std::int32_t lNumSeq, std::int32_t lSeqLen,
                            std::int32_t lNumSet, double dblTreeLen, const std::string& sTree, double dblOmega,
                            double dblKappa, const StateFreq& dblFreq, const sequence::GenCodeTable& code);

}  // namespace korvi::analysis::simulation

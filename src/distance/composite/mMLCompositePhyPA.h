#pragma once
// Maximum composite likelihood distances of unaligned nucleotide (or
// codon-by-codon) sequences: every pair is aligned by itself, counted on its
// own alignment (a run of gaps once as an indel, its further sites as
// gapped sites), one F84 or TN93 parameter set is fitted to all pairs as for
// aligned sequences, and from five sequences on the distances are corrected
// by a regression on the pairs' alignment scores.

#include <cstdint>
#include <string>
#include <vector>

#include "distance/composite/CompositeFit.h"
#include "distance/mGenDistAligned.h"

namespace korvi::distance::composite {

// vSeq: upper-case letters (U for T). Nucleotide mode codes the first 15
// letters of sCode (others as its last); bCodon codes whole codons (a last
// one or two letters dropped) for an aligner over codon indices. dblDist
// becomes the packed distances, sOut the report (or vParam the parameters,
// as MLCompositeDist). False, with the reason in sOut and dblDist untouched,
// for a pair without a compared site (named from `names` when given) or a
// composition the model cannot take. The caller's sequences are not changed.
bool MLCompositeDistPhyPA(const std::vector<std::string>& vSeq, std::int32_t lNumSeq, CompositeModel ModelCode,
                          std::vector<double>& dblDist, bool bCodon, const std::string& sCode,
                          const PairAligner& align, std::string& sOut, int lMaxIterPair, int lMaxIter,
                          std::vector<double>* vParam, const std::vector<std::string>* names = nullptr);

}  // namespace korvi::distance::composite

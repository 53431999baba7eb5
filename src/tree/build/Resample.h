#pragma once
// One resampled replicate of an alignment per call: the bootstrap draws
// columns with replacement, the delete-half jackknife keeps a random half of
// them. Either works column by column or, for protein-coding data, codon by
// codon. Every row of one replicate uses the same drawn columns, so a column
// of the replicate is always a whole column of the input, and codons stay
// whole and in order.
//
// The routines draw from the generator they are given (the program's shared
// one unless a caller hands its own) and never reseed it.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Random.h"

namespace korvi::tree {

// The resampling codes the callers pass around.
enum class ResampleKind : std::int16_t { None = 0, Bootstrap = 1, Jackknife = 2 };

// The input columns (0-based, in the order drawn) that make one bootstrap
// replicate of L columns. Codon-wise, K = L / 3 codons are drawn and each
// becomes its three columns, so the replicate has 3K columns: a tail of
// L mod 3 columns that is no whole codon is never drawn. Raises error 9 when
// L (codon-wise: K) is 0.
std::vector<std::int32_t> BootstrapColumns(std::int32_t L, bool bCodon, Random& random = Random::global());

// The input columns of one delete-half jackknife replicate: floor(L / 2)
// distinct columns, codon-wise floor(K / 2) distinct codons, in the order of a
// random arrangement. Raises error 9 when nothing could be kept (L < 2,
// codon-wise L < 6).
std::vector<std::int32_t> JackknifeColumns(std::int32_t L, bool bCodon, Random& random = Random::global());

// Row i of the result holds the bytes of SeqBytes[i] at `columns`, for
// i < lNumSeq. Rows shorter than a drawn column raise error 9.
void CopyColumns(const std::vector<std::string>& SeqBytes, std::int32_t lNumSeq,
                 const std::vector<std::int32_t>& columns, std::vector<std::string>& OutSeqBytes);

// A bootstrap replicate of the first lSeqLen columns of the lNumSeq rows.
// OutSeqBytes is resized to at least lNumSeq rows; each row has lSeqLen
// columns (codon-wise 3 * floor(lSeqLen / 3)).
void BootstrapSites(const std::vector<std::string>& SeqBytes, std::int32_t lNumSeq, std::int32_t lSeqLen,
                    std::vector<std::string>& OutSeqBytes, bool bCodon, Random& random = Random::global());

// A delete-half jackknife replicate; the number of columns is the length of
// the first row and the length of the output rows comes back in lNewLen.
void JackknifeSites(const std::vector<std::string>& SeqBytes, std::int32_t lNumSeq, std::int32_t& lNewLen,
                    std::vector<std::string>& OutSeqBytes, bool bCodon, Random& random = Random::global());

// The columns of one replicate of the given kind (bootstrap or jackknife).
std::vector<std::int32_t> ResampleColumns(ResampleKind kind, std::int32_t L, bool bCodon,
                                          Random& random = Random::global());

}  // namespace korvi::tree

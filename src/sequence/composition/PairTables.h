#pragma once
// The observed and expected numbers of the ten classes of aligned base pairs
// (AA, CC, GG, UU; transitions AG, CU; transversions AC, AU, CG, GU) of one
// sequence pair or of pooled pairs, from the pair counts M and their
// unordered sums S in the order A, G, C, U. The expected numbers split the
// identical sites by the squared base frequencies of the two sequences
// together and the differing sites by the products of those frequencies.

#include <string>

#include "sequence/composition/NucDiff.h"

namespace korvi::sequence {

// The "Obs" line, the "Exp" line with its rule of "=" (left out when no two
// different bases occur, or no base at all), and an empty line; the values
// right-aligned in `width` characters.
std::string FormatObsExpLines(const PairCounts& M, const PairCounts& S, int width = 7);

// The Obs and Exp lines (width 9 when bWide, else 7), then the triangle of
// pair sums and the 4 x 4 count table with subtotals and proportions.
std::string FormatPairTable(const PairCounts& M, const PairCounts& S, bool bWide);

}  // namespace korvi::sequence

#pragma once
// The distance models as the model lists of the distance windows offer them,
// and one entry per kind of data that turns the sequences of a buffer into
// the distance matrix every tree builder takes. The list positions select
// the driver and the method caption.

#include <array>
#include <cstdint>
#include <string>

#include "numeric/DistMatrix.h"
#include "sequence/SeqBuffer.h"

namespace korvi::distance {

// Nucleotide list; 10..14 are the composite estimators, computed elsewhere.
inline constexpr std::array<const char*, 15> kNucModelNames{
    "P",      "PoissonP",       "JC69",            "K80",            "TN84",
    "F84",    "TN93",           "GTR",             "LogDet",         "Lake94",
    "MLCompositeF84", "MLCompositeTN93", "LSCompositeF84", "LSCompositeTN93", "LSCompositeGTR"};
inline constexpr std::array<const char*, 15> kAAModelNames{
    "P",       "PoissonP", "GrishinD",    "LogDet", "Lake94",   "ChemComp",  "Volume", "Polarity",
    "PolarReq", "Aromaticity", "Hydro", "IsoPoint", "VolPolReq", "CVP",      "VPolRAro"};
// Codon list; 0..2 (Li 1993) are computed elsewhere.
inline constexpr std::array<const char*, 5> kCodonModelNames{"Li93Ks", "Li93Ka", "Li93Weighted", "LogDet", "Lake94"};

// The distances of the aligned sequences of `seqs` (the first lNumSeq
// sequences over lSeqLen sites) under list position `model`; alpha is the
// gamma shape of F84 and TN93 (0 for none). A model computed elsewhere
// raises error 5 with its name.
numeric::DistMatrix NucDistances(const sequence::SeqBuffer& seqs, std::int32_t model, double alpha);
numeric::DistMatrix AADistances(const sequence::SeqBuffer& seqs, std::int32_t model);
numeric::DistMatrix CodonDistances(const sequence::SeqBuffer& seqs, std::int32_t model);

}  // namespace korvi::distance

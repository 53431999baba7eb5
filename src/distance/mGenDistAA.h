#pragma once
// All-pairs and to-last distance drivers for aligned amino-acid sequences and
// for protein-coding sequences read codon by codon (byte-coded upper-case
// text). Outputs as for the nucleotide drivers: the packed lower triangle, or
// entries 0..n-2 of the caller's vector for the to-last drivers. An undefined
// distance (no compared site, every site different under a corrected model,
// a singular pair matrix) is kUndefinedDist.

#include <cstdint>
#include <string>
#include <vector>

#include "numeric/Matrix.h"

namespace korvi::distance {

// iAADist: 0 p-distance, 1 Poisson correction -ln(1 - p), 2 Grishin's
// distance; any other value the p-distance. Sites with '-' in either
// sequence are left out; every other code is compared by its value.
std::vector<double> AADistMatrix(const std::vector<std::string>& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen,
                                 std::int32_t iAADist);
void AADistToLast(const std::vector<std::string>& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen,
                  std::vector<double>& dblDist, std::int32_t iAADist);
// LogDet with residue frequencies of each whole sequence (sites 0..lSeqLen-1).
std::vector<double> AALogDetDistMatrix(const std::vector<std::string>& vSeq, std::int32_t lNumSeq,
                                       std::int32_t lSeqLen);
void AALogDetDistToLast(const std::vector<std::string>& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen,
                        std::vector<double>& dblDist);
// Paralinear distance with frequencies from the pair counts.
std::vector<double> AALake94DistMatrix(const std::vector<std::string>& vSeq, std::int32_t lNumSeq,
                                       std::int32_t lSeqLen);
void AALake94DistToLast(const std::vector<std::string>& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen,
                        std::vector<double>& dblDist);
// Paralinear distance of 64 x 64 codon pair counts (the codon "LogDet" and
// "Lake94" models alike).
std::vector<double> CodonLogDetDistMatrix(const std::vector<std::string>& vSeq, std::int32_t lNumSeq,
                                          std::int32_t lSeqLen);
void CodonLogDetDistToLast(const std::vector<std::string>& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen,
                           std::vector<double>& dblDist);

// 20 x 20 counts of aligned pairs of two of the twenty amino acids
// ("ARNDCQEGHILKMFPSTWYV" order) over the sites of seq1; codes of 91 or more
// raise error 9.
numeric::Matrix CountStdAAPairs(const std::string& seq1, const std::string& seq2);
// The same refusal for the first site (of sites 0..lSeqLen-1) where one of
// the lNumSeq sequences holds such a code, for callers that count the pairs
// of parts of the alignment: the site is the alignment's, not the part's.
void RequireStdAACodes(const std::vector<std::string>& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen);

// The amino-acid distance of a proportion p of differing sites.
double AADistOfP(double p, std::int32_t iAADist);

}  // namespace korvi::distance

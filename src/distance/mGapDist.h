#pragma once
// Two-sequence distances with variances for the distance report of one pair:
// Tajima-Nei from the pair counts, and LogDet / paralinear for nucleotides,
// amino acids and codons. Each returns whether the variance was computed.

#include <array>
#include <cstdint>
#include <string>

#include "sequence/composition/NucDiff.h"

namespace korvi::distance {

// m1, m2: base counts of the two sequences in the order A, G, C, U.
bool GetPairTN84DistVar(const sequence::PairCounts& S, std::int32_t L, const std::array<double, 4>& m1,
                        const std::array<double, 4>& m2, double& d, double& var);
bool GetPairLogDetDistVar(const sequence::PairCounts& N, std::int32_t L, const std::array<double, 4>& m1,
                          const std::array<double, 4>& m2, double& d, double& var);
// Paralinear distance of the pairs of two standard amino acids.
bool GetPairAALake94DistVar(const std::string& seq1, const std::string& seq2, double& d, double& var);
bool GetPairCodonLogDetDistVar(const std::string& seq1, const std::string& seq2, double& d, double& var);
// LogDet with the residue counts of each whole sequence.
bool GetPairAALogDetDistVar(const std::string& seq1, const std::string& seq2, std::int32_t L, double& d,
                            double& var);

}  // namespace korvi::distance

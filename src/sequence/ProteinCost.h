#pragma once
// Per-protein summaries over the 20 standard amino acids: the mean and sample
// standard deviation of the energetic cost of making each residue (high-energy
// phosphate bonds) or of the residue volume, and the molecular masses of
// proteins and peptides (average residue masses plus one water of 18 daltons
// per chain).
//
// Only the 20 amino-acid letters count: the stop sign, gaps, "X" and other
// codes add neither to the statistics nor to a mass. A code past 90 (lower
// case) raises error 9.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Host.h"

namespace korvi::sequence {

// counts[j] = residues of protein j that have a cost, means[j] and sds[j]
// their mean cost and sample standard deviation; the three arrays are resized
// to n. Without residues the mean has no value, and below two residues the
// standard deviation has none: those entries are NaN (to be shown as "NA").
void ProteinEnergeticCost(const std::vector<std::string>& proteins, std::int32_t n,
                          std::vector<std::int32_t>& counts, std::vector<double>& means, std::vector<double>& sds);

// The same with the residue volumes.
void MeanAAVolume(const std::vector<std::string>& proteins, std::int32_t n, std::vector<std::int32_t>& counts,
                  std::vector<double>& means, std::vector<double>& sds);

// The mass of each protein in kilodaltons.
std::vector<double> MolecularMassArray(const std::vector<std::string>& proteins, std::int32_t n,
                                       ProgressSink& progress);

// The mass of each peptide in daltons.
std::vector<double> ComputePeptideMasses(const std::vector<std::string>& peptides, std::int32_t n,
                                         ProgressSink& progress);

}  // namespace korvi::sequence
